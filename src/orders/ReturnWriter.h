// Storing a return: a POS_ORDER row of TYPE "RETURN" waiting for the upload queue (IS_SYNC 0),
// whose content has the shape of a sale's (negated lines, refund payment lines). The whole-order
// return of a stored order, the return of the cart and the takeaway platform's refunds all store
// their return here; each builds the head's own values (amounts, return type, member, summary,
// count) and the lines and refund lines first, and prints or reports afterwards.
//
// The writer refuses a return whose figures do not add up or are out of range (OrderInvariant,
// as for every order stored). It sets what every return shares, from one reading of the till's
// clock: a new record
// id (the row's ID and the head's "referenceId"), "type" "RETURN", the order time and date id, the
// terminal's pos and shop ids, the logged-in cashier, the current shift, "discountRate" 1 and
// "isPaid". It numbers the return with the sales ("yyyyMMdd" and the count of the local day's
// orders) and stores the row in one immediate transaction, so no two orders share a number.
// The sale that is returned is never touched.
//
// Widget-free; GUI thread (it reads the application object).
#pragma once

#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>

struct ReturnOrder
{
    // In: the return's own values. Out: the head as stored (number, time, ids).
    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> lines;
    // The refund lines and their totals (with "addPoint" where the caller set it).
    const PaymentHeadCreateRequest *payment = nullptr;
    // The platform's order a takeaway refund belongs to; neither column is written when empty.
    QString sourceId;
    QString sourceType;
    // A takeaway platform's refund: it gives back what the platform paid over the order as that
    // order booked it (OrderInvariant).
    bool takeaway = false;
    // Out: the row's ID once stored.
    qint64 id = 0;
};

class ReturnWriter
{
public:
    // Checks (OrderInvariant), numbers and stores the return. An empty text when it is stored;
    // otherwise what went wrong (figures that do not add up, SQLite's text, e.g. a lock held past
    // the busy timeout), logged, and nothing is stored.
    static QString store(ReturnOrder &order);
};
