#include "checkout/CheckoutRules.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "orders/cashrounding.h"
#include "orders/paymentmethod.h"

#include <QJsonObject>
#include <QtGlobal>

bool isPrintReceipt = true;

const QString CheckoutRules::NOTICE_TITLE = QStringLiteral("提示");
const QString CheckoutRules::AFTER_MONEY
    = QStringLiteral("已使用非优惠支付方式, 如果要使用优惠,请点击重新付款优先使用优惠方式付款!");

namespace {

const QString POINT = QStringLiteral("POINT");
const QString TICKET = QStringLiteral("TICKET");
const QString DISCOUNT = QStringLiteral("DISCOUNT_BY_AMOUNT");
const QString ROUND = QStringLiteral("ROUND");
const QString NONE = QStringLiteral("NONE");
const QString THIRD_PAY = QStringLiteral("THIRD_PAY");

// Amounts typed or handed over as text are taken with two decimals, as they are shown.
double moneyFromText(const QString &text)
{
    return double(toFen(text.toDouble())) / 100.0;
}

double yuan(qint64 fen)
{
    return double(fen) / 100.0;
}

QString unitName(const QString &roundUnit)
{
    if (roundUnit == QLatin1String("JIAO"))
        return QStringLiteral("角");
    if (roundUnit == QLatin1String("FEN"))
        return QStringLiteral("分");
    if (roundUnit == QLatin1String("YUAN"))
        return QStringLiteral("元");
    return QString();
}

QString red(const QString &text)
{
    return QStringLiteral("<span style = 'color:red'>%1</span>").arg(text);
}

} // namespace

CheckoutRules::CheckoutRules(PaymentHeadCreateRequest &payment, OrderHeadCreateRequest &orderHead,
    const NativeMember &member, const PosSetting &setting, const QString &paymentOrderId)
    : m_payment(payment)
    , m_orderHead(orderHead)
    , m_member(member)
    , m_setting(setting)
    , m_paymentOrderId(paymentOrderId)
{ }

const QStringList &CheckoutRules::paymentButtonNames()
{
    static const QStringList names { QStringLiteral("btn_bank"), QStringLiteral("btn_cash"),
        QStringLiteral("btn_card"), QStringLiteral("btn_takeout_pay"), QStringLiteral("btn_alipay"),
        QStringLiteral("btn_wechat"), QStringLiteral("btn_mall"), QStringLiteral("btn_other") };
    return names;
}

QStringList CheckoutRules::offeredPaymentButtons(const PosDetail &detail, bool offerWallets)
{
    static const QList<QPair<QString, QString>> plainKinds {
        { QStringLiteral("CASH"), QStringLiteral("btn_cash") },
        { QStringLiteral("BANK"), QStringLiteral("btn_bank") },
        { QStringLiteral("MALL"), QStringLiteral("btn_mall") },
        { QStringLiteral("TAKEOUT"), QStringLiteral("btn_takeout_pay") },
        { QStringLiteral("OTHER"), QStringLiteral("btn_other") },
    };
    static const QList<QPair<QString, QString>> wallets {
        { QStringLiteral("WECHAT"), QStringLiteral("btn_wechat") },
        { QStringLiteral("ALIPAY"), QStringLiteral("btn_alipay") },
    };

    QStringList placed;
    const QVector<CapitalAccount> accounts = detail.getShopAccountList();
    for (const CapitalAccount &account : accounts) {
        const QString type = account.getCapitalAccountType();
        QString button;
        for (const auto &kind : plainKinds) {
            if (kind.first == type)
                button = kind.second;
        }
        if (type == THIRD_PAY && offerWallets) {
            for (const auto &wallet : wallets) {
                if (account.getBank().getCode() != wallet.first || placed.contains(wallet.second))
                    continue;
                // The wallet's credentials come from the integration account of the first
                // account of that wallet; without usable ones the wallet cannot be offered.
                const CapitalAccount first = findPaymentMethod(detail, THIRD_PAY, wallet.first);
                const IntegrationAccount credentials
                    = detail.getIntegrationAccount(first.getIntegrationAccountId());
                if (idValue(credentials.getId()) != 0)
                    button = wallet.second;
            }
        }
        if (!button.isEmpty() && !placed.contains(button))
            placed.append(button);
    }
    placed.append(QStringLiteral("btn_card"));
    return placed;
}

