/*
 * Turns accepted refund dialogs into negative payment lines on the refund aggregate and says how
 * much is still to refund. Each booking builds a line through the checkout's rules and fills the
 * kind's own fields (capital account, card summary, online flag). It then hands the line to
 * bookLine with the kind's refund rule. Rounding is booked with the round kind's sale rule
 * instead. settled() sums every line and compares the sum to the receivable amount.
 */
#include "checkout/RefundRules.h"

#include "orders/cashrounding.h"
#include "orders/paymentmethod.h"

#include <QJsonObject>

const QString RefundRules::NOTHING_TO_REFUND = QStringLiteral("剩余金额退款为0,请点击结账完成！");
const QString RefundRules::NOT_SETTLED
    = QStringLiteral("已退款金额不等于退款总金额,请核对退款支付明细！");

namespace {

using Id = PaymentKind::Id;

const PaymentKind &kind(Id id)
{
    return PaymentKinds::get(id);
}

} // namespace

RefundRules::RefundRules(
    PaymentHeadCreateRequest &payment, const CheckoutRules &rules, const PosSetting &setting)
    : m_payment(payment)
    , m_rules(rules)
    , m_setting(setting)
{ }

Money RefundRules::toRefund(const PaymentKind &refundKind) const
{
    // In refund mode what remains is zero or negative, so negating it gives the positive amount to
    // pay back: a remaining -30.00 yields 30.00.
    return -m_payment.getRemainingFen(true, refundKind.type, QString());
}

bool RefundRules::book(
    const PaymentKind &refundKind, std::unique_ptr<PaymentLineCreateRequest> line)
{
    // The kind's refund rule is dereferenced here, so only kinds that have a refund rule may be
    // booked through this path.
    return bookLine(m_payment, refundKind, *refundKind.refund, std::move(line));
}

bool RefundRules::bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail)
{
    const PaymentKind &cashKind = kind(Id::Cash);
    std::unique_ptr<PaymentLineCreateRequest> line
        = m_rules.newLine(cashKind.type, cashKind.method, cash.payAmount);
    // The cash account comes from the terminal record's payment method of the cash type; the
    // dialog's answer carries no account.
    line->setCapitalAccountId(findPaymentMethod(detail, cashKind.type).getCapitalAccountId());
    return book(cashKind, std::move(line));
}

bool RefundRules::bookBank(const PaymentDialogs::Bank &bank, const PosDetail &detail)
{
    const PaymentKind &bankKind = kind(Id::Bank);
    std::unique_ptr<PaymentLineCreateRequest> line
        = m_rules.newLine(bankKind.type, bankKind.method, bank.payAmount);
    line->setCapitalAccountId(findPaymentMethod(detail, bankKind.type).getCapitalAccountId());
    // The card number typed on the dialog becomes the line's summary.
    line->setSummary(bank.cardNumber);
    return book(bankKind, std::move(line));
}

bool RefundRules::bookMall(const PaymentDialogs::Mall &mall)
{
    const PaymentKind &mallKind = kind(Id::Mall);
    std::unique_ptr<PaymentLineCreateRequest> line
        = m_rules.newLine(mallKind.type, mallKind.method, mall.payAmount);
    line->setCapitalAccountId(mall.capitalAccountId);
    // Mall-card refund lines take the account the dialog chose and are marked online.
    line->setIsOnline(true);
    return book(mallKind, std::move(line));
}

PaymentLineCreateRequest RefundRules::templateLine(const PaymentKind &accountKind) const
{
    // An earlier line of the kind is offered as it stands, so reopening the dialog shows what was
    // entered before.
    if (const PaymentLineCreateRequest *existing = m_payment.findLineByType(accountKind.type))
        return *existing;
    // With the rounding counted, as every other kind offers, so an accepted refund adds up.
    PaymentLineCreateRequest line;
    // abs() keeps the template positive: with a remaining -45.50 the new line offers 45.50.
    line.setAmount(toRefund(accountKind).abs());
    return line;
}

bool RefundRules::bookAccountLine(const PaymentKind &accountKind, PaymentLineCreateRequest line)
{
    // The payment order id is stamped here whatever the dialog set, so every refund line points at
    // the sale's payment order.
    line.setPaymentOrderId(m_rules.paymentOrderId());
    return book(accountKind, std::make_unique<PaymentLineCreateRequest>(line));
}

CheckoutRules::PaymentView RefundRules::view() const
{
    CheckoutRules::PaymentView view;
    // Rounding is counted and no type is left out, so the figure covers the whole aggregate.
    view.remaining = m_payment.getRemainingFen(true, QString(), QString());
    view.buttons = CheckoutRules::kindButtons(m_payment);
    return view;
}

CheckoutRules::Rounding RefundRules::applyRounding()
{
    // Negated so that the shop's rule works on a positive amount: a remaining -12.34 is rounded as
    // 12.34.
    const Money due = -m_payment.getRemainingFen(false, QString(), QString());
    const CashRounding result = computeCashRounding(due, m_setting.toJsonObject());

    CheckoutRules::Rounding rounding;
    if (m_setting.hasRoundUnit())
        rounding.label = CheckoutRules::roundingRuleLabel(
            -result.roundFrom, -result.roundTo, m_setting.getRoundUnit());
    const PaymentKind &round = kind(Id::Round);
    std::unique_ptr<PaymentLineCreateRequest> line
        = m_rules.newLine(round.type, round.method, -result.roundAmount);
    line->setSummary(QStringLiteral("抹零"));
    if (bookLine(m_payment, round, round.sale, std::move(line))) {
        rounding.booked = true;
        // payAmount is reported only when the line was booked; otherwise booked stays false and
        // payAmount keeps its default.
        rounding.payAmount = -result.payAmount;
    }
    return rounding;
}

bool RefundRules::settled() const
{
    // Summed here rather than read from what is still due, which stops at zero and so would take
    // refund lines beyond the amount to refund as settled.
    Money refunded;
    const QVector<PaymentLineCreateRequest *> lines = m_payment.getPaymentLinePtrs();
    for (const PaymentLineCreateRequest *line : lines)
        refunded += line->getAmount();
    // Exact equality to the fen: lines summing one fen more or less than receivableAmount do not
    // settle.
    return refunded == m_payment.receivableAmount;
}
