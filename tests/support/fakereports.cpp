/*
 * Serves the report and stock methods of a FakeCloud from rows the test stores. The constructor
 * registers four handlers, and each captures the same shared State. So rows set through the
 * setters after construction show up in every later reply, and the handlers keep working even
 * after this object is gone. Order and stock replies are filtered first and then cut to one page
 * by pageOf. The static row builders fill in default texts, and addDemoReports combines them into
 * a consistent demo shop.
 */
#include "support/fakereports.h"

#include "core/clock.h"
#include "support/fakecloud.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QVector>

const QString FakeReports::ORDERS_METHOD = QStringLiteral("api.pos.order.find.report");
const QString FakeReports::UNITS_METHOD
    = QStringLiteral("api.pos.humanresource.operatingUnit.find");
const QString FakeReports::STOREROOMS_METHOD = QStringLiteral("api.pos.inventory.storeroom.search");
const QString FakeReports::STOCK_METHOD
    = QStringLiteral("api.pos.inventory.itemBalanceReport.find");

// Everything the handlers answer from. The setters replace whole arrays rather than merging into
// them.
struct FakeReports::State
{
    QJsonArray orders;
    // When true, the orders reply has no totalCount key at all.
    bool leaveOutTotal = false;
    QJsonArray units;
    QJsonArray storerooms;
    QJsonArray stock;
};

namespace {

// Page `number` (from 1) of `size` rows; every row for size 0, none for a page before the first.
QJsonArray pageOf(const QJsonArray &rows, int size, int number)
{
    if (size == 0)
        return rows;
    QJsonArray page;
    if (size < 0 || number < 1)
        return page;
    // Worked example: 12 rows, size 5, page 3 gives first 10 and stops at min(12, 15), so it
    // returns rows 10 and 11. A page past the end is empty. The product is taken in qint64 so that
    // a large page number cannot overflow int.
    const qint64 first = qint64(number - 1) * size;
    for (qint64 i = first; i < qMin<qint64>(rows.size(), first + size); ++i)
        page.append(rows.at(int(i)));
    return page;
}

// Whether the order row's time ("orderTimeDisplay", "yyyy-MM-dd HH:mm") lies within the request's
// "transactionStartTime" and "transactionEndTime" ("yyyy-MM-dd HH:mm:ss"); a bound that is not
// sent, or a row without a readable time, does not filter.
bool inTimeRange(const QJsonObject &row, const FakeCloud::Request &request)
{
    // Rows carry minutes only, so 09:30 compares as 09:30:00. An end bound of 09:30:00 keeps that
    // row, and one of 09:29:59 drops it.
    const QDateTime time
        = QDateTime::fromString(row.value(QStringLiteral("orderTimeDisplay")).toString(),
            QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!time.isValid())
        return true;
    const auto bound = [&request](const char *key) {
        return QDateTime::fromString(
            request.param(QLatin1String(key)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const QDateTime start = bound("transactionStartTime");
    const QDateTime end = bound("transactionEndTime");
    // An unparseable bound is invalid and so is ignored, the same as a missing one.
    return (!start.isValid() || time >= start) && (!end.isValid() || time <= end);
}

bool matches(const QJsonObject &row, const FakeCloud::Request &request)
{
    const auto text = [&row](const char *key) { return row.value(QLatin1String(key)).toString(); };
    if (request.hasParam(QStringLiteral("storeroomId"))
        && text("storeroomId") != request.param(QStringLiteral("storeroomId")))
        return false;
    if (request.hasParam(QStringLiteral("operatingUnitIds"))) {
        // The ids must be JSON strings, because a number 3001 does not equal the row's text
        // "3001". Text that is not a JSON array parses to an empty array, which rejects every row.
        const QJsonArray ids
            = QJsonDocument::fromJson(request.param(QStringLiteral("operatingUnitIds")).toUtf8())
                  .array();
        if (!ids.contains(QJsonValue(text("operatingUnitId"))))
            return false;
    }
    // An empty itemName or itemNumber matches every row, since any text contains the empty string.
    // Otherwise the match is a case-sensitive substring test.
    if (!text("name").contains(request.param(QStringLiteral("itemName"))))
        return false;
    return text("number").contains(request.param(QStringLiteral("itemNumber")));
}

} // namespace

FakeReports::FakeReports(FakeCloud &cloud)
    : m_state(std::make_shared<State>())
{
    // Handlers capture a copy of the shared pointer rather than this, so they stay usable if the
    // FakeReports is destroyed before the cloud.
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(ORDERS_METHOD, [state](const FakeCloud::Request &request) {
        QJsonArray rows;
        for (const QJsonValue &row : qAsConst(state->orders)) {
            const QJsonValue posId = row.toObject().value(QStringLiteral("posId"));
            // A row without posId belongs to every terminal. A row with posId must equal the
            // request's value exactly.
            if ((posId.isUndefined() || posId.toString() == request.param(QStringLiteral("posId")))
                && inTimeRange(row.toObject(), request))
                rows.append(row);
        }
        // A missing or non-numeric pageSize converts to 0, which returns every filtered row.
        QJsonObject reply { { QStringLiteral("result"),
            pageOf(rows, request.param(QStringLiteral("pageSize")).toInt(),
                request.param(QStringLiteral("pageNumber")).toInt()) } };
        // This counts every filtered row, not just the page: with 12 matches and pageSize 5, the
        // reply holds 5 rows and totalCount 12.
        if (!state->leaveOutTotal)
            reply.insert(QStringLiteral("totalCount"), rows.size());
        return reply;
    });
    cloud.setHandler(UNITS_METHOD, [state](const FakeCloud::Request &) {
        return QJsonObject { { QStringLiteral("result"), state->units } };
    });
    cloud.setHandler(STOREROOMS_METHOD, [state](const FakeCloud::Request &) {
        return QJsonObject { { QStringLiteral("result"), state->storerooms } };
    });
    cloud.setHandler(STOCK_METHOD, [state](const FakeCloud::Request &request) {
        QJsonArray rows;
        for (const QJsonValue &row : qAsConst(state->stock)) {
            if (matches(row.toObject(), request))
                rows.append(row);
        }
        // Unlike the orders reply, the stock reply always carries totalCount.
        return QJsonObject { { QStringLiteral("totalCount"), rows.size() },
            { QStringLiteral("result"),
                pageOf(rows, request.param(QStringLiteral("pageSize")).toInt(),
                    request.param(QStringLiteral("pageNumber")).toInt()) } };
    });
}

// totalPoint is the amount truncated toward zero, so 12.5 gives 12. The order time is fixed here,
// so addDemoReports overwrites it to place each order relative to today.
QJsonObject FakeReports::order(const QString &orderNumber, double totalAmount)
{
    return QJsonObject { { QStringLiteral("orderTimeDisplay"), QStringLiteral("2026-12-12 09:30") },
        { QStringLiteral("shiftType"), QStringLiteral("EARLY") },
        { QStringLiteral("orderNumber"), orderNumber },
        { QStringLiteral("typeName"), QStringLiteral("销售") },
        { QStringLiteral("salesPersonName"), QStringLiteral("演示收银员") },
        { QStringLiteral("memberName"), QString() }, { QStringLiteral("memberNumber"), QString() },
        { QStringLiteral("totalAmount"), totalAmount },
        { QStringLiteral("totalPoint"), int(totalAmount) },
        { QStringLiteral("actualPaymentAmount"), totalAmount },
        { QStringLiteral("summary"), QString() } };
}

QJsonObject FakeReports::unit(const QString &id, const QString &legalEntityId, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id },
        { QStringLiteral("legalEntityId"), legalEntityId }, { QStringLiteral("name"), name } };
}

QJsonObject FakeReports::storeroom(const QString &id, const QString &unitId, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id },
        { QStringLiteral("operatingUnitId"), unitId }, { QStringLiteral("name"), name } };
}

