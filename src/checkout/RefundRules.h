// What the refund checkout decides, without its widgets: how much is still to be paid back for a
// kind, the negative line each accepted refund dialog becomes (one line per kind), the view of
// the refund lines, the shop's rounding of a refund, and whether the refund lines add up.
//
// Works on the refund checkout's payment aggregate (in refund mode, so what is still due is zero
// or negative), held by reference; lines are made through the checkout's rules so that each
// carries the sale's payment order id. GUI thread, like its dialog.
#pragma once

#include "checkout/CheckoutRules.h"
#include "checkout/PaymentDialogs.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "records/TerminalRecords.h"

#include <QString>

class RefundRules
{
public:
    static const QString NOTHING_TO_REFUND; // "剩余金额退款为0,请点击结账完成！"
    static const QString NOT_SETTLED; // the refund lines do not add up

    RefundRules(
        PaymentHeadCreateRequest &payment, const CheckoutRules &rules, const PosSetting &setting);

    // What is still to be paid back, positive, rounding counted and the lines of the type left
    // out (a refund of that kind replaces the earlier one); as text with two decimals.
    qint64 toRefundFen(const QString &type) const;
    QString toRefundText(const QString &type) const;

    // The bookings of the accepted refund dialogs: the amount taken with two decimals and booked
    // negative, after the kind's earlier lines went. True when a line was added: cash any amount
    // but 0, bank card and mall card only a refund (the dialog's amount above 0).
    bool bookCash(const PaymentDialogs::Cash &cash, const PosDetail &detail);
    bool bookBank(const PaymentDialogs::Bank &bank, const PosDetail &detail);
    bool bookMall(const PaymentDialogs::Mall &mall);
    // Other account or delivery platform: the kind's line as the dialog's template, else a new
    // line of what is still to be paid back (rounding counted), as a positive amount.
    PaymentLineCreateRequest templateLine(const QString &type) const;
    // The dialog's line, given the payment order id and booked negative when its
    // "capitalAccountId" reads as a non-zero number and its amount is above 0 fen. The kind's
    // earlier lines go either way.
    bool bookAccountLine(const QString &type, PaymentLineCreateRequest line);

    // What is still due (zero or negative) and each kind's button: checked with the amount when
    // the kind's line (the bank card: the sum of its lines) is below zero.
    CheckoutRules::PaymentView view() const;
    // The shop's rounding applied to the amount to pay back: worked out on the positive amount,
    // every result negated as a number, so a refund rounded up books a positive ROUND line.
    CheckoutRules::Rounding applyRounding();
    // The refund lines, rounding counted, add up to the amount to refund to the fen.
    bool settled() const;

private:
    PaymentHeadCreateRequest &m_payment;
    const CheckoutRules &m_rules;
    const PosSetting &m_setting;
};
