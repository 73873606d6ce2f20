/*
 * Turns what the payment dialogs return into payment lines on the sale's payment aggregate and
 * books each one through bookLine with the kind's rule from the payment-kind table. Every line
 * starts from CheckoutRules::newLine, so it carries the sale's payment order id, and then gets its
 * capital account, mostly from the shop's detail. Reversals are booked as negative lines that
 * refer to the refunded line. The aggregate and the rules are held by reference, so both must
 * outlive this object.
 */
#include "checkout/MoneyPayments.h"

#include "core/ids.h"
#include "orders/paymentmethod.h"

const QString MoneyPayments::NOTHING_DUE = QStringLiteral("剩余金额支付为0,请点击结账完成！");
const QString MoneyPayments::NOTHING_DUE_WALLET
    = QStringLiteral("剩余金额支付为0, 请点击结账完成！");
const QString MoneyPayments::NOT_A_MEMBER = QStringLiteral("非会员，无法使用充值支付！");
const QString MoneyPayments::WALLET_ACCOUNT_FAULT
    = QStringLiteral("第三方资金账户异常，请检查后台设置！");
const QString MoneyPayments::REFUNDED = QStringLiteral("退款成功！");

namespace {

using Id = PaymentKind::Id;

const PaymentKind &kind(Id id)
{
    return PaymentKinds::get(id);
}

} // namespace

MoneyPayments::MoneyPayments(PaymentHeadCreateRequest &payment, const CheckoutRules &rules)
    : m_payment(payment)
    , m_rules(rules)
{ }

std::unique_ptr<PaymentLineCreateRequest> MoneyPayments::newLine(
    const PaymentKind &lineKind, Money amount) const
{
    return m_rules.newLine(lineKind.type, lineKind.method, amount);
}

Money MoneyPayments::dueFor(const PaymentKind &dueKind) const
{
    // Wallet kinds are told apart by payment method, the others by type, so the kind's own lines
    // are left out through the matching argument and the other one stays empty.
    if (dueKind.isWallet())
        return m_payment.getRemainingFen(true, QString(), dueKind.method);
    return m_payment.getRemainingFen(true, dueKind.type, QString());
}

Money MoneyPayments::remaining() const
{
    return m_payment.getRemainingFen(true, QString(), QString());
}

bool MoneyPayments::bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail)
{
    const PaymentKind &cashKind = kind(Id::Cash);
    // The change goes on the head as well. On the line it is set only when it is one fen or more.
    // For example, with payAmount 87.50, receivedAmount 100.00 and changeAmount 12.50, the line
    // amount is 87.50, the actual pay amount is 100.00 and the odd amount is 12.50.
    m_payment.oddAmount = cash.changeAmount;
    std::unique_ptr<PaymentLineCreateRequest> line = newLine(cashKind, cash.payAmount);
    if (cash.changeAmount >= Money::oneFen())
        line->setOddAmount(cash.changeAmount);
    line->setActualPayAmount(cash.receivedAmount);
    line->setCapitalAccountId(findPaymentMethod(detail, cashKind.type).getCapitalAccountId());
    return bookLine(m_payment, cashKind, cashKind.sale, std::move(line));
}

bool MoneyPayments::bookBank(
    const PaymentDialogs::Bank &bank, const PosDetail &detail, bool atTerminal)
{
    const PaymentKind &bankKind = kind(Id::Bank);
    std::unique_ptr<PaymentLineCreateRequest> line = newLine(bankKind, bank.payAmount);
    line->setCapitalAccountId(findPaymentMethod(detail, bankKind.type).getCapitalAccountId());
    if (atTerminal) {
        // The terminal's reference number becomes the transaction id, and the line is booked under
        // the kind's terminal rule instead of its sale rule.
        line->setPaymentTransactionId(bank.referenceNumber);
        // The terminal reads the card itself; the line names the terminal, as its reversal does.
        line->setSummary(bank.bankPayType + QStringLiteral(" 银行卡支付"));
        return bookLine(m_payment, bankKind, *bankKind.atTerminal, std::move(line));
    }
    // Without a terminal, the line is marked online and its summary holds the card number from the
    // dialog.
    line->setIsOnline(true);
    line->setSummary(bank.cardNumber);
    return bookLine(m_payment, bankKind, bankKind.sale, std::move(line));
}

bool MoneyPayments::bookStoredValue(Money payAmount)
{
    const PaymentKind &card = kind(Id::Card);
    return bookLine(m_payment, card, card.sale, newLine(card, payAmount));
}

