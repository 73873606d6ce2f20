// What the refund checkout decides, without its widgets: how much is still to be paid back for a
// kind, the negative line each accepted refund dialog becomes (by the kind's refund rules of the
// payment-kind table: one line per kind), the view of the refund lines, the shop's rounding of a
// refund, and whether the refund lines add up.
//
// Works on the refund checkout's payment aggregate (in refund mode, so what is still due is zero
// or negative), held by reference; lines are made through the checkout's rules so that each
// carries the sale's payment order id. GUI thread, like its dialog.
#pragma once

#include "checkout/CheckoutRules.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/PaymentKinds.h"
#include "records/TerminalRecords.h"

#include <QString>

class RefundRules
{
public:
    static const QString NOTHING_TO_REFUND; // "剩余金额退款为0,请点击结账完成！"
    static const QString NOT_SETTLED; // the refund lines do not add up

    RefundRules(
        PaymentHeadCreateRequest &payment, const CheckoutRules &rules, const PosSetting &setting);

    // What is still to be paid back, positive, rounding counted and the lines of the kind's type
    // left out (a refund of that kind replaces the earlier one).
    Money toRefund(const PaymentKind &kind) const;

    // The bookings of the accepted refund dialogs: the amount booked negative by the kind's refund
    // rules, after the kind's earlier lines went. True when a line was added: cash any amount but
    // 0, bank card and mall card only a refund above 0.
    bool bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail);
    bool bookBank(const PaymentDialogs::Bank &bank, const PosDetail &detail);
    bool bookMall(const PaymentDialogs::Mall &mall);
    // Other account or delivery platform: the kind's line as the dialog's template, else a new
    // line of what is still to be paid back (rounding counted), as a positive amount.
    PaymentLineCreateRequest templateLine(const PaymentKind &kind) const;
    // The dialog's line, given the payment order id and booked negative when its
    // "capitalAccountId" reads as a non-zero number and its amount is above 0 fen. The kind's
    // earlier lines go either way.
    bool bookAccountLine(const PaymentKind &kind, PaymentLineCreateRequest line);

    // What is still due (zero or negative) and each kind's button: checked with the amount when
    // the kind's line (the bank card: the sum of its lines) is below zero.
    CheckoutRules::PaymentView view() const;
    // The shop's rounding applied to the amount to pay back: worked out on the positive amount,
    // every result negated as a number, so a refund rounded up books a positive ROUND line.
    CheckoutRules::Rounding applyRounding();
    // The refund lines, rounding counted, add up to the amount to refund to the fen.
    bool settled() const;

private:
    bool book(const PaymentKind &kind, std::unique_ptr<PaymentLineCreateRequest> line);

    PaymentHeadCreateRequest &m_payment;
    const CheckoutRules &m_rules;
    const PosSetting &m_setting;
};
