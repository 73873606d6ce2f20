/*
 * Builds each wallet call from one order, its terminal record and the cashier's passport.
 * payByCode fills a WOSAIApi with the subject, shop, operator, order number, wallet, fee in fen
 * and pay code, and waits for the reply. confirm looks the order up by its own order number with
 * that wallet's credentials; when the reply shows it paid with that wallet, confirm writes the
 * journal row itself. Either way the caller gets an Outcome: paid with the service's order number,
 * or not paid with the error lines.
 */
#include "payment/WalletPayment.h"

#include "core/ids.h"
#include "core/logging.h"
#include "orders/PaymentKinds.h"
#include "payment/WOSAIApi.h"
#include "storage/PosWosaiTable.h"
#include "storage/SqlTransaction.h"

namespace {

QString feeText(Money amount)
{
    // Whole fen as decimal digits, the form total_fee takes: 12.50 yuan gives "1250".
    return QString::number(amount.fen());
}

} // namespace

WalletPayment::WalletPayment(quint64 paymentId, PosDetail terminal, Passport cashier)
    : m_paymentId(paymentId)
    , m_terminal(std::move(terminal))
    , m_cashier(std::move(cashier))
{ }

QString WalletPayment::payMethod(int payWay)
{
    const PaymentKind *wallet = PaymentKinds::wallet(payWay);
    // A number that names no wallet kind falls back to WeChat's method.
    return (wallet ? *wallet : PaymentKinds::get(PaymentKind::Id::Wechat)).method;
}

QString WalletPayment::paymentIdText() const
{
    return QString::number(m_paymentId);
}

QString WalletPayment::subject() const
{
    return QStringLiteral("%1(%2)-%3")
        .arg(m_cashier.getTenantName(), m_terminal.getShop().getName(), paymentIdText());
}

WalletPayment::Outcome WalletPayment::payByCode(const QString &code, int payWay, Money amount) const
{
    WOSAIApi api;
    api.setSubject(subject());
    api.setCustomerStoreId(m_terminal.getPos().getShopId());
    api.setOperator(m_cashier.getUserId());
    api.setStoreOwnOrderId(paymentIdText());
    // setPayMethod also loads that wallet's credentials process-wide, so it has to run before
    // pay().
    api.setPayMethod(payMethod(payWay));
    api.setTotalFee(feeText(amount));
    api.setCardId(code);
    api.pay(true);

    Outcome outcome;
    // Only PaySucceeded counts as paid; every other code, including a call past its time limit,
    // leaves paid false and carries the service's error lines.
    outcome.paid = api.getResultCode() == WOSAIApi::PaySucceeded;
    if (outcome.paid)
        outcome.orderSn = api.getWosaiOrderId();
    else
        outcome.error = api.formatSdkError();
    return outcome;
}

WalletPayment::Outcome WalletPayment::confirm(int payWay, Money amount) const
{
    WOSAIApi api;
    api.setPayMethod(payMethod(payWay));
    // An empty order number makes the look-up go by store_own_order_id, the payment id sent at
    // payment time. A look-up past its time limit returns the empty text, which paidPaymentReply
    // turns into an empty object.
    const QJsonObject found
        = paidPaymentReply(api.queryAndWait(QString(), paymentIdText()), payMethod(payWay));
    Outcome outcome;
    if (found.isEmpty())
        return outcome;
    outcome.paid = true;
    outcome.orderSn = found.value(QStringLiteral("data"))
                          .toObject()
                          .value(QStringLiteral("order_sn"))
                          .toString();
    journalConfirmed(outcome.orderSn, payWay, amount);
    return outcome;
}

void WalletPayment::journalConfirmed(const QString &orderSn, int payWay, Money amount) const
{
    PosWosaiTable table;
    SqlTransaction transaction(table.db);
    const quint64 rowId = idValue(newId());
    SqlResult result = transaction.begin();
    // Each step runs only when the one before succeeded. The row is inserted without a pay code,
    // then marked paid with the found order number.
    if (result)
        result = table.insertOrder(rowId, subject().toStdString(),
            m_terminal.getPos().getId().toStdString(), m_cashier.getUserId().toStdString(),
            paymentIdText().toStdString(), payMethod(payWay).toStdString(),
            feeText(amount).toStdString(), std::string());
    if (result)
        result = table.setPaid(rowId, true, orderSn.toStdString(), "Pay Success");
    if (result)
        result = transaction.commit();
    // A failed journal write is only logged; the outcome already returned stays paid.
    if (!result)
        POS_LOG(QStringLiteral("钱包支付记录保存失败:") + result.text());
}