bool MoneyPayments::bookMall(const PaymentDialogs::Mall &mall)
{
    const PaymentKind &mallKind = kind(Id::Mall);
    std::unique_ptr<PaymentLineCreateRequest> line = newLine(mallKind, mall.payAmount);
    // The capital account comes from the mall dialog, not from the shop's detail.
    line->setCapitalAccountId(mall.capitalAccountId);
    line->setIsOnline(true);
    return bookLine(m_payment, mallKind, mallKind.sale, std::move(line));
}

PaymentLineCreateRequest MoneyPayments::templateLine(const PaymentKind &accountKind) const
{
    // An existing line of the kind is returned as a copy for the dialog to edit; the aggregate
    // keeps its own line unchanged.
    if (const PaymentLineCreateRequest *existing = m_payment.findLineByType(accountKind.type))
        return *existing;
    // What is offered is what this kind may still pay: with the rounding booked and without the
    // kind itself, as for every other kind, so the sale still adds up when it is accepted.
    PaymentLineCreateRequest line;
    line.setAmount(dueFor(accountKind));
    return line;
}

bool MoneyPayments::bookAccountLine(const PaymentKind &accountKind, PaymentLineCreateRequest line)
{
    // The line is stamped with the sale's payment order id, as newLine does for the other kinds,
    // and a heap copy of it is booked.
    line.setPaymentOrderId(m_rules.paymentOrderId());
    return bookLine(
        m_payment, accountKind, accountKind.sale, std::make_unique<PaymentLineCreateRequest>(line));
}

bool MoneyPayments::bookWallet(const PaymentDialogs::Wallet &wallet, const PosDetail &detail)
{
    const PaymentKind *walletKind = PaymentKinds::wallet(wallet.payWay);
    if (!walletKind)
        return false; // the scan dialog names a wallet the till does not offer
    std::unique_ptr<PaymentLineCreateRequest> line = newLine(*walletKind, wallet.payAmount);
    // The capital account is found by type and method together, because wallets are told apart by
    // method.
    line->setCapitalAccountId(
        findPaymentMethod(detail, walletKind->type, walletKind->method).getCapitalAccountId());
    line->setPaymentTransactionId(wallet.orderSn);
    return bookLine(m_payment, *walletKind, walletKind->sale, std::move(line));
}

PaymentLineCreateRequest *MoneyPayments::refundableLine(const QString &method) const
{
    // Only an unrefunded line of that method that holds one fen or more can be reversed; any other
    // case gives nullptr.
    PaymentLineCreateRequest *line = m_payment.findUnrefundedLine(method);
    return line && line->getAmount() >= Money::oneFen() ? line : nullptr;
}

void MoneyPayments::bookReversal(
    PaymentLineCreateRequest *line, const QString &reference, const QString &summary)
{
    // line must not be null, for example a result of refundableLine. The original keeps its amount
    // and records all of it as returned. The reversal copies its type, method and account with the
    // amount negated, so 30.00 paid gives a line of -30.00 and the two cancel in the totals.
    line->setReturnAmount(line->getAmount());
    line->setReturnTransactionId(reference);
    std::unique_ptr<PaymentLineCreateRequest> reversal
        = m_rules.newLine(line->getType(), line->getPaymentMethod(), -line->getAmount());
    reversal->setCapitalAccountId(line->getCapitalAccountId());
    reversal->setPaymentTransactionId(reference);
    reversal->setReturnTransactionId(reference);
    reversal->setSummary(summary);
    // Adding recomputes the totals, the refunded line's changed "returnAmount" with them.
    m_payment.addPaymentLine(reversal.release());
}

std::optional<MoneyPayments::WalletCredentials> MoneyPayments::walletCredentials(
    const PosDetail &detail, const QString &wallet)
{
    // The wallet's capital account is looked up under the Alipay kind's type, with the given
    // wallet as method.
    const CapitalAccount account = findPaymentMethod(detail, kind(Id::Alipay).type, wallet);
    const IntegrationAccount integration
        = detail.getIntegrationAccount(account.getIntegrationAccountId());
    // An integration account with id zero counts as absent, so no credentials are returned.
    if (idValue(integration.getId()) == 0)
        return std::nullopt;
    return WalletCredentials { integration.getAppSecret(), integration.getAppKey(),
        integration.getStoreCode() };
}

QString MoneyPayments::birthdayText(const NativeMember &member)
{
    // Only the parts the member has are joined, with " / " before the month and the day. For
    // example, 1990, 5 and 12 give "1990 / 5 / 12", while a month alone gives " / 5".
    QString text;
    if (member.hasBirthYear())
        text = QString::number(member.getBirthYear());
    if (member.hasBirthMonth())
        text += QStringLiteral(" / %1").arg(member.getBirthMonth());
    if (member.hasBirthDate())
        text += QStringLiteral(" / %1").arg(member.getBirthDate());
    return text;
}
