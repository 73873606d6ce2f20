#include "checkout/RefundRules.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "orders/cashrounding.h"
#include "orders/paymentmethod.h"

#include <QJsonObject>

const QString RefundRules::NOTHING_TO_REFUND = QStringLiteral("剩余金额退款为0,请点击结账完成！");
const QString RefundRules::NOT_SETTLED
    = QStringLiteral("已退款金额不等于退款总金额,请核对退款支付明细！");

namespace {

const QString CASH = QStringLiteral("CASH");
const QString BANK = QStringLiteral("BANK");
const QString MALL = QStringLiteral("MALL");
const QString ROUND = QStringLiteral("ROUND");

double yuan(qint64 fen)
{
    return double(fen) / 100.0;
}

// A digit of the rounding rule turned round for a refund: "3" becomes "-3", "0" stays "0".
QString negated(const QString &digit)
{
    return digit.isEmpty() ? digit : QString::number(-digit.toLongLong());
}

} // namespace

RefundRules::RefundRules(
    PaymentHeadCreateRequest &payment, const CheckoutRules &rules, const PosSetting &setting)
    : m_payment(payment)
    , m_rules(rules)
    , m_setting(setting)
{ }

qint64 RefundRules::toRefundFen(const QString &type) const
{
    return -m_payment.getRemainingFen(true, type, QString());
}

QString RefundRules::toRefundText(const QString &type) const
{
    return formatMoney(yuan(toRefundFen(type)));
}

bool RefundRules::bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail)
{
    const qint64 fen = toFen(cash.payAmount.toDouble());
    m_payment.removeLinesByType(CASH);
    if (fen == 0)
        return false;
    PaymentLineCreateRequest *line = m_rules.newLine(CASH, CASH, yuan(-fen));
    line->setCapitalAccountId(findPaymentMethod(detail, CASH).getCapitalAccountId());
    m_payment.addPaymentLine(line);
    return true;
}

bool RefundRules::bookBank(const PaymentDialogs::Bank &bank, const PosDetail &detail)
{
    const qint64 fen = toFen(bank.payAmount.toDouble());
    m_payment.removeLinesByType(BANK);
    if (fen <= 0)
        return false;
    PaymentLineCreateRequest *line = m_rules.newLine(BANK, BANK, yuan(-fen));
    line->setCapitalAccountId(findPaymentMethod(detail, BANK).getCapitalAccountId());
    line->setSummary(bank.cardNumber);
    m_payment.addPaymentLine(line);
    return true;
}

bool RefundRules::bookMall(const PaymentDialogs::Mall &mall)
{
    const qint64 fen = toFen(mall.payAmount.toDouble());
    m_payment.removeLinesByType(MALL);
    if (fen <= 0)
        return false;
    PaymentLineCreateRequest *line = m_rules.newLine(MALL, MALL, yuan(-fen));
    line->setCapitalAccountId(mall.capitalAccountId);
    line->setIsOnline(true);
    m_payment.addPaymentLine(line);
    return true;
}

PaymentLineCreateRequest RefundRules::templateLine(const QString &type) const
{
    if (const PaymentLineCreateRequest *existing = m_payment.findLineByType(type))
        return *existing;
    // With the rounding counted, as every other kind offers, so an accepted refund adds up.
    PaymentLineCreateRequest line;
    line.setAmount(yuan(qAbs(toRefundFen(type))));
    return line;
}

bool RefundRules::bookAccountLine(const QString &type, PaymentLineCreateRequest line)
{
    m_payment.removeLinesByType(type);
    line.setPaymentOrderId(m_rules.paymentOrderId());
    const qint64 fen = toFen(line.getAmount());
    if (idValue(line.getCapitalAccountId()) == 0 || fen <= 0)
        return false;
    line.setAmount(yuan(-fen));
    m_payment.addPaymentLine(new PaymentLineCreateRequest(line));
    return true;
}

CheckoutRules::PaymentView RefundRules::view() const
{
    CheckoutRules::PaymentView view;
    view.remaining = m_payment.getRemainingText(true, QString(), QString());
    const auto kindButton = [](const QString &name, double amount) {
        const bool refunded = toFen(amount) < 0;
        return CheckoutRules::KindButton { name, refunded,
            refunded ? formatMoney(amount) : QString() };
    };
    static const QList<QPair<QString, QString>> kinds {
        { QStringLiteral("CASH"), QStringLiteral("btn_cash") },
        { QStringLiteral("MALL"), QStringLiteral("btn_mall") },
        { QStringLiteral("CARD"), QStringLiteral("btn_card") },
        { QStringLiteral("OTHER"), QStringLiteral("btn_other") },
        { QStringLiteral("TAKEOUT"), QStringLiteral("btn_takeout_pay") },
    };
    for (const auto &kind : kinds) {
        const PaymentLineCreateRequest *line = m_payment.findLineByType(kind.first);
        view.buttons.append(kindButton(kind.second, line ? line->getAmount() : 0));
    }
    view.buttons.append(kindButton(QStringLiteral("btn_bank"), m_payment.getBankPaidAmount()));
    return view;
}

CheckoutRules::Rounding RefundRules::applyRounding()
{
    const qint64 dueFen = -m_payment.getRemainingFen(false, QString(), QString());
    const QJsonObject result
        = computeCashRounding(formatMoney(yuan(dueFen)), m_setting.toJsonObject());
    const qint64 payFen = -toFen(result.value(QStringLiteral("pay_amount")).toString().toDouble());
    const qint64 roundFen
        = -toFen(result.value(QStringLiteral("round_amount")).toString().toDouble());

    CheckoutRules::Rounding rounding;
    if (result.contains(QStringLiteral("roundfrom")) && m_setting.hasRoundUnit())
        rounding.label = CheckoutRules::roundingRuleLabel(
            negated(result.value(QStringLiteral("roundfrom")).toString()),
            negated(result.value(QStringLiteral("roundto")).toString()), m_setting.getRoundUnit());
    if (qAbs(roundFen) >= 1) {
        PaymentLineCreateRequest *line
            = m_rules.newLine(ROUND, QStringLiteral("NONE"), yuan(roundFen));
        line->setSummary(QStringLiteral("抹零"));
        m_payment.removeLinesByType(ROUND);
        m_payment.addPaymentLine(line);
        rounding.booked = true;
        rounding.payAmount = formatMoney(yuan(payFen));
    }
    return rounding;
}

bool RefundRules::settled() const
{
    // Summed here rather than read from what is still due, which stops at zero and so would take
    // refund lines beyond the amount to refund as settled.
    qint64 refunded = 0;
    const QVector<PaymentLineCreateRequest *> lines = m_payment.getPaymentLinePtrs();
    for (const PaymentLineCreateRequest *line : lines)
        refunded += toFen(line->getAmount());
    return refunded == toFen(m_payment.receivableAmount);
}
