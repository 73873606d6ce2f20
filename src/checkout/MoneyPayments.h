// How the checkout books the money it takes, without widgets: the amount each payment kind is
// offered, the line each accepted payment dialog becomes (booked by the kind's rules of the
// payment-kind table, replacing the kind's earlier line), the reversal line of a card or wallet
// payment given back, and the wallet credentials of a wallet button. The checkout's money actions
// ask these questions; tests drive the class directly.
//
// Works on the checkout's payment aggregate, held by reference; lines are made through the rules
// so that every one carries the sale's payment order id. GUI thread, like its dialog.
#pragma once

#include "checkout/CheckoutRules.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/PaymentKinds.h"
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

    // What is still due for a kind, rounding counted, with the kind's own lines left out (those of
    // its type; a wallet's: those of its payment method): a payment of that kind replaces the
    // earlier one.
    Money dueFor(const PaymentKind &kind) const;
    // What is still due, rounding counted, nothing left out.
    Money remaining() const;

    // The bookings of the accepted dialogs, each by the kind's rules: the kind's earlier line
    // goes, and the new one is added when its amount passes the kind's threshold (true), after
    // which the manual rounding is no longer offered. Accounts come from the terminal record given.
    // Cash: the change goes on the aggregate; the line carries the change (from one fen) and the
    // amount received.
    bool bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail);
    // Card payment, typed in (its summary is the card number typed) or taken at the terminal
    // (replacing only the unrefunded card line; its summary names the terminal type: "通联支付
    // 银行卡支付").
    bool bookBank(const PaymentDialogs::Bank &bank, const PosDetail &detail, bool atTerminal);
    bool bookStoredValue(Money payAmount);
    bool bookMall(const PaymentDialogs::Mall &mall);
    // Other account or delivery platform: the kind's existing line as the dialog's template, else
    // a new line of what is still due with rounding counted and the kind left out.
    PaymentLineCreateRequest templateLine(const PaymentKind &kind) const;
    // The dialog's line, given the payment order id.
    bool bookAccountLine(const PaymentKind &kind, PaymentLineCreateRequest line);
    // Wallet payment: replaces only the unrefunded line of the wallet used.
    bool bookWallet(const PaymentDialogs::Wallet &wallet, const PosDetail &detail);

    // Giving back. The card or wallet payment that may be given back, or null.
    PaymentLineCreateRequest *refundableLine(const QString &method) const;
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
    std::unique_ptr<PaymentLineCreateRequest> newLine(const PaymentKind &kind, Money amount) const;

    PaymentHeadCreateRequest &m_payment;
    const CheckoutRules &m_rules;
};
