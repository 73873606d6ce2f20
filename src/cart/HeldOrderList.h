// The held orders as the held-order list reads them, without widgets: the orders a cashier held in
// a shift (by ascending number), one order with its content decoded, and taking one out of the
// table. Storage errors come back as their text for the caller to show.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <optional>

class HeldOrderList
{
public:
    struct Entry
    {
        quint64 id = 0;
        QString number; // the order number as stored
    };
    struct Order
    {
        quint64 id = 0;
        qint64 number = 0;
        QVector<OrderLineCreateRequest> lines; // in stored order
        NativeMember member; // an empty record when the order has none
    };

    // The orders held in the shift by the user (the user id), by ascending number; when they cannot
    // be read, none and *error holds the storage error (empty otherwise).
    static QVector<Entry> entries(const QString &shiftType, const QString &userId, QString *error);
    // How many there are; 0 when they cannot be counted.
    static int count(const QString &shiftType, const QString &userId);
    // The held order of that id; none when its row is gone.
    static std::optional<Order> order(quint64 id);
    // Deletes the order's row (a row already gone is no failure); false with the storage error.
    static bool remove(quint64 id, QString *error);
};
