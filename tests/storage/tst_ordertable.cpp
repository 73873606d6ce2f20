// The stored orders' own operations: counting the orders of the till's local day, and numbering
// and storing one order in one transaction, on a UTC+8 till with its clock pinned.
#include "core/clock.h"
#include "core/daybounds.h"
#include "core/ids.h"
#include "storage/PosTables.h"
#include "storage/SQL_Table2.h"
#include "storage/SqlConnection.h"
#include "storage/dbprobe.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "storage/queryplan.h"
#include "storage/salesqueries.h"
#include "storage/writelock.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QtTest>

namespace {

QDateTime shanghai(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(
        QDate(year, month, day), QTime(hour, minute, second), Qt::OffsetFromUTC, 8 * 3600);
}

// "pos.db" with a POS_ORDER of the installed kind and the IDs given.
void createOrders()
{
    SqlConnection setup;
    QVERIFY(openPosDb(setup));
    QVERIFY(setup.exec(QStringLiteral(
        "CREATE TABLE POS_ORDER (ID BIGINT, ORDER_NUMBER BIGINT, CREATION_TIME TEXT, "
        "IS_SYNC INTEGER DEFAULT 0)")));
}

// Why a plan reads more of the order history than the days asked for (a scan of POS_ORDER, or its
// rows sorted apart), empty when it reads only those days' rows through an index, in order.
QString readsTheWholeHistory(const QStringList &plan)
{
    const QString text = plan.join('\n');
    if (plan.isEmpty() || text.contains("error"))
        return "no plan: " + text;
    for (const QString &step : plan) {
        if (step.startsWith("SCAN POS_ORDER") || step.contains("TEMP B-TREE")
            || step.contains("AUTOMATIC"))
            return step + " in\n" + text;
    }
    if (!text.contains("SEARCH POS_ORDER USING INDEX ")
        && !text.contains("SEARCH POS_ORDER USING COVERING INDEX "))
        return "no index in\n" + text;
    return QString();
}

// Stores one order the way finishing does: numbered by the count of its local day.
SqlResult storeOrder(SqlConnection &db, qint64 id, QString *number)
{
    PosOrderTable orders(db);
    const QDateTime now = PosClock::now();
    return orders.insertNumbered(
        now.date(),
        [&](const QString &) {
            orders.setInt64(QStringLiteral("ID"), id);
            orders.setText(QStringLiteral("CREATION_TIME"),
                now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        },
        number);
}

QStringList storedNumbers(SqlConnection &db)
{
    SqlStatement select
        = db.prepare(QStringLiteral("SELECT ORDER_NUMBER FROM POS_ORDER ORDER BY ID"));
    QStringList numbers;
    while (select.next())
        numbers << select.text(0);
    if (!select.result())
        numbers << select.result().text();
    return numbers;
}

} // namespace

class TestOrderTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        QCOMPARE(shanghai(2024, 5, 1, 0, 30).toLocalTime().time(), QTime(0, 30));
        TestSetup::logToDailyFile();
    }

    void localDayBounds()
    {
        const DayBounds bounds = dayBounds(QDate(2024, 2, 29));
        QCOMPARE(bounds.start, QStringLiteral("2024-02-29 00:00:00"));
        QCOMPARE(bounds.end, QStringLiteral("2024-03-01 00:00:00"));
    }

    // Orders through a local day on a UTC+8 till: the count restarts at local midnight, not at
    // 08:00, and no number repeats. A row without CREATION_TIME is not counted.
    void localDayNumbering()
    {
        TempAppDir dir;
        createOrders();
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO POS_ORDER (ID) VALUES (0)")));
        TestClock clock(shanghai(2024, 4, 30, 22, 0));
        const QVector<QPair<QDateTime, QString>> orders {
            { shanghai(2024, 4, 30, 22, 0), "2024043000000" },
            { shanghai(2024, 4, 30, 23, 59, 59), "2024043000001" },
            { shanghai(2024, 5, 1, 0, 0, 0), "2024050100000" },
            { shanghai(2024, 5, 1, 0, 0, 30), "2024050100001" },
            { shanghai(2024, 5, 1, 7, 59, 59), "2024050100002" },
            { shanghai(2024, 5, 1, 8, 0, 0), "2024050100003" },
            { shanghai(2024, 5, 1, 8, 0, 1), "2024050100004" },
            { shanghai(2024, 5, 1, 23, 59, 59), "2024050100005" },
            { shanghai(2024, 5, 2, 0, 0, 1), "2024050200000" },
        };
        QStringList expected { QString() };
        qint64 id = 1;
        for (const auto &order : orders) {
            clock.set(order.first);
            QString number;
            QVERIFY(storeOrder(db, id++, &number));
            QCOMPARE(number, order.second);
            expected << order.second;
        }
        QCOMPARE(storedNumbers(db), expected);
        qint64 count = -1;
        QVERIFY(PosOrderTable(db).countOfDay(QDate(2024, 5, 1), &count));
        QCOMPARE(count, qint64(6));
    }

    // A failed count is no count of zero: no order is numbered "00000" and nothing is stored, and
    // neither is an order whose row the table refuses.
    void failuresStoreNothing()
    {
        TempAppDir dir;
        createOrders();
        TestClock clock(shanghai(2024, 5, 1, 9, 0));
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QString number = QStringLiteral("stale");
        QVERIFY(storeOrder(db, 1, &number));
        QCOMPARE(number, QStringLiteral("2024050100000"));

        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POS_ORDER WHEN "
                                       "NEW.ID = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        SqlResult stored = storeOrder(db, 2, &number);
        QCOMPARE(stored.code(), 19);
        QVERIFY(number.isEmpty());
        QVERIFY(!db.inTransaction());

        // Another till holds the file: the count fails after the busy timeout.
        db.setBusyTimeout(100);
        {
            WriteLockHolder other(dir.appPath("pos.db"), 1000);
            QVERIFY(other.isLocked());
            qint64 count = -1;
            QCOMPARE(PosOrderTable(db).countOfDay(QDate(2024, 5, 1), &count).code(), 5);
            QCOMPARE(count, qint64(0));
            stored = storeOrder(db, 3, &number);
            QCOMPARE(stored.code(), 5);
            QVERIFY(number.isEmpty());
        }
        QCOMPARE(storedNumbers(db), QStringList({ "2024050100000" }));
        QVERIFY(storeOrder(db, 3, &number));
        QCOMPARE(number, QStringLiteral("2024050100001"));
    }

    // Two tills storing at the same moment never give two orders one number: the count and the
    // row are one write transaction.
    void concurrentTillsNeverShareANumber()
    {
        TempAppDir dir;
        createOrders();
        TestClock clock(shanghai(2024, 5, 1, 9, 0));
        SqlConnection first;
        SqlConnection second;
        QVERIFY(openPosDb(first));
        QVERIFY(openPosDb(second));
        QString number;
        QVERIFY(first.exec(QStringLiteral("BEGIN IMMEDIATE")));
        second.setBusyTimeout(100);
        QCOMPARE(storeOrder(second, 2, &number).code(), 5);
        QVERIFY(first.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(storeOrder(first, 1, &number));
        QVERIFY(storeOrder(second, 2, &number));
        QCOMPARE(storedNumbers(first), QStringList({ "2024050100000", "2024050100001" }));
    }

    // The look-ups of finishing, the bill summary, the upload queue and the start-up purge read
    // an index, never the whole order history (whose ORDER_CONTENT is most of the file).
    void orderLookUpsUseTheIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("covering"); // not one order row is read
        const QString all = QStringLiteral("SELECT  *  FROM POS_ORDER  WHERE ");
        QTest::newRow("the day's count")
            << PosOrderTable::COUNT_OF_DAY_SQL << "IDX_POS_ORDER_CREATION_TIME" << true;
        QTest::newRow("the purge's count") << "SELECT COUNT(*)" + SQL_Table2::PURGED_ORDERS
                                           << "IDX_POS_ORDER_CREATION_TIME" << true;
        QTest::newRow("an order awaits upload")
            << PosOrderTable::AWAITING_UPLOAD_SQL << "IDX_POS_ORDER_PENDING" << false;
        QTest::newRow("pending count")
            << "SELECT COUNT(*) AS PENDING  FROM POS_ORDER  WHERE IS_SYNC = 0"
            << "IDX_POS_ORDER_PENDING" << true;
        QTest::newRow("the upload queue's load") << all + "IS_SYNC = 0 and SYNC_COUNT < 3"
                                                 << "IDX_POS_ORDER_PENDING" << false;
        QTest::newRow("the manual upload's load") << all + "IS_SYNC = 0"
                                                  << "IDX_POS_ORDER_PENDING" << false;
        QTest::newRow("one order") << "SELECT ORDER_CONTENT, IS_SYNC  FROM POS_ORDER  WHERE ID = ?"
                                   << "IDX_POS_ORDER_ID" << false;
        QTest::newRow("marked uploaded") << "UPDATE POS_ORDER SET IS_SYNC=? WHERE ID = ?"
                                         << "IDX_POS_ORDER_ID" << false;
        QTest::newRow("a refusal recorded")
            << "UPDATE POS_ORDER SET SYNC_ERROR = ?, SYNC_COUNT = SYNC_COUNT + 1 WHERE ID = ?"
            << "IDX_POS_ORDER_ID" << false;
    }
    void orderLookUpsUseTheIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        QFETCH(bool, covering);
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        SqlConnection db;
        QVERIFY(openPosDb(db));
        const QStringList plan = queryPlan(db, sql);
        const QString text = plan.join('\n');
        QVERIFY2(!plan.isEmpty() && !text.contains("error"), qPrintable(text));
        QVERIFY2(!text.contains("SCAN POS_ORDER") && !text.contains("AUTOMATIC"), qPrintable(text));
        QVERIFY2(text.contains((covering ? "USING COVERING INDEX " : "USING INDEX ") + index),
            qPrintable(text));
    }

    // Every statement that picks orders by ORDER_TIME (the order history, the sales by time with
    // the turnover of the listed orders) reads those days' rows through the order-time index,
    // newest first, however many orders are stored; without the index the same check refuses it.
    void orderTimeQueriesUseTheIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("order history") << PosOrderTable::ORDERS_BETWEEN_SQL;
        QTest::newRow("order history of a sales person")
            << PosOrderTable::ORDERS_OF_SALES_PERSON_BETWEEN_SQL;
        QTest::newRow("order contents") << ORDER_CONTENTS_BETWEEN_SQL;
        QTest::newRow("order list") << ORDER_ROWIDS_BETWEEN_SQL;
        QTest::newRow("order list of a sales person") << ORDER_ROWIDS_OF_SALES_PERSON_BETWEEN_SQL;
    }
    void orderTimeQueriesUseTheIndex()
    {
        QFETCH(QString, sql);
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        SqlConnection db;
        QVERIFY(openPosDb(db));
        const QString reads = readsTheWholeHistory(queryPlan(db, sql));
        QVERIFY2(reads.isEmpty(), qPrintable(reads));
        QVERIFY(queryPlan(db, sql).join('\n').contains("IDX_POS_ORDER_ORDER_TIME"));

        QVERIFY(db.exec(QStringLiteral("DROP INDEX IDX_POS_ORDER_ORDER_TIME")));
        const QString without = readsTheWholeHistory(queryPlan(db, sql));
        QVERIFY2(without.contains("SCAN POS_ORDER"), qPrintable(without));
    }

    // An installed file with many orders gets the indexes at its first start; the rows waiting
    // for upload still come in stored order, whatever their attempts.
    void indexesOfAnInstalledFile()
    {
        TempAppDir dir;
        {
            DbProbe installed(dir.appPath("pos.db"));
            QVERIFY(installed.run(
                "CREATE TABLE POS_ORDER (ID BIGINT, IS_SYNC INTEGER, CREATION_TIME TEXT, "
                "ORDER_TIME TEXT, SYNC_COUNT INT DEFAULT 0);"
                "INSERT INTO POS_ORDER (ID, IS_SYNC, CREATION_TIME, SYNC_COUNT) VALUES "
                "(5, 0, '2024-05-01 09:00:00', 2), (3, 1, '2024-05-01 09:01:00', 0), "
                "(9, 0, '2024-05-01 09:02:00', 0), (1, 0, '2024-05-01 09:03:00', 1), "
                "(7, 0, '2024-05-01 09:04:00', 4);"));
        }
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QStringList expected = orderIndexNames();
        expected.sort();
        QCOMPARE(probe.column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name "
                              "= 'POS_ORDER' ORDER BY name"),
            expected);
        QCOMPARE(probe.column("SELECT ID FROM POS_ORDER WHERE IS_SYNC = 0 and SYNC_COUNT < 3"),
            QStringList({ "5", "9", "1" }));
        QCOMPARE(probe.column("SELECT ID FROM POS_ORDER WHERE IS_SYNC = 0"),
            QStringList({ "5", "9", "1", "7" }));
        // Marking an order uploaded takes it out of the pending ones.
        QVERIFY(probe.run("UPDATE POS_ORDER SET IS_SYNC = 1 WHERE ID = 9"));
        QCOMPARE(
            probe.column("SELECT count(*) FROM POS_ORDER WHERE IS_SYNC = 0"), QStringList({ "3" }));
        qint64 count = -1;
        QVERIFY(PosOrderTable().countOfDay(QDate(2024, 5, 1), &count));
        QCOMPARE(count, qint64(5));
    }
};

POS_TEST_GUILESS_MAIN(TestOrderTable)
#include "tst_ordertable.moc"