bool CheckoutRules::hasMember() const
{
    return idValue(m_member.getId()) != 0;
}

QString CheckoutRules::memberBarText() const
{
    return QStringLiteral("会员 %1          余额： %2          积分： %3          优惠券： %4")
        .arg(m_member.getName(), formatMoney(m_member.getBalance()),
            decimalText(m_member.getPoint(), 0),
            QString::number(m_member.getCouponEntityList().size()));
}

void CheckoutRules::setUpPayment()
{
    if (m_orderHead.hasRevenuePoint() && roundToInt(m_orderHead.getRevenuePoint()) >= 1) {
        PaymentLineCreateRequest *line = newLine(POINT, NONE, 0);
        line->setPointUsed(m_orderHead.getRevenuePoint());
        m_payment.removeLinesByType(POINT);
        m_payment.addPaymentLine(line);
    }
    m_payment.receivableAmount = m_orderHead.getRevenueAmount();

    if (!m_member.hasId())
        return;
    const MemberLevel level = m_member.getLevel();
    const QString ruleType = level.getRuleType();
    if (ruleType == QLatin1String("AMOUNT"))
        m_payment.pointRuleType = PaymentHeadCreateRequest::AmountRule;
    else if (ruleType == QLatin1String("TIME"))
        m_payment.pointRuleType = PaymentHeadCreateRequest::TimeRule;
    else
        return;
    m_payment.pointRuleAmount = level.getAmount();
    // Truncated toward zero; a value beyond an int earns nothing rather than wrapping.
    const double points = level.getPoint();
    m_payment.pointRulePoint = qAbs(points) < 2147483647.0 ? int(points) : 0;
}

bool CheckoutRules::isRoundEnabled() const
{
    return m_setting.hasEnableRound() && m_setting.getEnableRound();
}

bool CheckoutRules::isAutoRoundEnabled() const
{
    return m_setting.hasIsAutoRound() && m_setting.getIsAutoRound() && isRoundEnabled();
}

PaymentLineCreateRequest *CheckoutRules::newLine(
    const QString &type, const QString &method, double amount) const
{
    auto *line = new PaymentLineCreateRequest;
    line->setType(type);
    line->setPaymentMethod(method);
    line->setCapitalAccountId(QStringLiteral("0"));
    line->setAmount(amount);
    line->setPaymentOrderId(m_paymentOrderId);
    return line;
}

qint64 CheckoutRules::remainingFenWithoutRounding() const
{
    return m_payment.getRemainingFen(false, QString(), QString());
}

QString CheckoutRules::remainingTextWithoutRounding() const
{
    return m_payment.getRemainingText(false, QString(), QString());
}

std::optional<CheckoutRules::Refusal> CheckoutRules::discountRefusal() const
{
    if (m_payment.findLineByType(DISCOUNT))
        return Refusal { QStringLiteral("已折让，如果需要修改，请点击重新付款！"), true };
    if (m_payment.hasOrdinaryPayment())
        return Refusal { AFTER_MONEY, true };
    return std::nullopt;
}

std::optional<CheckoutRules::Refusal> CheckoutRules::voucherRefusal() const
{
    if (m_payment.findLineByType(TICKET))
        return Refusal { QStringLiteral("已使用优惠券，如果需要修改，请点击重新付款！"), false };
    if (m_payment.hasOrdinaryPayment())
        return Refusal { AFTER_MONEY, true };
    return std::nullopt;
}

std::optional<CheckoutRules::Refusal> CheckoutRules::pointRefusal() const
{
    if (!hasMember())
        return Refusal { QStringLiteral("非会员，无法使用积分！"), false };
    // The zero-amount line of point-bought goods is no points payment.
    const QVector<PaymentLineCreateRequest *> lines = m_payment.getPaymentLinePtrs();
    for (const PaymentLineCreateRequest *line : lines) {
        if (line->getType() == POINT && toFen(line->getAmount()) > 0)
            return Refusal { QStringLiteral("已使用积分消费,请使用其他支付方式或者重新付款！"),
                true };
    }
    if (m_payment.hasOrdinaryPayment())
        return Refusal { AFTER_MONEY, true };
    const PointRule rule = m_member.getPointRule();
    if (toFen(rule.getAmount()) == 0 || roundToInt(rule.getPoint()) == 0)
        return Refusal { QStringLiteral("积分使用规则未设置正确，请重新设置!"), true };
    return std::nullopt;
}

