// The last check before an order is stored or uploaded: every figure of the order is a finite
// number within what a till sale can hold and has the sign of its kind of order, the lines add up
// to the head's totals and the payment lines to the payment head and to the amount due, all in
// whole fen. Whoever stores an order (finishing a sale, a return of the cart or of a stored order,
// a takeaway order or refund) asks it first and stores nothing that it refuses.
//
// Bounds: an amount or price of a line, a head total or a payment is at most 99,999,999.99 yuan
// either way (far above any sale a shop rings up, far below where a double loses whole fen); a
// line's quantity is at most 1,000,000 (pieces, or kilograms on a weighed line).
//
// Signs: no price is below 0. A sale's quantities, line amounts and head totals are not below 0; a
// return ("type" "RETURN") carries them negated, so they are not above 0. Payment lines may have
// either sign (a payment given back is booked against it), their sum is the amount due.
//
// Sums: the head's "totalAmount" is the sum of the lines. A sale's "revenueAmount" is that sum too
// (its discounts are payment lines); a return's is what is paid back, which leaves out what was
// paid with points, coupons or other accounts, so only the payments have to match it.
//
// A takeaway platform may pay the shop more than its order comes to (a shop that delivers itself
// keeps the delivery fee). Such an order has the platform's payment as its payment line and books
// what it pays over the order as the payment head's negative "otherAmount" (its refund mirrors
// both, so there that figure is positive): for a takeaway order the payment lines plus such an
// "otherAmount" are what the payment head's total and the amount due have to match.
//
// Widget-free, no database; any thread.
#pragma once

#include "core/Money.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <optional>

namespace OrderInvariant {

constexpr qint64 MAX_AMOUNT_FEN = 9999999999LL; // 99,999,999.99 yuan
constexpr double MAX_QUANTITY = 1000000.0;

// An amount (yuan, as records hold it) the till may book: finite and within MAX_AMOUNT_FEN.
bool amountInBounds(double yuan);
// A line quantity: finite and of at most MAX_QUANTITY either way.
bool quantityInBounds(double quantity);

// The order as it is about to be stored.
struct Order
{
    const OrderHeadCreateRequest &head;
    const QVector<OrderLineCreateRequest> &lines;
    const PaymentHeadRecord &paymentHead;
    const QVector<PaymentLineCreateRequest> &paymentLines;
    // An order of a takeaway platform, or its refund: its platform may have paid more than the
    // order comes to.
    bool takeaway = false;
};

// What does not add up.
struct Breach
{
    QString figure; // the figure that is wrong, named as the cashier knows it
    QString detail; // its value, and what it should have been when there is one

    // What is wrong: the order is not stored, and which figure is wrong.
    QString text() const;
    // The cashier's message at checkout: text() and to check out again.
    QString message() const;
};

// None when the order may be stored.
std::optional<Breach> check(const Order &order);

// A figure as the messages and the log show it: a number, or the JSON of whatever else is there
// (cut short).
QString figureText(const QJsonValue &value);

// The order's figures for the log: the head's totals, every line's quantity, prices and amount,
// the payment head's total and every payment line.
QString figures(const Order &order);

// Checks the order; a breach is logged with the order's figures and returned.
std::optional<Breach> checkAndLog(const Order &order, const QString &orderId);

} // namespace OrderInvariant
