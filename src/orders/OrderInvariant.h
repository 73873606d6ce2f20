// The last check before an order is stored or uploaded: every figure of the order is a finite
// number within what a till sale can hold, the lines add up to the head's totals and the payment
// lines to the payment head and to the amount due, all in whole fen. Whoever stores or uploads an
// order (finishing a sale, a return, a held order taken back, a takeaway order) asks it first and
// stores nothing that it refuses.
//
// Bounds: an amount or price of a line, a head total or a payment is at most 99,999,999.99 yuan
// either way (far above any sale a shop rings up, far below where a double loses whole fen); a
// line's quantity is at most 1,000,000 (pieces, or kilograms on a weighed line).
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
};

// What does not add up.
struct Breach
{
    QString figure; // the figure that is wrong, named as the cashier knows it
    QString detail; // its value, and what it should have been when there is one

    // The cashier's message: the order is not stored, and which figure is wrong.
    QString message() const;
};

// None when the order may be stored.
std::optional<Breach> check(const Order &order);

// The order's figures for the log: the head's totals, every line's quantity, prices and amount,
// the payment head's total and every payment line.
QString figures(const Order &order);

// Checks the order; a breach is logged with the order's figures and returned.
std::optional<Breach> checkAndLog(const Order &order, const QString &orderId);

} // namespace OrderInvariant
