/*
 * Holds the checkout's payment rules, working through references to the sale's payment aggregate,
 * order head, member and shop setting. It sets up the payment from the order, decides refusals for
 * discount, voucher and points payments, and books discount, voucher, points and rounding lines.
 * It also builds the texts and button states of the payment screen. newLine makes every line,
 * stamping the capital account "0" and the payment order id. Most lines are booked through
 * bookLine under their kind's sale rules; voucher lines are added directly. Refusals and notices
 * are returned as values for the caller to show.
 */
#include "checkout/CheckoutRules.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "orders/PaymentKinds.h"
#include "orders/cashrounding.h"
#include "orders/paymentmethod.h"

#include <QJsonObject>
#include <QtGlobal>

const QString CheckoutRules::NOTICE_TITLE = QStringLiteral("提示");
const QString CheckoutRules::AFTER_MONEY
    = QStringLiteral("已使用非优惠支付方式, 如果要使用优惠,请点击重新付款优先使用优惠方式付款!");

namespace {

using Id = PaymentKind::Id;

const PaymentKind &kind(Id id)
{
    return PaymentKinds::get(id);
}

// A unit other than JIAO, FEN or YUAN gives an empty name.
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

// Books a discount-like line by the kind's rules.
void book(PaymentHeadCreateRequest &payment, Id id, std::unique_ptr<PaymentLineCreateRequest> line)
{
    // What bookLine returns is dropped here; callers that need to know, like applyRounding, call
    // bookLine themselves.
    const PaymentKind &discountKind = kind(id);
    bookLine(payment, discountKind, discountKind.sale, std::move(line));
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

QStringList CheckoutRules::paymentButtonNames()
{
    return PaymentKinds::buttonNames();
}

// For each shop account, all money kinds of its type except the stored-value card are tried, and
// the last match sets the account's button. A non-wallet kind always matches. A wallet needs
// offerWallets, a bank code equal to its method, no button already placed and credentials with a
// non-zero id. Buttons keep account order with no repeats, and the card button always comes last,
// even with no accounts.
QStringList CheckoutRules::offeredPaymentButtons(const PosDetail &detail, bool offerWallets)
{
    QStringList placed;
    const QVector<CapitalAccount> accounts = detail.getShopAccountList();
    for (const CapitalAccount &account : accounts) {
        const QString type = account.getCapitalAccountType();
        QString button;
        for (const PaymentKind &offered : PaymentKinds::all()) {
            if (offered.role != PaymentKind::Role::Money || offered.type != type
                || offered.id == Id::Card)
                continue;
            if (!offered.isWallet()) {
                button = offered.button;
                continue;
            }
            if (!offerWallets || account.getBank().getCode() != offered.method
                || placed.contains(offered.button))
                continue;
            // The wallet's credentials come from the integration account of the first account
            // of that wallet; without usable ones the wallet cannot be offered.
            const CapitalAccount first = findPaymentMethod(detail, type, offered.method);
            const IntegrationAccount credentials
                = detail.getIntegrationAccount(first.getIntegrationAccountId());
            if (idValue(credentials.getId()) != 0)
                button = offered.button;
        }
        if (!button.isEmpty() && !placed.contains(button))
            placed.append(button);
    }
    placed.append(kind(Id::Card).button);
    return placed;
}

bool CheckoutRules::hasMember() const
{
    // A member counts here only when idValue of the id is non-zero.
    return idValue(m_member.getId()) != 0;
}

QString CheckoutRules::memberBarText() const
{
    return QStringLiteral("会员 %1          余额： %2          积分： %3          优惠券： %4")
        .arg(m_member.getName(), m_member.getBalance().text(), decimalText(m_member.getPoint(), 0),
            QString::number(m_member.getCouponEntityList().size()));
}

void CheckoutRules::setUpPayment()
{
    // Points for point-bought goods become a zero-amount POINT line when the order's revenue point
    // rounds to 1 or more: 0.4 adds none, 0.6 adds one.
    if (m_orderHead.hasRevenuePoint() && roundToInt(m_orderHead.getRevenuePoint()) >= 1) {
        std::unique_ptr<PaymentLineCreateRequest> line
            = newLine(kind(Id::Point).type, kind(Id::Point).method, Money());
        line->setPointUsed(m_orderHead.getRevenuePoint());
        book(m_payment, Id::Point, std::move(line));
    }
    m_payment.receivableAmount = m_orderHead.getRevenueAmount();

    // Without a member id, or with a rule type other than AMOUNT or TIME, the point rule fields
    // keep their earlier values.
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
    // 12.7 points give 12, −3.9 give −3, and 3e9 gives 0.
    m_payment.pointRulePoint = qAbs(points) < 2147483647.0 ? int(points) : 0;
}

bool CheckoutRules::isRoundEnabled() const
{
    return m_setting.hasEnableRound() && m_setting.getEnableRound();
}

bool CheckoutRules::isAutoRoundEnabled() const
{
    // Auto rounding also needs rounding itself enabled.
    return m_setting.hasIsAutoRound() && m_setting.getIsAutoRound() && isRoundEnabled();
}

std::unique_ptr<PaymentLineCreateRequest> CheckoutRules::newLine(
    const QString &type, const QString &method, Money amount) const
{
    auto line = std::make_unique<PaymentLineCreateRequest>();
    line->setType(type);
    line->setPaymentMethod(method);
    // Every line is stamped with capital account "0" and this sale's payment order id.
    line->setCapitalAccountId(QStringLiteral("0"));
    line->setAmount(amount);
    line->setPaymentOrderId(m_paymentOrderId);
    return line;
}

Money CheckoutRules::remainingWithoutRounding() const
{
    // The amount still due, asked with the first flag false; discounts and vouchers are capped by
    // it.
    return m_payment.getRemainingFen(false, QString(), QString());
}

std::optional<CheckoutRules::Refusal> CheckoutRules::discountRefusal() const
{
    // An existing discount line is reported ahead of the after-money refusal.
    if (m_payment.findLineByType(kind(Id::Discount).type))
        return Refusal { QStringLiteral("已折让，如果需要修改，请点击重新付款！"), true };
    if (m_payment.hasOrdinaryPayment())
        return Refusal { AFTER_MONEY, true };
    return std::nullopt;
}

std::optional<CheckoutRules::Refusal> CheckoutRules::voucherRefusal() const
{
    if (m_payment.findLineByType(kind(Id::Ticket).type))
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
    // The checks run in this order: no member, a positive points line already booked, ordinary
    // money already paid, and then a point rule that is not set.
    for (const PaymentLineCreateRequest *line : lines) {
        if (line->getType() == kind(Id::Point).type && line->getAmount().isPositive())
            return Refusal { QStringLiteral("已使用积分消费,请使用其他支付方式或者重新付款！"),
                true };
    }
    if (m_payment.hasOrdinaryPayment())
        return Refusal { AFTER_MONEY, true };
    const PointRule rule = m_member.getPointRule();
    // A rule counts as unset when its amount is zero or its points round to 0.
    if (rule.getAmount().isZero() || roundToInt(rule.getPoint()) == 0)
        return Refusal { QStringLiteral("积分使用规则未设置正确，请重新设置!"), true };
    return std::nullopt;
}

CheckoutRules::DiscountEntry CheckoutRules::bookDiscount(const QString &padText, Money *booked)
{
    // Only the exact text "0" clears; Cleared books nothing and leaves any change to the caller.
    if (padText == QLatin1String("0"))
        return DiscountEntry::Cleared;
    Money amount = Money::parseOrZero(padText);
    // The pad takes a sign; a negative discount would raise what the customer owes.
    if (amount.isNegative())
        return DiscountEntry::Ignored;
    // The discount never exceeds what is due: with 45.00 due, a pad entry of 50 books 45.00.
    amount = qMin(amount, remainingWithoutRounding());

    book(m_payment, Id::Discount,
        newLine(kind(Id::Discount).type, kind(Id::Discount).method, amount));
    if (booked)
        *booked = amount;
    return DiscountEntry::Booked;
}

QString CheckoutRules::bookVouchers(Money groupAmount, const QJsonArray &vouchers)
{
    const QString label = QStringLiteral("已使用优惠券%1张,总计优惠金额 %2")
                              .arg(vouchers.size())
                              .arg(groupAmount.text());
    const PaymentKind &ticket = kind(Id::Ticket);
    Money left = remainingWithoutRounding();
    // Earlier voucher lines are removed, so each call replaces the whole set of vouchers.
    m_payment.removeLinesByType(ticket.type);
    for (const QJsonValue &value : vouchers) {
        const QJsonObject voucher = value.toObject();
        const Money worth = Money::parseOrZero(voucher.value(QStringLiteral("amount")).toString());
        // Each voucher takes what is left, and none goes below zero. With 30.00 left, three
        // vouchers of 20.00 book 20.00, 10.00 and 0.00.
        const Money booked = worth <= left ? worth : qMax(left, Money());
        left -= worth;
        std::unique_ptr<PaymentLineCreateRequest> line
            = newLine(ticket.type, ticket.method, booked);
        line->setGrouponId(voucher.value(QStringLiteral("id")).toString());
        line->setGrouponCode(voucher.value(QStringLiteral("code")).toString());
        line->setSummary(voucher.value(QStringLiteral("summary")).toString());
        // Every voucher is a line of its own: the earlier ones went above, not with each.
        m_payment.addPaymentLine(line.release());
    }
    return label;
}

CheckoutRules::PointOffer CheckoutRules::pointOffer() const
{
    const PointRule rule = m_member.getPointRule();
    PointOffer offer;
    // Free points are the member's points less those the point-bought goods take, shown with no
    // decimals.
    offer.freePoints = decimalText(m_member.getPoint() - m_orderHead.getRevenuePoint(), 0);
    offer.amountDue = remainingWithoutRounding();
    offer.ruleAmount = rule.getAmount();
    offer.rulePoints = decimalText(rule.getPoint(), 0);
    // The maximum percent is rounded to a whole number.
    offer.maxPercent = QString::number(roundToInt(rule.getMaxPercent().toDouble()));
    return offer;
}

QString CheckoutRules::bookPoints(const QString &usedPoints, Money pointAmount)
{
    // The used points are rounded from the text, and text that does not parse gives 0.
    const int used = roundToInt(usedPoints.toDouble());
    std::unique_ptr<PaymentLineCreateRequest> line
        = newLine(kind(Id::Point).type, kind(Id::Point).method, pointAmount);
    line->setPointUsed(used);
    // One POINT line carries every point of the sale: those of point-bought goods too.
    if (m_orderHead.hasRevenuePoint() && roundToInt(m_orderHead.getRevenuePoint()) >= 1)
        line->setPointUsed(used + m_orderHead.getRevenuePoint());
    book(m_payment, Id::Point, std::move(line));
    return QStringLiteral("已使用积分%1,总计优惠金额 %2").arg(used).arg(pointAmount.text());
}

void CheckoutRules::dropRounding()
{
    // Every line of the ROUND type is removed.
    m_payment.removeLinesByType(kind(Id::Round).type);
}

CheckoutRules::Rounding CheckoutRules::applyRounding()
{
    // Rounding is computed from the amount due with the rounding flag off and from the shop
    // setting's JSON.
    const CashRounding result
        = computeCashRounding(remainingWithoutRounding(), m_setting.toJsonObject());
    const QString unit = unitName(m_setting.getRoundUnit());

    Rounding rounding;
    const QString quote = QStringLiteral("\"");
    // A set round unit always gives the rule label; without one, a label appears only when the
    // rounding amount is positive.
    if (m_setting.hasRoundUnit())
        rounding.label
            = roundingRuleLabel(result.roundFrom, result.roundTo, m_setting.getRoundUnit());
    else if (result.roundAmount.isPositive())
        rounding.label = QStringLiteral("已使用抹零规则,抹零单位") + quote + red(unit) + quote;

    std::unique_ptr<PaymentLineCreateRequest> line
        = newLine(kind(Id::Round).type, kind(Id::Round).method, result.roundAmount);
    line->setSummary(QStringLiteral("抹零"));
    // booked and payAmount are set only when bookLine accepts the line; otherwise the returned
    // Rounding carries just the label.
    if (bookLine(m_payment, kind(Id::Round), kind(Id::Round).sale, std::move(line))) {
        rounding.booked = true;
        rounding.payAmount = result.payAmount;
    }
    return rounding;
}

std::optional<CheckoutRules::Notice> CheckoutRules::leavingRefusal(const QString &bankPayType) const
{
    // Wallet amounts of one fen or more block leaving before bank amounts do; bank amounts block
    // only with terminal card payments configured.
    if (m_payment.getAlipayAmount() >= Money::oneFen()
        || m_payment.getWechatAmount() >= Money::oneFen())
        return Notice { QStringLiteral("第三方支付"),
            QStringLiteral("当前有第三方支付金额未退款,请先退款再继续操作！") };
    if (m_payment.getBankPaidAmount() >= Money::oneFen() && !bankPayType.isEmpty())
        return Notice { QStringLiteral("银行卡支付"),
            QStringLiteral("当前有银行卡支付金额未退款,请先退款再继续操作！") };
    return std::nullopt;
}

void CheckoutRules::payAgain()
{
    // Every line of the payment is cleared.
    m_payment.clear();
}

QString CheckoutRules::earnedPointsText(qint64 points)
{
    // Zero or negative points give an empty text.
    if (points <= 0)
        return QString();
    return QStringLiteral("获赠积分：<span style='color:red'>%1</span>").arg(points);
}

QString CheckoutRules::roundingRuleLabel(qint64 roundFrom, qint64 roundTo, const QString &roundUnit)
{
    const QString quote = QStringLiteral("\"");
    // With roundFrom 5, roundTo 10 and unit JIAO, the label shows 5, 10 and 角 in red.
    return QStringLiteral("已使用%1取整为%2抹零规则,抹零单位")
               .arg(red(QString::number(roundFrom)), red(QString::number(roundTo)))
        + quote + red(unitName(roundUnit)) + quote;
}

QVector<CheckoutRules::KindButton> CheckoutRules::kindButtons(
    const PaymentHeadCreateRequest &payment)
{
    QVector<KindButton> buttons;
    // Kinds without a button are skipped. A button's amount is the method's sum when the kind asks
    // for it, otherwise the amount of the line findLineByType returns for its type. In a refund
    // payment a negative amount counts as paid; otherwise one fen or more does. The amount text is
    // given only when the button counts as paid.
    for (const PaymentKind &shown : PaymentKinds::all()) {
        if (shown.button.isEmpty())
            continue;
        Money amount;
        if (shown.buttonShowsMethodSum) {
            amount = payment.getMethodAmount(shown.method);
        } else if (const PaymentLineCreateRequest *line = payment.findLineByType(shown.type)) {
            amount = line->getAmount();
        }
        const bool paid = payment.isRefund ? amount.isNegative() : amount >= Money::oneFen();
        buttons.append(KindButton { shown.button, paid, paid ? amount.text() : QString() });
    }
    return buttons;
}

CheckoutRules::PaymentView CheckoutRules::paymentView() const
{
    PaymentView view;
    view.earnedPoints = earnedPointsText(m_payment.earnedPoint);
    // Unlike remainingWithoutRounding, this remaining amount is asked with the first flag true.
    view.remaining = m_payment.getRemainingFen(true, QString(), QString());
    view.buttons = kindButtons(m_payment);
    // A channel counts as chosen when its id is non-zero; otherwise the placeholder text is shown.
    view.channelChosen = idValue(m_orderHead.getChannelId()) != 0;
    view.channelText = view.channelChosen ? m_orderHead.getChannelName() : QStringLiteral("请选择");
    return view;
}

OrderChannel CheckoutRules::currentChannel() const
{
    OrderChannel current;
    // Only the id is copied, and a zero id is left unset.
    if (idValue(m_orderHead.getChannelId()) != 0)
        current.setId(m_orderHead.getChannelId());
    return current;
}

void CheckoutRules::chooseChannel(const OrderChannel &chosen)
{
    // A chosen channel with a zero id removes both keys from the order head instead of storing a
    // zero.
    if (idValue(chosen.getId()) != 0) {
        m_orderHead.setChannelId(chosen.getId());
        m_orderHead.setChannelName(chosen.getName());
    } else {
        m_orderHead.params.remove(QStringLiteral("channelId"));
        m_orderHead.params.remove(QStringLiteral("channelName"));
    }
}