// The storeroom and unit names are built from their ids. addDemoReports replaces them, along with
// the category and unit, with the real ones.
QJsonObject FakeReports::stock(const QString &number, const QString &name, double quantity,
    const QString &storeroomId, const QString &unitId)
{
    return QJsonObject { { QStringLiteral("number"), number }, { QStringLiteral("name"), name },
        { QStringLiteral("categoryName"), QStringLiteral("饮料") },
        { QStringLiteral("uom"), QStringLiteral("瓶") },
        { QStringLiteral("quantityOnhand"), quantity },
        { QStringLiteral("storeroomId"), storeroomId },
        { QStringLiteral("storeroomName"), QStringLiteral("库房") + storeroomId },
        { QStringLiteral("operatingUnitId"), unitId },
        { QStringLiteral("operatingUnitName"), QStringLiteral("经营单元") + unitId },
        { QStringLiteral("inventoryOrgName"), QStringLiteral("演示公司") } };
}

void FakeReports::setOrders(const QJsonArray &rows)
{
    m_state->orders = rows;
}

void FakeReports::setLeaveOutTotal(bool leaveOut)
{
    m_state->leaveOutTotal = leaveOut;
}

void FakeReports::setUnits(const QJsonArray &rows)
{
    m_state->units = rows;
}

void FakeReports::setStorerooms(const QJsonArray &rows)
{
    m_state->storerooms = rows;
}

void FakeReports::setStock(const QJsonArray &rows)
{
    m_state->stock = rows;
}

