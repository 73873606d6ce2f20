/*
 * Backs the recent-orders list. checkDateRange vets a range. findOrders plus listRows parse every
 * stored content at once. searchOrders instead fetches only rowids and wraps each one in a
 * ListedOrder, which reads and parses its content on the first call to row(). readRow turns one
 * stored content into a Row. The shift table maps stored codes to the names the list shows and
 * filters by.
 */
#include "history/RecentOrders.h"

#include "core/daybounds.h"
#include "core/ids.h"
#include "core/logging.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/salesqueries.h"

#include <QDateTime>
#include <QJsonDocument>

namespace RecentOrders {

const QString START_AFTER_STOP = QStringLiteral("起始日期不能大于终止日期, 请检查后重试!");
const QString SPAN_TOO_LONG = QStringLiteral("日期跨度为一个月, 请检查后重试!");

namespace {

struct Shift
{
    const char *code;
    const char *name;
};
// The table's order is the filter box's order after "全部".
const Shift SHIFTS[] = { { "EARLY", "早班" }, { "SWING", "中班" }, { "NIGHT", "晚班" } };

} // namespace

QString checkDateRange(const QDate &start, const QDate &stop)
{
    if (start > stop)
        return START_AFTER_STOP;
    // For example, a start on the 15th allows a stop up to the 15th of the next month, and a start
    // on the 31st before a 30-day month allows a stop up to the 30th.
    if (stop > start.addMonths(1))
        return SPAN_TOO_LONG;
    return QString();
}

QJsonArray findOrders(const QDate &start, const QDate &stop, const Clerk &salesPerson)
{
    return PosOrderTable().ordersBetween(dayBounds(start, stop), idValue(salesPerson.getUserId()));
}

QString shiftCodeOfName(const QString &name)
{
    for (const Shift &shift : SHIFTS) {
        if (name == QString::fromUtf8(shift.name))
            return QString::fromLatin1(shift.code);
    }
    return QString();
}

QString shiftNameOfCode(const QString &code)
{
    for (const Shift &shift : SHIFTS) {
        if (code == QLatin1String(shift.code))
            return QString::fromUtf8(shift.name);
    }
    return QStringLiteral("无");
}

QStringList shiftFilterNames()
{
    QStringList names { QStringLiteral("全部") };
    for (const Shift &shift : SHIFTS)
        names.append(QString::fromUtf8(shift.name));
    return names;
}

namespace {

// The row of one stored content.
void readRow(const QByteArray &content, Row *row)
{
    // Content that is not a JSON object parses to an empty object, so every text below reads empty
    // and every count reads 0.
    const QJsonObject order = QJsonDocument::fromJson(content).object();
    const QJsonObject head = JsonField::object(order, QStringLiteral("orderHeadCreateRequest"));
    const QString shift = JsonField::text(head, QStringLiteral("shiftType"));
    row->shiftCode = shift;
    row->order = order;
    row->orderNumber = JsonField::text(head, QStringLiteral("orderNumber"));
    row->totalAmount = JsonField::text(head, QStringLiteral("totalAmount"));
    row->lineCount = JsonField::array(order, QStringLiteral("orderLineCreateRequestList")).size();
    bool whole = false;
    // For example, "3" gives 3, while "2.5" or an empty text fails the whole-number parse and
    // gives 0.
    const qint64 goods = JsonField::text(head, QStringLiteral("totalCount")).toLongLong(&whole, 10);
    row->goodsCount = whole ? goods : 0;
    const qint64 ms = JsonField::text(head, QStringLiteral("orderTime")).toLongLong();
    row->orderTime
        = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    row->shiftName = shiftNameOfCode(shift);
}

bool ofShift(const Row &row, const QString &shiftCode)
{
    return shiftCode.isEmpty() || row.shiftCode == shiftCode;
}

} // namespace

QVector<Row> listRows(const QJsonArray &orderRows, const QString &shiftCode)
{
    QVector<Row> rows;
    rows.reserve(orderRows.size());
    for (const QJsonValue &orderRow : orderRows) {
        // ORDER_CONTENT arrives as a string and is encoded to UTF-8 for the JSON parser.
        const QString content
            = orderRow.toObject().value(QStringLiteral("ORDER_CONTENT")).toString();
        Row row;
        readRow(content.toUtf8(), &row);
        if (ofShift(row, shiftCode))
            rows.append(row);
    }
    return rows;
}

ListedOrder::ListedOrder(qint64 rowid)
    : m_rowid(rowid)
{ }

const Row &ListedOrder::row() const
{
    // The first call reads and caches the row. A row built from empty content after a failed read
    // is cached as well, so the read is not retried.
    if (!m_row) {
        QByteArray content;
        const SqlResult read = readOrderContent(posDbConnection(), m_rowid, &content);
        if (!read)
            POS_LOG(QStringLiteral("读取订单失败: ") + read.text());
        m_row = std::make_unique<Row>();
        readRow(content, m_row.get());
    }
    return *m_row;
}

ListedOrders searchOrders(
    const QDate &start, const QDate &stop, const Clerk &salesPerson, const QString &shiftCode)
{
    QVector<qint64> rowids;
    const SqlResult read = readOrderRowids(
        posDbConnection(), dayBounds(start, stop), idValue(salesPerson.getUserId()), &rowids);
    ListedOrders orders;
    if (!read) {
        POS_LOG(QStringLiteral("查询订单失败: ") + read.text());
        return orders;
    }
    orders.reserve(rowids.size());
    for (const qint64 rowid : qAsConst(rowids)) {
        auto order = std::make_shared<const ListedOrder>(rowid);
        // Without a shift to keep, no content needs reading yet.
        if (shiftCode.isEmpty() || ofShift(order->row(), shiftCode))
            orders.append(std::move(order));
    }
    return orders;
}

QVector<Row> searchRows(
    const QDate &start, const QDate &stop, const Clerk &salesPerson, const QString &shiftCode)
{
    QVector<Row> rows;
    for (const std::shared_ptr<const ListedOrder> &order :
        searchOrders(start, stop, salesPerson, shiftCode))
        rows.append(order->row());
    return rows;
}

QJsonArray listedOrders(const ListedOrders &listed)
{
    QJsonArray orders;
    for (const std::shared_ptr<const ListedOrder> &order : listed)
        orders.append(order->row().order);
    return orders;
}

} // namespace RecentOrders
