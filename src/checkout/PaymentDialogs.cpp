/*
 * Production form of the payment-dialog seam: each method runs one modal dialog and copies its
 * getters into a plain answer struct. Cash, bank and mall each share one runner between pay and
 * refund, differing only in whether refund captions are switched on. Wallet refunds open no
 * payment dialog; they call the wallet client directly behind a waiting window. A process-wide
 * factory slot lets tests replace the whole object, and create() consults it on each call.
 */
#include "checkout/PaymentDialogs.h"

#include "api/POS_Dlg_Http.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "payment/POS_Dlg_Payment_Bank.h"
#include "payment/POS_Dlg_Payment_Card.h"
#include "payment/POS_Dlg_Payment_Cash.h"
#include "payment/POS_Dlg_Payment_Group.h"
#include "payment/POS_Dlg_Payment_Mall.h"
#include "payment/POS_Dlg_Payment_Other.h"
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"
#include "payment/POS_Dlg_Payment_Point.h"
#include "payment/POS_Dlg_Payment_Takeout.h"
#include "payment/WOSAIApi.h"

namespace {

// A function-local static, built on first use, holds the installed factory for the whole process;
// it stays empty until setFactory gives it a callable.
PaymentDialogs::Factory &installedFactory()
{
    static PaymentDialogs::Factory factory;
    return factory;
}

} // namespace

PaymentDialogs::~PaymentDialogs() = default;

