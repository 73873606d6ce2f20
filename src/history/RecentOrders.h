// The recent-orders list without widgets: which date ranges may be searched, the search of the
// till's stored orders (POS_ORDER) by order time and sales person, and the rows the list shows,
// each with its whole stored content, after the shift filter.
//
// Everything a row shows comes from the stored content (ORDER_CONTENT); a row whose content is no
// JSON object shows an empty head. GUI thread (the search uses the thread's connection).
#pragma once

#include "records/LoginRecords.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

namespace RecentOrders {

extern const QString START_AFTER_STOP; // "起始日期不能大于终止日期, 请检查后重试!"
extern const QString SPAN_TOO_LONG; // "日期跨度为一个月, 请检查后重试!"

// Why the range may not be searched (one of the texts above), or empty. A stop date up to one
// calendar month after the start (QDate::addMonths, clamped to the month's last day) is allowed.
QString checkDateRange(const QDate &start, const QDate &stop);

// The stored orders whose order time lies on the days from start to stop, newest first; only
// those of the sales person when its "userId" is a non-zero number. Empty on failure (logged).
QJsonArray findOrders(const QDate &start, const QDate &stop, const Clerk &salesPerson);

// The shift codes and the names the list shows: "EARLY" 早班, "SWING" 中班, "NIGHT" 晚班.
// The code of a shift box text; empty (no filter) for "全部" and any other text.
QString shiftCodeOfName(const QString &name);
// The name of a stored shift code; "无" for "NONE", a missing or any other code.
QString shiftNameOfCode(const QString &code);
// The names of the shift box, in order, "全部" first.
QStringList shiftFilterNames();

struct Row
{
    QJsonObject order; // the whole stored content
    QString orderNumber; // column 0
    QString totalAmount; // column 1, as stored
    int lineCount = 0; // column 2
    qint64 goodsCount = 0; // column 3: "totalCount" as a whole number, 0 when it is none
    QString orderTime; // column 4: local "yyyy-MM-dd hh:mm:ss"
    QString shiftName; // column 5
    QString shiftCode; // as stored ("shiftType")
};

// The rows of the POS_ORDER rows (objects keyed by column name) in the order given, leaving out
// the orders of other shifts when shiftCode is not empty.
QVector<Row> listRows(const QJsonArray &orderRows, const QString &shiftCode);

// One order of the list: its row, made from the order's stored content when the row is first
// asked for. A month's list holds thousands of orders, of which the window shows a screenful;
// reading every content from the file and as JSON costs seconds on a till, finding the orders in
// the order-time index a few milliseconds. An order gone meanwhile shows an empty head.
class ListedOrder
{
public:
    explicit ListedOrder(qint64 rowid);
    const Row &row() const;

private:
    qint64 m_rowid;
    mutable std::unique_ptr<Row> m_row;
};
using ListedOrders = QVector<std::shared_ptr<const ListedOrder>>;

// The orders listRows(findOrders(start, stop, salesPerson), shiftCode) lists, in that order, each
// read only when its row is asked for (or the shift filter needs it). Empty on failure (logged).
ListedOrders searchOrders(
    const QDate &start, const QDate &stop, const Clerk &salesPerson, const QString &shiftCode);
// The same with every row made.
QVector<Row> searchRows(
    const QDate &start, const QDate &stop, const Clerk &salesPerson, const QString &shiftCode);

// The stored contents of the rows, in order: what the day turnover sums up.
QJsonArray listedOrders(const ListedOrders &orders);

} // namespace RecentOrders
