/*
 * Writes `count` finished, uploaded sales straight into the order table inside one immediate
 * transaction. Each row gets a compact JSON upload content from saleContent, built from the same
 * id, order number and time as the row. Orders are spread evenly over the days before today,
 * starting at 08:00 each day and spaced across twelve hours. Any failed insert returns at once
 * without committing; only the loop's full success reaches the commit.
 */
#include "support/benchorders.h"

#include "core/clock.h"
#include "core/ids.h"
#include "storage/PosTables.h"
#include "storage/SqlTransaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An upload content as finishing stores it, with the keys a sale of five lines carries.
QString saleContent(qint64 id, const QString &orderNumber, const QString &time)
{
    // Five identical-priced lines with item ids 10001 to 10005; the item number is "69" followed
    // by the id zero-padded to 11 digits, e.g. "6900000010001".
    QJsonArray lines;
    for (int n = 0; n < 5; ++n)
        lines.append(QJsonObject { { "itemId", QString::number(10001 + n) },
            { "itemName", QStringLiteral("商品名称%1号").arg(n) },
            { "itemNumber", QStringLiteral("69%1").arg(10001 + n, 11, 10, QLatin1Char('0')) },
            { "quantity", 1 }, { "listPrice", 6.5 }, { "unitPrice", 6 }, { "amount", 6 },
            { "discountAmount", 0.5 }, { "point", 0 }, { "uom", "个" },
            { "pricingMethod", "QUANTITY" }, { "productId", QString::number(20001 + n) },
            { "categoryId", "7001" }, { "isGift", false }, { "isPromotionObject", false },
            { "remark", "" }, { "salesPersonId", "0" }, { "requirementStandard", "[]" } });
    // dateId takes the first ten characters of the "yyyy-MM-dd hh:mm:ss" time, i.e. the date part.
    const QJsonObject head { { "orderNumber", orderNumber }, { "dateId", time.left(10) },
        { "orderTime", time }, { "type", "STANDARD" }, { "posId", "3" }, { "shopId", "7" },
        { "cashierUserId", "501" }, { "referenceId", QString::number(id) }, { "totalAmount", 32.5 },
        { "revenueAmount", 30 }, { "discountAmount", 2.5 }, { "totalCount", 5 },
        { "memberId", "0" }, { "remark", "" }, { "shiftType", "EARLY" }, { "channel", "POS" },
        { "isPrint", true } };
    const QJsonArray payments { QJsonObject { { "type", "CASH" }, { "paymentMethod", "CASH" },
        { "amount", 30 }, { "capitalAccountId", "9001" }, { "paymentOrderId", QString::number(id) },
        { "oddAmount", 20 }, { "receivedAmount", 50 } } };
    const QJsonObject content { { "orderHeadCreateRequest", head },
        { "orderLineCreateRequestList", lines }, { "paymentLineCreateRequestList", payments },
        { "paymentHeadCreateRequest",
            QJsonObject { { "totalAmount", 30 }, { "oddAmount", 20 }, { "addPoint", 0 } } },
        { "oddAmount", "20.00" }, { "pos_version", "1.0.0" } };
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

} // namespace

bool fillBenchOrders(int count, int days, QString *error)
{
    PosOrderTable orders;
    SqlTransaction transaction(orders.connection());
    // All inserts share this one transaction; if it cannot begin, nothing is written and the
    // reason is returned.
    const SqlResult begun = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!begun) {
        *error = begun.text();
        return false;
    }
    const QDate today = PosClock::now().date();
    // Clamped to at least one day so the division below never divides by zero.
    days = qMax(1, days);
    // Ceiling division: 1000 orders over 30 days give 34 a day, so the last day may hold fewer.
    const int perDay = (count + days - 1) / days;
    // Spreads a day's orders over twelve hours, never less than a second apart: 34 a day gives
    // 1270 seconds, and more than 43200 a day gives 1.
    const int secondsApart = qMax(1, 12 * 3600 / qMax(1, perDay));
    for (int n = 0; n < count; ++n) {
        // Order n falls on day n/perDay counted from `days` days ago: with 30 days and 34 a day, n
        // 0 is today-30, n 34 is today-29, and n 999 is today-1, so no order is dated today.
        const QDate date = today.addDays(-(days - n / perDay));
        // The position within the day sets both the time from 08:00 and the order number's
        // sequence, so numbers restart each day.
        const int ofDay = n % perDay;
        const QString time = QDateTime(date, QTime(8, 0).addSecs(ofDay * secondsApart))
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const qint64 id = n + 1;
        const QString number = orderNumberFor(date, quint64(ofDay));
        orders.setInt64(QStringLiteral("ID"), id);
        // The order number text from orderNumberFor is stored as an integer.
        orders.setInt64(QStringLiteral("ORDER_NUMBER"), number.toLongLong());
        orders.setText(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
        orders.setText(QStringLiteral("ORDER_TIME"), time);
        orders.setText(QStringLiteral("DATE_ID"), date.toString(QStringLiteral("yyyyMMdd")));
        orders.setInt64(QStringLiteral("CASHIER_USER_ID"), 501);
        orders.setDouble(QStringLiteral("TOTAL_AMOUNT"), 32.5);
        orders.setDouble(QStringLiteral("REVENUE_AMOUNT"), 30);
        orders.setDouble(QStringLiteral("TOTAL_COUNT"), 5);
        orders.setInt64(QStringLiteral("IS_PAID"), 1);
        // The content repeats this row's id, number and time, so a reader of ORDER_CONTENT sees
        // the same sale as the columns.
        orders.setText(QStringLiteral("ORDER_CONTENT"), saleContent(id, number, time));
        orders.setInt64(QStringLiteral("IS_SYNC"), 1);
        orders.setInt64(QStringLiteral("CREATED_BY"), 501);
        orders.setText(QStringLiteral("CREATION_TIME"), time);
        // The same table object is reused for every row; each field is set again before each
        // insert, and a non-zero return stops the fill with the table's last error text.
        if (orders.sqlInsert() != 0) {
            *error = orders.lastResult().text();
            return false;
        }
    }
    // *error receives the commit's text whether or not it succeeded; only ok() decides the result.
    const SqlResult committed = transaction.commit();
    *error = committed.text();
    return committed.ok();
}