CheckoutRules::DiscountEntry CheckoutRules::bookDiscount(
    const QString &padText, QString *bookedText)
{
    if (padText == QLatin1String("0"))
        return DiscountEntry::Cleared;
    qint64 amount = toFen(padText.toDouble());
    // The pad takes a sign; a negative discount would raise what the customer owes.
    if (amount < 0)
        return DiscountEntry::Ignored;
    amount = qMin(amount, remainingFenWithoutRounding());

    m_payment.removeLinesByType(DISCOUNT);
    m_payment.addPaymentLine(newLine(DISCOUNT, NONE, yuan(amount)));
    if (bookedText)
        *bookedText = formatMoney(yuan(amount));
    return DiscountEntry::Booked;
}

QString CheckoutRules::bookVouchers(const QString &groupAmount, const QJsonArray &vouchers)
{
    const QString label = QStringLiteral("已使用优惠券%1张,总计优惠金额 %2")
                              .arg(vouchers.size())
                              .arg(formatMoney(moneyFromText(groupAmount)));
    qint64 left = remainingFenWithoutRounding();
    m_payment.removeLinesByType(TICKET);
    for (const QJsonValue &value : vouchers) {
        const QJsonObject voucher = value.toObject();
        const qint64 worth = toFen(voucher.value(QStringLiteral("amount")).toString().toDouble());
        const qint64 booked = worth <= left ? worth : qMax<qint64>(left, 0);
        left -= worth;
        PaymentLineCreateRequest *line = newLine(TICKET, NONE, yuan(booked));
        line->setGrouponId(voucher.value(QStringLiteral("id")).toString());
        line->setGrouponCode(voucher.value(QStringLiteral("code")).toString());
        line->setSummary(voucher.value(QStringLiteral("summary")).toString());
        m_payment.addPaymentLine(line);
    }
    return label;
}

CheckoutRules::PointOffer CheckoutRules::pointOffer() const
{
    const PointRule rule = m_member.getPointRule();
    PointOffer offer;
    offer.freePoints = decimalText(m_member.getPoint() - m_orderHead.getRevenuePoint(), 0);
    offer.amountDue = remainingTextWithoutRounding();
    offer.ruleAmount = formatMoney(rule.getAmount());
    offer.rulePoints = decimalText(rule.getPoint(), 0);
    offer.maxPercent = QString::number(roundToInt(rule.getMaxPercent().toDouble()));
    return offer;
}

QString CheckoutRules::bookPoints(const QString &usedPoints, const QString &pointAmount)
{
    const double amount = moneyFromText(pointAmount);
    const int used = roundToInt(usedPoints.toDouble());
    PaymentLineCreateRequest *line = newLine(POINT, NONE, amount);
    line->setPointUsed(used);
    // One POINT line carries every point of the sale: those of point-bought goods too.
    if (m_orderHead.hasRevenuePoint() && roundToInt(m_orderHead.getRevenuePoint()) >= 1)
        line->setPointUsed(used + m_orderHead.getRevenuePoint());
    m_payment.removeLinesByType(POINT);
    m_payment.addPaymentLine(line);
    return QStringLiteral("已使用积分%1,总计优惠金额 %2").arg(used).arg(formatMoney(amount));
}

void CheckoutRules::dropRounding()
{
    m_payment.removeLinesByType(ROUND);
}

CheckoutRules::Rounding CheckoutRules::applyRounding()
{
    const QJsonObject result
        = computeCashRounding(remainingTextWithoutRounding(), m_setting.toJsonObject());
    const QString unit = unitName(m_setting.getRoundUnit());
    const QString roundText = result.value(QStringLiteral("round_amount")).toString();
    const qint64 roundFen = toFen(roundText.toDouble());

    Rounding rounding;
    const QString quote = QStringLiteral("\"");
    if (result.contains(QStringLiteral("roundfrom")) && m_setting.hasRoundUnit()) {
        rounding.label = roundingRuleLabel(result.value(QStringLiteral("roundfrom")).toString(),
            result.value(QStringLiteral("roundto")).toString(), m_setting.getRoundUnit());
    } else if (roundFen >= 1) {
        rounding.label = QStringLiteral("已使用抹零规则,抹零单位") + quote + red(unit) + quote;
    }

    if (qAbs(roundFen) >= 1) {
        PaymentLineCreateRequest *line = newLine(ROUND, NONE, yuan(roundFen));
        line->setSummary(QStringLiteral("抹零"));
        m_payment.removeLinesByType(ROUND);
        m_payment.addPaymentLine(line);
        rounding.booked = true;
        rounding.payAmount = result.value(QStringLiteral("pay_amount")).toString();
    }
    return rounding;
}

