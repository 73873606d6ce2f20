// The checkout's money actions (cash, bank card, stored value, mall card, other account, delivery
// platform, Alipay and WeChat) as its slots run them: the refusals, the dimming layer, the payment
// dialog of the kind through the checkout's payment-dialog seam, the booking (MoneyPayments) and
// the view afterwards; the bank-card and wallet actions also give back an earlier payment of the
// sale. Without widgets: the checkout is reached through its CheckoutView, so a test drives the
// actions with a view of its own.
#pragma once

#include "checkout/CheckoutRules.h"
#include "checkout/CheckoutView.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/PaymentKinds.h"
#include "records/MemberRecords.h"
#include "records/TerminalRecords.h"

#include <QString>

class MoneyPayments;

class CheckoutMoneyActions
{
public:
    // The checkout's view, its payment aggregate and rules, its payment dialogs and the sale's
    // member; all held by reference and outliving the actions.
    CheckoutMoneyActions(CheckoutView &view, PaymentHeadCreateRequest &payment,
        const CheckoutRules &rules, PaymentDialogs &dialogs, const NativeMember &member);

    void cash();
    void bank();
    void storedValue();
    void mall();
    // The other-account and delivery-platform kinds.
    void accountPayment(PaymentKind::Id kind);
    // 1 Alipay, 2 WeChat.
    void wallet(int payWay);

    // The terminal record the accounts come from (empty without an application object).
    static PosDetail terminalDetail();

private:
    void refundOnTerminal(MoneyPayments &money);
    void refundWallet(MoneyPayments &money, const PaymentKind &walletKind);

    CheckoutView &m_view;
    PaymentHeadCreateRequest &m_payment;
    const CheckoutRules &m_rules;
    PaymentDialogs &m_dialogs;
    const NativeMember &m_member;
};