void FakeReports::addDemoReports()
{
    // The demo catalogue's goods (tools/fakecloud/demo): number, name, category, unit.
    struct Goods
    {
        QString number, name, category, uom;
    };
    const QVector<Goods> goods { { QStringLiteral("6900000000014"), QStringLiteral("矿泉水"),
                                     QStringLiteral("饮料"), QStringLiteral("瓶") },
        { QStringLiteral("6900000000021"), QStringLiteral("绿茶"), QStringLiteral("饮料"),
            QStringLiteral("瓶") },
        { QStringLiteral("6900000000038"), QStringLiteral("薯片"), QStringLiteral("零食"),
            QStringLiteral("袋") } };

    // Twelve orders over the last days, five of them today: the report's first answer, for
    // today, lists some, and a longer range lists more.
    const QDate today = PosClock::now().date();
    QJsonArray orders;
    for (int i = 1; i <= 12; ++i) {
        // Numbers are padded to four digits, DEMO0001 to DEMO0012, and amounts step by 3.5, so
        // order 12 totals 42.
        QJsonObject row = order(QStringLiteral("DEMO%1").arg(i, 4, 10, QLatin1Char('0')), 3.5 * i);
        // Orders 1 to 5 fall today, 6 to 9 yesterday, and 10 to 12 three days ago.
        const int daysAgo = i <= 5 ? 0 : i <= 9 ? 1 : 3;
        // Hours come from i % 10, so order 10 lands at 08:50 and order 12 at 10:24. Today's five
        // orders run from 09:17 to 13:25.
        const QTime time(8 + i % 10, (i * 17) % 60);
        row.insert(QStringLiteral("orderTimeDisplay"),
            QDateTime(today.addDays(-daysAgo), time).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // Every third order is on the SWING shift. The summary cycles through goods.at(1),
        // goods.at(2) and goods.at(0).
        row.insert(QStringLiteral("shiftType"),
            i % 3 == 0 ? QStringLiteral("SWING") : QStringLiteral("EARLY"));
        row.insert(QStringLiteral("summary"), goods.at(i % 3).name);
        // Orders 4, 8 and 12 carry the demo member with card 88000001.
        if (i % 4 == 0) {
            row.insert(QStringLiteral("memberName"), QStringLiteral("王小明"));
            row.insert(QStringLiteral("memberNumber"), QStringLiteral("88000001"));
        }
        orders.append(row);
    }
    setOrders(orders);

    // The third unit belongs to another legal entity and has no storeroom, so it appears only in
    // the unit list.
    const QJsonArray units { unit(QStringLiteral("3001"), QStringLiteral("5001"),
                                 QStringLiteral("演示便利店")),
        unit(QStringLiteral("3002"), QStringLiteral("5001"), QStringLiteral("演示仓储中心")),
        unit(QStringLiteral("3999"), QStringLiteral("5999"), QStringLiteral("其他公司门店")) };
    setUnits(units);
    const QJsonObject shopRoom
        = storeroom(QStringLiteral("4001"), QStringLiteral("3001"), QStringLiteral("门店库房"));
    const QJsonObject centralRoom
        = storeroom(QStringLiteral("4002"), QStringLiteral("3002"), QStringLiteral("中心仓"));
    setStorerooms({ shopRoom, centralRoom });

    // A stock row names its goods, storeroom and operating unit as the lists above do.
    const auto demoStock = [&](const Goods &item, double quantity, const QJsonObject &room) {
        const QString unitId = room.value(QStringLiteral("operatingUnitId")).toString();
        QJsonObject row = stock(
            item.number, item.name, quantity, room.value(QStringLiteral("id")).toString(), unitId);
        // These overwrite the drink-category defaults of stock() with the goods' own category and
        // unit and the room's real name.
        row.insert(QStringLiteral("categoryName"), item.category);
        row.insert(QStringLiteral("uom"), item.uom);
        row.insert(QStringLiteral("storeroomName"), room.value(QStringLiteral("name")));
        // The unit name is looked up in the units list. If no unit matches, the id-based default
        // from stock() stays.
        for (const QJsonValue &unitRow : units) {
            if (unitRow.toObject().value(QStringLiteral("id")).toString() == unitId)
                row.insert(QStringLiteral("operatingUnitName"),
                    unitRow.toObject().value(QStringLiteral("name")));
        }
        return row;
    };
    // Three rows sit in the shop room and one, of the first goods, sits in the central room, so
    // filtering by storeroom or unit splits the rows 3 to 1.
    setStock({ demoStock(goods.at(0), 48, shopRoom), demoStock(goods.at(1), 36, shopRoom),
        demoStock(goods.at(2), 20.5, shopRoom), demoStock(goods.at(0), 600, centralRoom) });
}
