// A month of stored sales for the order-history benchmarks: contents as finishing stores them
// (a head, goods lines, one cash payment), written through the till's own order table into the
// prepared "pos.db"; and a history of growing size around the same orders of today, for the
// series that show a look-up of today's orders independent of the orders stored.
#pragma once

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/ordercontent.h"
#include "platform/platform.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbsetup.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace BenchMonthOrders {

// A sale's content as finishing stores it: `lines` goods lines, paid in cash.
inline QJsonObject saleContent(int lines, const QDateTime &time, const QString &number)
{
    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> goods;
    Money total;
    for (int n = 0; n < lines; ++n) {
        OrderLineCreateRequest line;
        line.setItemId(QString::number(10001 + n));
        line.setItemName(QStringLiteral("商品名称%1号").arg(n));
        line.setItemNumber(QStringLiteral("69%1").arg(10001 + n, 11, 10, QLatin1Char('0')));
        line.setItemUom(QStringLiteral("个"));
        line.setProductId(QString::number(20001 + n));
        line.setCategoryId(QStringLiteral("7001"));
        line.setRequirementStandard(QStringLiteral("[\"少冰\"]"));
        line.setQuantity(1);
        line.setListPrice(6.5);
        line.setUnitPrice(6);
        line.setAmount(6);
        total += Money::fromFen(600);
        goods.append(line);
    }
    head.setOrderNumber(number);
    head.setType(QStringLiteral("STANDARD"));
    head.setOrderTime(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    head.setDateId(time.toString(QStringLiteral("yyyyMMdd")));
    head.setPosId(QStringLiteral("3"));
    head.setShopId(QStringLiteral("7"));
    head.setCashierUserId(QStringLiteral("501"));
    head.setShiftType(QStringLiteral("EARLY"));
    head.setTotalAmount(total);
    head.setRevenueAmount(total);
    head.setTotalCount(lines);
    head.setIsPaid(true);
    PaymentHeadCreateRequest payment;
    auto *cash = new PaymentLineCreateRequest;
    cash->setType(QStringLiteral("CASH"));
    cash->setPaymentMethod(QStringLiteral("CASH"));
    cash->setAmount(total);
    cash->setCapitalAccountId(QStringLiteral("9001"));
    payment.addPaymentLine(cash);
    QJsonObject content = buildOrderPayload(head, goods);
    const QJsonObject paid = buildPaymentPayload(payment.paymentHead, payment.getPaymentLinePtrs());
    for (auto it = paid.begin(); it != paid.end(); ++it)
        content.insert(it.key(), it.value());
    content.insert(QStringLiteral("oddAmount"), QStringLiteral("0.00"));
    return content;
}

// `count` sales of ten lines, `perDay` a day from 08:00 on, on the days up to `last` (the last
// of them may have fewer), in time order with the ids from `firstId` on. *oldest receives the
// first day.
inline bool storeDays(
    int count, int perDay, const QDate &last, qint64 firstId, QString *error, QDate *oldest)
{
    PosOrderTable orders;
    SqlTransaction transaction(orders.connection());
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    qint64 id = firstId;
    *oldest = last.addDays(-((count - 1) / perDay));
    for (int stored = 0; result && stored < count; ++stored, ++id) {
        const QDate date = oldest->addDays(stored / perDay);
        const int n = stored % perDay;
        const QDateTime time(date, QTime(8, 0).addSecs(n * 12 * 3600 / perDay));
        const QString stamp = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QString number = orderNumberFor(date, quint64(n));
        orders.setInt64(QStringLiteral("ID"), id);
        orders.setInt64(QStringLiteral("ORDER_NUMBER"), number.toLongLong());
        orders.setText(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
        orders.setText(QStringLiteral("ORDER_TIME"), stamp);
        orders.setText(QStringLiteral("DATE_ID"), date.toString(QStringLiteral("yyyyMMdd")));
        orders.setText(
            QStringLiteral("ORDER_CONTENT"), jsonToString(saleContent(10, time, number)));
        orders.setInt64(QStringLiteral("IS_SYNC"), 1);
        orders.setText(QStringLiteral("CREATION_TIME"), stamp);
        if (orders.sqlInsert() != 0)
            result = orders.lastResult();
    }
    if (result)
        result = transaction.commit();
    if (!result)
        *error = result.text();
    return result.ok();
}

// `perDay` sales of ten lines a day over the `days` days up to `last`.
inline bool fillMonth(int perDay, int days, const QDate &last, QString *error)
{
    QDate oldest;
    return storeDays(perDay * days, perDay, last, 1, error, &oldest);
}

// Makes `dir` the till's application and working directory with its daily log.
inline void useDirectory(const QString &dir)
{
    QDir(dir).mkpath(QStringLiteral("log"));
    qInstallMessageHandler(logMessageHandler);
    Platform::setExeDirectoryOverride(dir);
    QDir::setCurrent(dir);
}

// The month a benchmark measures: the arguments [orders a day, 300] [days, 31], its days up to
// today.
struct Month
{
    int perDay = 300;
    int days = 31;
    QDate first;
    QDate last;
};

// Makes `dir` the till's application and working directory with its daily log, prepares the
// encrypted "pos.db" there and fills it with the month the arguments give. False, with the
// reason in *error, when that fails.
inline bool setUpMonth(int argc, char *argv[], const QString &dir, Month *month, QString *error)
{
    if (argc > 1)
        month->perDay = qMax(1, QString::fromLocal8Bit(argv[1]).toInt());
    if (argc > 2)
        month->days = qMax(1, QString::fromLocal8Bit(argv[2]).toInt());
    useDirectory(dir);
    month->last = PosClock::now().date();
    month->first = month->last.addDays(1 - month->days);
    return preparePosDatabase(error) && fillMonth(month->perDay, month->days, month->last, error);
}

// The same `today` orders of today with more and more orders of the earlier days stored (300 a
// day): what a look-up of today's orders costs as the history grows, which it should not.
class GrowingHistory
{
public:
    // Makes `dir` the till's application directory (see setUpMonth) with today's orders.
    bool start(const QString &dir, int today, QString *error)
    {
        useDirectory(dir);
        m_today = PosClock::now().date();
        m_stored = today;
        if (!preparePosDatabase(error))
            return false;
        // For the figures before the order-time index: the same run without it.
        if (qEnvironmentVariableIsSet("BENCH_WITHOUT_ORDER_TIME_INDEX")) {
            const SqlResult dropped = posDbConnection().exec(
                QStringLiteral("DROP INDEX IF EXISTS IDX_POS_ORDER_ORDER_TIME"));
            if (!dropped) {
                *error = dropped.text();
                return false;
            }
        }
        return storeDays(today, today, m_today, 1, error, &m_oldest);
    }
    // Adds earlier orders until `total` are stored.
    bool growTo(int total, QString *error)
    {
        if (total <= m_stored)
            return true;
        QDate oldest;
        if (!storeDays(total - m_stored, 300, m_oldest.addDays(-1), m_stored + 1, error, &oldest))
            return false;
        m_oldest = oldest;
        m_stored = total;
        return true;
    }
    QDate today() const { return m_today; }
    int stored() const { return m_stored; }

private:
    QDate m_today;
    QDate m_oldest;
    int m_stored = 0;
};

// The stored-order counts of the scaling series, up to `largest`.
inline QVector<int> historySizes(int largest)
{
    QVector<int> sizes;
    for (const int size : { 1000, 10000, 50000, 200000 }) {
        if (size <= largest)
            sizes << size;
    }
    return sizes;
}

// Times `look` (median of 20, `look` returns what it found) on today's 322 orders with 1k, 10k,
// 50k and 200k (up to `largest`) orders stored in a new application directory, and prints the
// series under `title` with the ratio of the last to the first. False (the reason printed) when
// the orders could not be stored.
inline bool printHistorySeries(
    QTextStream &out, const QString &title, int largest, const std::function<int()> &look)
{
    QTemporaryDir dir;
    GrowingHistory history;
    QString error;
    if (!history.start(dir.path(), 322, &error)) {
        out << "cannot fill the database: " << error << '\n';
        return false;
    }
    out << title << ", median of 20, by orders stored"
        << (qEnvironmentVariableIsSet("BENCH_WITHOUT_ORDER_TIME_INDEX")
                   ? " (without the order-time index)"
                   : "")
        << ":\n";
    double first = 0;
    double last = 0;
    for (const int stored : historySizes(largest)) {
        if (!history.growTo(stored, &error)) {
            out << "cannot fill the database: " << error << '\n';
            return false;
        }
        int found = 0;
        const BenchFigures figures = benchFigures(benchTimed(20, [&] { found = look(); }));
        out << QString::asprintf(
            "  %7d stored: %8.3f ms (%d found)\n", stored, figures.median, found);
        out.flush();
        if (first == 0)
            first = figures.median;
        last = figures.median;
    }
    if (first > 0)
        out << QString::asprintf("  largest / smallest: %.2fx\n", last / first);
    closePosDbConnection();
    return true;
}

} // namespace BenchMonthOrders
