#include "checkout/MoneyPayments.h"

#include "core/helpers.h"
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

const QString CASH = QStringLiteral("CASH");
const QString BANK = QStringLiteral("BANK");
const QString CARD = QStringLiteral("CARD");
const QString MALL = QStringLiteral("MALL");
const QString THIRD_PAY = QStringLiteral("THIRD_PAY");

// Amounts read from a dialog's text are taken with two decimals, as they are shown.
double money(const QString &text)
{
    return double(toFen(text.toDouble())) / 100.0;
}

} // namespace

MoneyPayments::MoneyPayments(PaymentHeadCreateRequest &payment, const CheckoutRules &rules)
    : m_payment(payment)
    , m_rules(rules)
{ }

qint64 MoneyPayments::dueFenWithoutType(const QString &type) const
{
    return m_payment.getRemainingFen(true, type, QString());
}

QString MoneyPayments::dueTextWithoutType(const QString &type) const
{
    return m_payment.getRemainingText(true, type, QString());
}

qint64 MoneyPayments::dueFenWithoutMethod(const QString &method) const
{
    return m_payment.getRemainingFen(true, QString(), method);
}

QString MoneyPayments::dueTextWithoutMethod(const QString &method) const
{
    return m_payment.getRemainingText(true, QString(), method);
}

QString MoneyPayments::remainingText() const
{
    return m_payment.getRemainingText(true, QString(), QString());
}

bool MoneyPayments::bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail)
{
    const double change = money(cash.changeAmount);
    m_payment.oddAmount = change;
    PaymentLineCreateRequest *line = m_rules.newLine(CASH, CASH, money(cash.payAmount));
    if (toFen(change) >= 1)
        line->setOddAmount(change);
    line->setActualPayAmount(money(cash.receivedAmount));
    line->setCapitalAccountId(findPaymentMethod(detail, CASH).getCapitalAccountId());
    m_payment.removeLinesByType(CASH);
    if (qAbs(toFen(line->getAmount())) < 1) {
        delete line;
        return false;
    }
    m_payment.addPaymentLine(line);
    return true;
}

bool MoneyPayments::bookManualBank(const PaymentDialogs::Bank &bank, const PosDetail &detail)
{
    PaymentLineCreateRequest *line = m_rules.newLine(BANK, BANK, money(bank.payAmount));
    line->setCapitalAccountId(findPaymentMethod(detail, BANK).getCapitalAccountId());
    line->setIsOnline(true);
    line->setSummary(bank.cardNumber);
    m_payment.removeLinesByType(BANK);
    if (toFen(line->getAmount()) <= 0) {
        delete line;
        return false;
    }
    m_payment.addPaymentLine(line);
    return true;
}

void MoneyPayments::bookTerminalBank(const PaymentDialogs::Bank &bank, const PosDetail &detail)
{
    PaymentLineCreateRequest *line = m_rules.newLine(BANK, BANK, money(bank.payAmount));
    line->setCapitalAccountId(findPaymentMethod(detail, BANK).getCapitalAccountId());
    line->setPaymentTransactionId(bank.referenceNumber);
    // The terminal reads the card itself; the line names the terminal, as its reversal does.
    line->setSummary(bank.bankPayType + QStringLiteral(" 银行卡支付"));
    m_payment.removeUnrefundedLine(BANK);
    m_payment.addPaymentLine(line);
}

bool MoneyPayments::bookStoredValue(const QString &payAmount)
{
    PaymentLineCreateRequest *line = m_rules.newLine(CARD, CARD, money(payAmount));
    m_payment.removeLinesByType(CARD);
    if (qAbs(toFen(line->getAmount())) < 1) {
        delete line;
        return false;
    }
    m_payment.addPaymentLine(line);
    return true;
}