std::optional<CheckoutRules::Notice> CheckoutRules::leavingRefusal(const QString &bankPayType) const
{
    if (toFen(m_payment.getAlipayAmount()) >= 1 || toFen(m_payment.getWechatAmount()) >= 1)
        return Notice { QStringLiteral("第三方支付"),
            QStringLiteral("当前有第三方支付金额未退款,请先退款再继续操作！") };
    if (toFen(m_payment.getBankPaidAmount()) >= 1 && !bankPayType.isEmpty())
        return Notice { QStringLiteral("银行卡支付"),
            QStringLiteral("当前有银行卡支付金额未退款,请先退款再继续操作！") };
    return std::nullopt;
}

void CheckoutRules::payAgain()
{
    m_payment.clear();
}

QString CheckoutRules::earnedPointsText(qint64 points)
{
    if (points <= 0)
        return QString();
    return QStringLiteral("获赠积分：<span style='color:red'>%1</span>").arg(points);
}

QString CheckoutRules::roundingRuleLabel(
    const QString &roundFrom, const QString &roundTo, const QString &roundUnit)
{
    const QString quote = QStringLiteral("\"");
    return QStringLiteral("已使用%1取整为%2抹零规则,抹零单位").arg(red(roundFrom), red(roundTo))
        + quote + red(unitName(roundUnit)) + quote;
}

CheckoutRules::PaymentView CheckoutRules::paymentView() const
{
    PaymentView view;
    view.earnedPoints = earnedPointsText(m_payment.earnedPoint);
    view.remaining = m_payment.getRemainingText(true, QString(), QString());

    const auto kindButton = [](const QString &name, double amount) {
        const bool paid = toFen(amount) >= 1;
        return KindButton { name, paid, paid ? formatMoney(amount) : QString() };
    };
    static const QList<QPair<QString, QString>> singleLineKinds {
        { QStringLiteral("CASH"), QStringLiteral("btn_cash") },
        { QStringLiteral("MALL"), QStringLiteral("btn_mall") },
        { QStringLiteral("CARD"), QStringLiteral("btn_card") },
        { QStringLiteral("OTHER"), QStringLiteral("btn_other") },
        { QStringLiteral("TAKEOUT"), QStringLiteral("btn_takeout_pay") },
    };
    for (const auto &kind : singleLineKinds) {
        const PaymentLineCreateRequest *line = m_payment.findLineByType(kind.first);
        view.buttons.append(kindButton(kind.second, line ? line->getAmount() : 0));
    }
    // Sums, so that a refunded card or wallet payment clears its button.
    view.buttons.append(kindButton(QStringLiteral("btn_wechat"), m_payment.getWechatAmount()));
    view.buttons.append(kindButton(QStringLiteral("btn_alipay"), m_payment.getAlipayAmount()));
    view.buttons.append(kindButton(QStringLiteral("btn_bank"), m_payment.getBankPaidAmount()));

    view.channelChosen = idValue(m_orderHead.getChannelId()) != 0;
    view.channelText = view.channelChosen ? m_orderHead.getChannelName() : QStringLiteral("请选择");
    return view;
}

OrderChannel CheckoutRules::currentChannel() const
{
    OrderChannel current;
    if (idValue(m_orderHead.getChannelId()) != 0)
        current.setId(m_orderHead.getChannelId());
    return current;
}

void CheckoutRules::chooseChannel(const OrderChannel &chosen)
{
    if (idValue(chosen.getId()) != 0) {
        m_orderHead.setChannelId(chosen.getId());
        m_orderHead.setChannelName(chosen.getName());
    } else {
        m_orderHead.params.remove(QStringLiteral("channelId"));
        m_orderHead.params.remove(QStringLiteral("channelName"));
    }
}
