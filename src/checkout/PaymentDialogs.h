// The payment dialogs the checkout opens, behind one seam so that tests can script their answers
// and see what each was offered.
//
// The base class is the production form: each function builds its dialog on the stack without a
// parent, with exactly the arguments named, runs it with exec() and reads the dialog's getters only
// after result 1; any other result gives no value. Amounts cross the seam and the dialogs as Money
// both ways. Tests install a factory that makes a subclass answering from a script. The checkout
// makes one object when it is built (create()).
#pragma once

#include "core/Money.h"
#include "records/PaymentRecords.h"

#include <QJsonArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PaymentDialogs
{
public:
    using Factory = std::function<std::unique_ptr<PaymentDialogs>()>;

    // The group-buying vouchers accepted: their total and the vouchers themselves, objects with
    // "code", "amount" (text), "summary" and "id".
    struct Vouchers
    {
        Money groupAmount;
        QJsonArray groupCodes;
    };
    // The member points accepted: the points used (whole, as text) and their money value.
    struct Points
    {
        QString usedPoints;
        Money pointAmount;
    };

    // The cash dialog's answer.
    struct Cash
    {
        Money payAmount; // received minus change: the amount to book
        Money changeAmount; // 0 when there is none
        Money receivedAmount;
    };
    // The bank-card dialog's answer. referenceNumber and bankPayType come from a terminal sale;
    // cardNumber is the card number typed on the dialog's keypad.
    struct Bank
    {
        Money payAmount;
        QString referenceNumber;
        QString bankPayType;
        QString cardNumber;
    };
    // A refund the card terminal confirmed: its trace number and the terminal type.
    struct TerminalRefund
    {
        QString traceNumber;
        QString bankPayType;
    };
    struct Mall
    {
        Money payAmount;
        QString capitalAccountId;
    };
    // A wallet payment: the wallet used ("ALIPAY" or "WECHAT"), the amount paid and the service's
    // order number.
    struct Wallet
    {
        QString payWay;
        Money payAmount;
        QString orderSn;
    };
    // The wallet service's answer to a refund: its result code (4 refunded), the refund reference
    // and the error details of the reply (may be empty).
    struct WalletRefund
    {
        int resultCode = 0;
        QString refundId;
        QString errorDetails;
    };

    virtual ~PaymentDialogs();

    // The voucher dialog POS_Dlg_Payment_Group(amount due).
    virtual std::optional<Vouchers> payGroup(Money amountDue);
    // The points dialog POS_Dlg_Payment_Point(free points, amount due, rule amount, rule points,
    // largest share in percent).
    virtual std::optional<Points> payPoint(const QString &freePoints, Money amountDue,
        Money ruleAmount, const QString &rulePoints, const QString &maxPercent);

    // POS_Dlg_Payment_Cash(amount due).
    virtual std::optional<Cash> payCash(Money amountDue);
    // POS_Dlg_Payment_Bank(order id, amount due).
    virtual std::optional<Bank> payBank(const QString &orderId, Money amountDue);
    // The configured terminal's refund: POS_Dlg_Bank_Universal(configured type, no automatic
    // close) with refund(order id, amount, trace number of the payment given back).
    virtual std::optional<TerminalRefund> refundOnTerminal(
        const QString &orderId, Money amount, const QString &traceNumber);
    // The configured terminal's sale: POS_Dlg_Bank_Universal(configured type, no automatic close)
    // with pay(order id, amount); the terminal's trace number of the payment taken.
    virtual std::optional<QString> payOnTerminal(const QString &orderId, Money amount);
    // The cash, bank-card and mall dialogs switched to their refund captions (setRefundMode)
    // before they run; the amount due is what is still to be paid back, positive.
    virtual std::optional<Cash> refundCash(Money amountDue);
    virtual std::optional<Bank> refundBank(const QString &orderId, Money amountDue);
    virtual std::optional<Mall> refundMall(Money amountDue);
    // POS_Dlg_Payment_Card(balance, amount due, name, card number, mobile phone, birthday): the
    // amount to take from the stored value.
    virtual std::optional<Money> payCard(Money balance, Money amountDue, const QString &name,
        const QString &cardNumber, const QString &mobilePhone, const QString &birthday);
    // POS_Dlg_Payment_Mall(amount due).
    virtual std::optional<Mall> payMall(Money amountDue);
    // POS_Dlg_Payment_Other(template) and POS_Dlg_Payment_Takeout(template): the line the dialog
    // builds.
    virtual std::optional<PaymentLineCreateRequest> payOther(
        const PaymentLineCreateRequest &templateLine);
    virtual std::optional<PaymentLineCreateRequest> payTakeout(
        const PaymentLineCreateRequest &templateLine);
    // POS_Dlg_Payment_Other_WOSAI(order id, amount due, wallet 1 Alipay or 2 WeChat, whether the
    // other wallet may be chosen).
    virtual std::optional<Wallet> payWallet(
        quint64 orderId, Money amountDue, int payWay, bool switchAllowed);
    // The wallet client's process-wide credentials for the next wallet call. Secrets: never
    // logged or shown.
    virtual void loadWalletCredentials(
        const QString &appId, const QString &appKey, const QString &storeId);
    // Refunds a wallet payment through the wallet client (with the credentials in force), the
    // waiting window with waitText shown while the service answers. The service takes the amount
    // as walletFee.
    virtual WalletRefund refundWallet(const QString &orderSn, Money amount,
        const QString &payMethod, const QString &waitText = QStringLiteral("退款处理中……"));
    // The wallet service's fee of an amount: whole fen in decimal text ("1999" for 19.99).
    static QString walletFee(Money amount);

    // The dialogs for one checkout: the factory's, or the production form when none is set.
    static std::unique_ptr<PaymentDialogs> create();
    // Installs how the seam is made; an empty factory restores the production form.
    static void setFactory(Factory factory);
};