bool MoneyPayments::bookMall(const PaymentDialogs::Mall &mall)
{
    PaymentLineCreateRequest *line = m_rules.newLine(MALL, MALL, money(mall.payAmount));
    line->setCapitalAccountId(mall.capitalAccountId);
    line->setIsOnline(true);
    m_payment.removeLinesByType(MALL);
    if (qAbs(toFen(line->getAmount())) < 1) {
        delete line;
        return false;
    }
    m_payment.addPaymentLine(line);
    return true;
}

PaymentLineCreateRequest MoneyPayments::templateLine(const QString &type) const
{
    if (const PaymentLineCreateRequest *existing = m_payment.findLineByType(type))
        return *existing;
    // What is offered is what this kind may still pay: with the rounding booked and without the
    // kind itself, as for every other kind, so the sale still adds up when it is accepted.
    PaymentLineCreateRequest line;
    line.setAmount(double(dueFenWithoutType(type)) / 100.0);
    return line;
}

bool MoneyPayments::bookAccountLine(const QString &type, PaymentLineCreateRequest line)
{
    m_payment.removeLinesByType(type);
    line.setPaymentOrderId(m_rules.paymentOrderId());
    if (idValue(line.getCapitalAccountId()) == 0 || toFen(line.getAmount()) <= 0)
        return false;
    m_payment.addPaymentLine(new PaymentLineCreateRequest(line));
    return true;
}

void MoneyPayments::bookWallet(const PaymentDialogs::Wallet &wallet, const PosDetail &detail)
{
    PaymentLineCreateRequest *line
        = m_rules.newLine(THIRD_PAY, wallet.payWay, money(wallet.payAmount));
    line->setCapitalAccountId(
        findPaymentMethod(detail, THIRD_PAY, wallet.payWay).getCapitalAccountId());
    line->setPaymentTransactionId(wallet.orderSn);
    m_payment.removeUnrefundedLine(wallet.payWay);
    m_payment.addPaymentLine(line);
}

PaymentLineCreateRequest *MoneyPayments::refundableLine(const QString &method) const
{
    PaymentLineCreateRequest *line = m_payment.findUnrefundedLine(method);
    return line && toFen(line->getAmount()) >= 1 ? line : nullptr;
}

QString MoneyPayments::feeText(const PaymentLineCreateRequest &line)
{
    return QString::number(toFen(line.getAmount()));
}

void MoneyPayments::bookReversal(
    PaymentLineCreateRequest *line, const QString &reference, const QString &summary)
{
    line->setReturnAmount(line->getAmount());
    line->setReturnTransactionId(reference);
    PaymentLineCreateRequest *reversal
        = m_rules.newLine(line->getType(), line->getPaymentMethod(), -line->getAmount());
    reversal->setCapitalAccountId(line->getCapitalAccountId());
    reversal->setPaymentTransactionId(reference);
    reversal->setReturnTransactionId(reference);
    reversal->setSummary(summary);
    // Adding recomputes the totals, the refunded line's changed "returnAmount" with them.
    m_payment.addPaymentLine(reversal);
}

std::optional<MoneyPayments::WalletCredentials> MoneyPayments::walletCredentials(
    const PosDetail &detail, const QString &wallet)
{
    const CapitalAccount account = findPaymentMethod(detail, THIRD_PAY, wallet);
    const IntegrationAccount integration
        = detail.getIntegrationAccount(account.getIntegrationAccountId());
    if (idValue(integration.getId()) == 0)
        return std::nullopt;
    return WalletCredentials { integration.getAppSecret(), integration.getAppKey(),
        integration.getStoreCode() };
}

QString MoneyPayments::birthdayText(const NativeMember &member)
{
    QString text;
    if (member.hasBirthYear())
        text = QString::number(member.getBirthYear());
    if (member.hasBirthMonth())
        text += QStringLiteral(" / %1").arg(member.getBirthMonth());
    if (member.hasBirthDate())
        text += QStringLiteral(" / %1").arg(member.getBirthDate());
    return text;
}
