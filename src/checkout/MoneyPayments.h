// How the checkout books the money it takes, without widgets: the amount each payment kind is
// offered, the line each accepted payment dialog becomes (replacing the kind's earlier line), the
// reversal line of a card or wallet payment given back, and the wallet credentials of a wallet
// button. The checkout's money actions ask these questions and show the answers; tests drive the
// class directly.
//
// Works on the checkout's payment aggregate, held by reference; lines are made through the rules
// so that every one carries the sale's payment order id. GUI thread, like its dialog.
#pragma once

#include "checkout/CheckoutRules.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"

#include <QString>
#include <optional>

class MoneyPayments
{
public:
    static const QString NOTHING_DUE; // the refusal of every kind but the wallets
    static const QString NOTHING_DUE_WALLET; // the wallets' (a blank after the comma)
    static const QString NOT_A_MEMBER; // stored value without a member
    static const QString WALLET_ACCOUNT_FAULT; // a wallet without usable credentials
    static const QString REFUNDED; // "退款成功！"

    // The credentials a wallet's integration account gives the wallet client. Secrets.
    struct WalletCredentials
    {
        QString appId; // the account's "appSecret"
        QString appKey; // its "appKey"
        QString storeId; // its "storeCode"
    };

    MoneyPayments(PaymentHeadCreateRequest &payment, const CheckoutRules &rules);

    // What is still due, rounding counted, with the lines of the type (or payment method) left
    // out: a payment of that kind replaces the earlier one.
    qint64 dueFenWithoutType(const QString &type) const;
    QString dueTextWithoutType(const QString &type) const;
    qint64 dueFenWithoutMethod(const QString &method) const;
    QString dueTextWithoutMethod(const QString &method) const;
    // What is still due, rounding counted, nothing left out.
    QString remainingText() const;

    // The bookings of the accepted dialogs. Each removes the kind's earlier lines first; those
    // returning bool say whether a line was added (the amount was large enough), after which the
    // manual rounding is no longer offered. Accounts come from the terminal record given.
    // Cash: the change goes on the aggregate; a line of 1 fen or more (absolute) is booked.
    bool bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail);
    // Manual card payment: booked when above 0 fen.
    bool bookManualBank(const PaymentDialogs::Bank &bank, const PosDetail &detail);
    // Terminal card payment: replaces only the unrefunded card line and is always booked; its
    // summary names the terminal type ("通联支付 银行卡支付").
    void bookTerminalBank(const PaymentDialogs::Bank &bank, const PosDetail &detail);
    bool bookStoredValue(const QString &payAmount);
    bool bookMall(const PaymentDialogs::Mall &mall);
    // Other account or delivery platform: the kind's existing line as the dialog's template, else
    // a new line of what is still due with rounding counted and the kind left out.
    PaymentLineCreateRequest templateLine(const QString &type) const;
    // The dialog's line, given the payment order id; booked when its "capitalAccountId" reads as
    // a non-zero number and its amount is above 0 fen. The kind's earlier lines go either way.
    bool bookAccountLine(const QString &type, PaymentLineCreateRequest line);
    // Wallet payment: replaces only the unrefunded line of the wallet used; always booked.
    void bookWallet(const PaymentDialogs::Wallet &wallet, const PosDetail &detail);

    // Giving back. The card or wallet payment that may be given back, or null.
    PaymentLineCreateRequest *refundableLine(const QString &method) const;
    // The amount of a line in fen as text, as the wallet service takes it.
    static QString feeText(const PaymentLineCreateRequest &line);
    // Marks the line refunded with the reference and adds its reversal: minus its amount, on its
    // capital account, with the reference as transaction ids and the summary.
    void bookReversal(
        PaymentLineCreateRequest *line, const QString &reference, const QString &summary);

    // The credentials of the wallet ("ALIPAY" or "WECHAT"): those of the integration account of
    // its first "THIRD_PAY" capital account; none when that account's "id" does not read as a
    // non-zero number.
    static std::optional<WalletCredentials> walletCredentials(
        const PosDetail &detail, const QString &wallet);
    // The member's birthday as the stored-value dialog shows it: year, " / month", " / day", each
    // part only when the member has it.
    static QString birthdayText(const NativeMember &member);

private:
    PaymentHeadCreateRequest &m_payment;
    const CheckoutRules &m_rules;
};