std::optional<PaymentDialogs::Vouchers> PaymentDialogs::payGroup(Money amountDue)
{
    // Without a parent the dialog belongs to no window; it lives on this stack frame and is
    // destroyed on return, after its getters have been read.
    POS_Dlg_Payment_Group dialog(amountDue, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return Vouchers { dialog.getGroupAmount(), dialog.getGroupCodes() };
}

std::optional<PaymentDialogs::Points> PaymentDialogs::payPoint(const QString &freePoints,
    Money amountDue, Money ruleAmount, const QString &rulePoints, const QString &maxPercent)
{
    POS_Dlg_Payment_Point dialog(
        freePoints, amountDue, ruleAmount, rulePoints, maxPercent, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return Points { dialog.getUsedPoints(), dialog.getPointAmount() };
}

namespace {

// Shared by payCash and refundCash. The refund flag switches the captions before exec(), and the
// answer struct has the same shape either way.
std::optional<PaymentDialogs::Cash> runCash(Money amountDue, bool refund)
{
    POS_Dlg_Payment_Cash dialog(amountDue, nullptr);
    if (refund)
        dialog.setRefundMode();
    if (dialog.exec() != 1)
        return std::nullopt;
    return PaymentDialogs::Cash { dialog.getPayAmount(), dialog.getChangeAmount(),
        dialog.getReceivedAmount() };
}

// The same pattern for the bank-card dialog, used by payBank and refundBank; the order id is
// passed to the dialog unchanged.
std::optional<PaymentDialogs::Bank> runBank(const QString &orderId, Money amountDue, bool refund)
{
    POS_Dlg_Payment_Bank dialog(orderId, amountDue, nullptr);
    if (refund)
        dialog.setRefundMode();
    if (dialog.exec() != 1)
        return std::nullopt;
    return PaymentDialogs::Bank { dialog.getPayAmount(), dialog.getReferenceNumber(),
        dialog.getBankPayType(), dialog.getBankCardText() };
}

// The same pattern for the mall-card dialog; the answer carries the capital account the dialog
// chose alongside the amount.
std::optional<PaymentDialogs::Mall> runMall(Money amountDue, bool refund)
{
    POS_Dlg_Payment_Mall dialog(amountDue, nullptr);
    if (refund)
        dialog.setRefundMode();
    if (dialog.exec() != 1)
        return std::nullopt;
    return PaymentDialogs::Mall { dialog.getPayAmount(), dialog.getCapitalAccountId() };
}

} // namespace

std::optional<PaymentDialogs::Cash> PaymentDialogs::payCash(Money amountDue)
{
    return runCash(amountDue, false);
}

std::optional<PaymentDialogs::Bank> PaymentDialogs::payBank(const QString &orderId, Money amountDue)
{
    return runBank(orderId, amountDue, false);
}

std::optional<PaymentDialogs::Cash> PaymentDialogs::refundCash(Money amountDue)
{
    return runCash(amountDue, true);
}

std::optional<PaymentDialogs::Bank> PaymentDialogs::refundBank(
    const QString &orderId, Money amountDue)
{
    return runBank(orderId, amountDue, true);
}

std::optional<PaymentDialogs::Mall> PaymentDialogs::refundMall(Money amountDue)
{
    return runMall(amountDue, true);
}

std::optional<PaymentDialogs::TerminalRefund> PaymentDialogs::refundOnTerminal(
    const QString &orderId, Money amount, const QString &traceNumber)
{
    POS_Dlg_Bank_Universal dialog(QString(), false, nullptr);
    // refund() is called before exec(), so the request is already set on the dialog when it is
    // shown; the amount goes as Money's text form.
    dialog.refund(orderId, amount.text(), traceNumber);
    if (dialog.exec() != 1)
        return std::nullopt;
    return TerminalRefund { dialog.getPosTraceNumber(), dialog.getBankPayType() };
}

std::optional<QString> PaymentDialogs::payOnTerminal(const QString &orderId, Money amount)
{
    // Set up like the terminal refund, but with pay() instead of refund(); only the trace number
    // comes back.
    POS_Dlg_Bank_Universal dialog(QString(), false, nullptr);
    dialog.pay(orderId, amount.text());
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.getPosTraceNumber();
}

std::optional<Money> PaymentDialogs::payCard(Money balance, Money amountDue, const QString &name,
    const QString &cardNumber, const QString &mobilePhone, const QString &birthday)
{
    POS_Dlg_Payment_Card dialog(
        balance, amountDue, name, cardNumber, mobilePhone, birthday, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.getPayAmount();
}

std::optional<PaymentDialogs::Mall> PaymentDialogs::payMall(Money amountDue)
{
    return runMall(amountDue, false);
}

std::optional<PaymentLineCreateRequest> PaymentDialogs::payOther(
    const PaymentLineCreateRequest &templateLine)
{
    POS_Dlg_Payment_Other dialog(templateLine, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    // The line is whatever the dialog builds from the template; none of its fields are checked
    // here.
    return dialog.createPaymentLine();
}

std::optional<PaymentLineCreateRequest> PaymentDialogs::payTakeout(
    const PaymentLineCreateRequest &templateLine)
{
    POS_Dlg_Payment_Takeout dialog(templateLine, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return dialog.createPaymentLine();
}

std::optional<PaymentDialogs::Wallet> PaymentDialogs::payWallet(
    quint64 orderId, Money amountDue, int payWay, bool switchAllowed)
{
    // The wallet goes in as a number and comes back as the dialog's text. When switching is
    // allowed and the cashier picks the other wallet, the answer shows that choice.
    POS_Dlg_Payment_Other_WOSAI dialog(orderId, amountDue, payWay, switchAllowed, nullptr);
    if (dialog.exec() != 1)
        return std::nullopt;
    return Wallet { dialog.getPayWay(), dialog.getPayAmount(), dialog.getOrderSn() };
}

void PaymentDialogs::loadWalletCredentials(
    const QString &appId, const QString &appKey, const QString &storeId)
{
    // These are class-level setters, so the values apply to every later WOSAIApi object in the
    // process, including the one refundWallet creates.
    WOSAIApi::setWosaiAppId(appId);
    WOSAIApi::setAppKey(appKey);
    WOSAIApi::setWosaiStoreId(storeId);
}

QString PaymentDialogs::walletFee(Money amount)
{
    // Whole fen as decimal text: 19.99 has fen() 1999 and gives "1999"; 0.50 gives "50".
    return QString::number(amount.fen());
}

PaymentDialogs::WalletRefund PaymentDialogs::refundWallet(
    const QString &orderSn, Money amount, const QString &payMethod, const QString &waitText)
{
    // Only a waiting window: no cloud call is made through it.
    POS_Dlg_Http waiting(QString(), QJsonObject(), waitText, false, nullptr);
    // The window is shown before the refund call and hidden right after it returns, whatever the
    // call's result.
    waiting.show();
    // Empty credentials keep those in force. How long the wait may take is the client's affair.
    WOSAIApi api(nullptr, QString(), QString(), QString());
    // The amount travels as walletFee text, so 12.50 is sent as "1250".
    api.refund(orderSn, walletFee(amount), payMethod, true);
    waiting.hide();
    // Nothing is judged here: the fields are read from the client after the call, and a failed
    // refund still returns a struct for the caller to inspect.
    return WalletRefund { api.getResultCode(), api.getRefundId(), api.formatSdkError() };
}

std::unique_ptr<PaymentDialogs> PaymentDialogs::create()
{
    // The slot is checked on every call, so a factory set or cleared between checkouts takes
    // effect at the next create(); an empty std::function tests false.
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<PaymentDialogs>();
}

void PaymentDialogs::setFactory(Factory factory)
{
    // Replaces any earlier factory outright.
    installedFactory() = std::move(factory);
}
