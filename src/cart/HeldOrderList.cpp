/*
 * Reads held orders through PosGuadanTable and turns the returned JSON rows into the header's
 * Entry and Order values, decoding the stored content and member through HeldOrderContent. Each
 * call makes its own table object and reads its result straight after the one query. Failures
 * reach the caller as the table's lastResult text.
 */
#include "cart/HeldOrderList.h"

#include "orders/HeldOrderContent.h"
#include "storage/PosTables.h"

#include <QJsonObject>

namespace {

// A missing column gives an empty string, which the numeric conversions below turn into 0.
QString text(const QJsonObject &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

} // namespace

QVector<HeldOrderList::Entry> HeldOrderList::entries(
    const QString &shiftType, const QString &userId, QString *error)
{
    PosGuadanTable table;
    const QJsonArray rows = table.heldOrders(shiftType, userId);
    *error = table.lastResult() ? QString() : table.lastResult().text();
    QVector<Entry> list;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        list.append({ text(row, "ID").toULongLong(), text(row, "ORDER_NUMBER") });
    }
    return list;
}

int HeldOrderList::count(const QString &shiftType, const QString &userId)
{
    // A negative count from the table becomes 0.
    return qMax(0, PosGuadanTable().countHeld(shiftType, userId));
}

std::optional<HeldOrderList::Order> HeldOrderList::order(quint64 id)
{
    const QJsonArray rows = PosGuadanTable().heldOrder(id);
    // No row and several rows are both treated as a missing order.
    if (rows.size() != 1)
        return std::nullopt;
    const QJsonObject row = rows.first().toObject();
    Order held;
    held.id = id;
    held.number = text(row, "ORDER_NUMBER").toLongLong();
    held.lines = HeldOrderContent::lines(text(row, "GUADAN_CONTENT"));
    held.member = HeldOrderContent::member(text(row, "MEMBER_CONTENT"));
    return held;
}

bool HeldOrderList::remove(quint64 id, QString *error)
{
    PosGuadanTable table;
    // Any non-negative result from removeHeld counts as success, including a row that was already
    // gone.
    if (table.removeHeld(id) >= 0)
        return true;
    *error = table.lastResult().text();
    return false;
}
