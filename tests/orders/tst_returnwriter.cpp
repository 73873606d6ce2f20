// Storing a return: the RETURN row column by column and its content, the keys every return shares,
// the takeaway columns only when given, the number of the till's local day (also when UTC's day
// differs), a return whose figures do not add up, and a write lock held past the busy timeout.
#include "core/ids.h"
#include "orders/ReturnWriter.h"
#include "orders/ordercontent.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "support/checkoutfixtures.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QtTest>

using namespace CheckoutFixtures;

namespace {

// Builds a time in the process's local zone, which initTestCase sets to Asia/Shanghai; local(12,
// 10, 15) is 2026-12-12 10:15.
QDateTime local(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// Two units at 50 each are returned, so quantity -2 times unit price 50 gives amount -100. That
// matches the head's total in wholeReturn, which the "quantity" and "huge" rows then break.
OrderLineCreateRequest returnedLine()
{
    OrderLineCreateRequest line;
    line.setItemId(QStringLiteral("1001"));
    line.setItemName(QStringLiteral("可乐"));
    line.setQuantity(-2);
    line.setListPrice(50);
    line.setUnitPrice(50);
    line.setAmount(-100);
    return line;
}

} // namespace

class TestReturnWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    // A fixed clock, set to 10:15 on the 12th by init and moved by numbersTheLocalDay, from which
    // the writer takes the order time and day.
    std::unique_ptr<TestClock> clock;
    // Kept by the test because ReturnOrder only holds a raw pointer to it, so it must outlive
    // every order built by wholeReturn. cleanup frees it.
    std::unique_ptr<PaymentHeadCreateRequest> payment;

    // A whole-order return of 100.00 paid back in cash, as its caller builds it.
    ReturnOrder wholeReturn()
    {
        // Total -100 but revenue -80, with cash paid back equal to the revenue, not to the total.
        // The member is set on the head, yet rowAndContent finds it only in the content and never
        // in the row's columns.
        OrderHeadCreateRequest head;
        head.setReturnType(QStringLiteral("ALL"));
        head.setTotalAmount(Money::fromYuan(-100));
        head.setRevenueAmount(Money::fromYuan(-80));
        head.setTotalCount(3);
        head.setMemberId(QStringLiteral("880001"));
        head.setMemberName(QStringLiteral("王五"));
        // Each call replaces the previous payment, invalidating the pointer held by any order
        // built earlier.
        payment = std::make_unique<PaymentHeadCreateRequest>();
        addLines(*payment, { "CASH:CASH:-80" });
        payment->paymentHead.setAddPoint(-12);
        ReturnOrder order;
        order.head = head;
        order.lines = { returnedLine() };
        order.payment = payment.get();
        return order;
    }

    // Inserts an already synced sale straight into POS_ORDER with a chosen creation time, so that
    // day already holds stored orders when the return is numbered. It succeeds when sqlInsert
    // returns 0.
    bool storeOther(qint64 id, const QString &creationTime)
    {
        SqlTable orders(QStringLiteral("POS_ORDER"));
        orders.setInt64(QStringLiteral("ID"), id);
        orders.setText(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
        orders.setText(QStringLiteral("ORDER_CONTENT"), QStringLiteral("{}"));
        orders.setInt(QStringLiteral("IS_SYNC"), 1);
        orders.setText(QStringLiteral("CREATION_TIME"), creationTime);
        return orders.sqlInsert() == 0;
    }

private slots:
    void initTestCase()
    {
        // Fixes the zone at UTC+8 whatever the host uses. tzset makes the C library reread TZ
        // before any local time is built.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile();
    }

    // Each test gets a fresh environment and seeded database. Passport user 501 becomes the
    // cashier and creator, and SWING becomes the head's shiftType. A busy timeout of 0 makes a
    // lock fail at once; only databaseLocked raises it.
    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(local(12, 10, 15));
        POS_App *app = POS_App::instance();
        app->setPassport(Passport(QJsonObject { { "userId", "501" }, { "userName", "李四" } }));
        app->shiftType = QStringLiteral("SWING");
        PosOrderTable::setStoreBusyTimeoutMs(0);
    }

    void cleanup()
    {
        // POS_App outlives the test functions, so the shift type set by init is put back here.
        POS_App::instance()->shiftType = QStringLiteral("NONE");
        payment.reset();
        clock.reset();
        db.reset();
        env.reset();
    }

    void rowAndContent()
    {
        ReturnOrder order = wholeReturn();
        // An empty string means stored; the writer also fills order.id.
        QCOMPARE(ReturnWriter::store(order), QString());

        const QJsonArray rows = SeededCatalogue::storedOrders();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QVERIFY(order.id != 0);
        QCOMPARE(row.value("ID").toString(), QString::number(order.id));
        // The local date followed by a five-digit count; with no order stored that day yet, the
        // count is 00000.
        QCOMPARE(row.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200000"));
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("RETURN"));
        // The row keeps the clock's time as text, while the content's orderTime holds the same
        // instant as milliseconds since the epoch.
        QCOMPARE(row.value("ORDER_TIME").toString(), QStringLiteral("2026-12-12 10:15:00"));
        QCOMPARE(row.value("DATE_ID").toString(), QStringLiteral("20261212"));
        QCOMPARE(row.value("CASHIER_USER_ID").toString(), QStringLiteral("501"));
        QCOMPARE(row.value("TOTAL_AMOUNT").toString().toDouble(), -100.0);
        QCOMPARE(row.value("REVENUE_AMOUNT").toString().toDouble(), -80.0);
        QCOMPARE(row.value("TOTAL_COUNT").toString(), QStringLiteral("3"));
        QCOMPARE(row.value("IS_PAID").toString(), QStringLiteral("1"));
        // A new return is unsynced, unlike storeOther's rows, which are marked synced.
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("SYNC_COUNT").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("CREATED_BY").toString(), QStringLiteral("501"));
        QCOMPARE(row.value("CREATION_TIME").toString(), QStringLiteral("2026-12-12 10:15:00"));
        // Not written for returns.
        for (const char *column :
            { "SALES_PERSON_ID", "MEMBER_ID", "MEMBER_NAME", "SOURCE_ID", "SOURCE_TYPE" })
            QVERIFY2(!row.contains(QLatin1String(column)), column);

        const QJsonObject content = SeededCatalogue::contentOf(row);
        // QJsonObject::keys returns keys sorted, so the expected list is in alphabetical order and
        // must contain exactly these four.
        QCOMPARE(content.keys(),
            QStringList({ "orderHeadCreateRequest", "orderLineCreateRequestList",
                "paymentHeadCreateRequest", "paymentLineCreateRequestList" }));
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("type"), QJsonValue("RETURN"));
        QCOMPARE(head.value("returnType"), QJsonValue("ALL"));
        QCOMPARE(head.value("orderNumber"), QJsonValue("2026121200000"));
        // The content refers back to the row through its id.
        QCOMPARE(head.value("referenceId"), QJsonValue(QString::number(order.id)));
        QCOMPARE(head.value("orderTime"),
            QJsonValue(QString::number(local(12, 10, 15).toMSecsSinceEpoch())));
        QCOMPARE(head.value("dateId"), QJsonValue("20261212"));
        QCOMPARE(head.value("posId"), QJsonValue("3"));
        QCOMPARE(head.value("shopId"), QJsonValue("7"));
        QCOMPARE(head.value("cashierUserId"), QJsonValue("501"));
        QCOMPARE(head.value("shiftType"), QJsonValue("SWING"));
        // Each field has its own number of decimals: three for the discount rate, two for head and
        // payment amounts, and five for the line amount at 326.
        QCOMPARE(head.value("discountRate"), QJsonValue("1.000"));
        QCOMPARE(head.value("isPaid"), QJsonValue(true));
        QCOMPARE(head.value("totalAmount"), QJsonValue("-100.00"));
        QCOMPARE(head.value("revenueAmount"), QJsonValue("-80.00"));
        QCOMPARE(head.value("totalCount"), QJsonValue("3"));
        QCOMPARE(head.value("memberId"), QJsonValue("880001"));
        const QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().toObject().value("quantity"), QJsonValue("-2"));
        QCOMPARE(lines.first().toObject().value("amount"), QJsonValue("-100.00000"));
        const QJsonArray payments = content.value("paymentLineCreateRequestList").toArray();
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.first().toObject().value("amount"), QJsonValue("-80.00"));
        const QJsonObject paymentHead = content.value("paymentHeadCreateRequest").toObject();
        QCOMPARE(paymentHead.value("cashAmount"), QJsonValue("-80.00"));
        QCOMPARE(paymentHead.value("addPoint"), QJsonValue("-12.00"));

        // The caller gets the head as stored, to print it.
        QCOMPARE(order.head.getOrderNumber(), QStringLiteral("2026121200000"));
        QCOMPARE(order.head.getReferenceId(), QString::number(order.id));
        QCOMPARE(order.head.getOrderTime(), QStringLiteral("2026-12-12 10:15:00"));
    }

    void takeawayColumnsOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("sourceType");
        QTest::newRow("neither") << QString() << QString();
        QTest::newRow("both") << "FM-889"
                              << "FM";
        // The id column is written without the type column, so each is decided on its own.
        QTest::newRow("id only") << "FM-889" << QString();
    }
    void takeawayColumnsOnlyWhenGiven()
    {
        QFETCH(QString, sourceId);
        QFETCH(QString, sourceType);
        ReturnOrder order = wholeReturn();
        order.sourceId = sourceId;
        order.sourceType = sourceType;
        QCOMPARE(ReturnWriter::store(order), QString());
        const QJsonObject row = SeededCatalogue::storedOrders().first().toObject();
        // An absent column reads back as an empty string, so the value checks below also hold for
        // the rows that omit it.
        QCOMPARE(row.contains("SOURCE_ID"), !sourceId.isEmpty());
        QCOMPARE(row.contains("SOURCE_TYPE"), !sourceType.isEmpty());
        QCOMPARE(row.value("SOURCE_ID").toString(), sourceId);
        QCOMPARE(row.value("SOURCE_TYPE").toString(), sourceType);
    }

    // Returns and sales share the local day's numbers, at UTC+8 also in the hours when UTC's day
    // is still the day before.
    void numbersTheLocalDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("number");
        // At 07:30 local it is still 23:30 on the 12th in UTC. The number still uses the local
        // 13th, and with two orders stored on that day (ids 3 and 4), the suffix is 00002.
        QTest::newRow("07:30, UTC still the 12th") << local(13, 7, 30) << "2026121300002";
        QTest::newRow("08:30") << local(13, 8, 30) << "2026121300002";
        // At 23:50 on the 12th, orders 1 and 2 fall on that local day, again giving suffix 00002.
        QTest::newRow("23:50 the day before") << local(12, 23, 50) << "2026121200002";
    }
    void numbersTheLocalDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, number);
        // Two prior orders on each local day. Ids 3 and 4 lie on the 13th locally but on the 12th
        // in UTC.
        QVERIFY(storeOther(1, QStringLiteral("2026-12-12 07:00:00")));
        QVERIFY(storeOther(2, QStringLiteral("2026-12-12 23:30:00")));
        QVERIFY(storeOther(3, QStringLiteral("2026-12-13 00:10:00")));
        QVERIFY(storeOther(4, QStringLiteral("2026-12-13 06:00:00")));
        clock->set(now);
        ReturnOrder order = wholeReturn();
        QCOMPARE(ReturnWriter::store(order), QString());
        QCOMPARE(order.head.getOrderNumber(), number);
        QCOMPARE(SeededCatalogue::storedOrders().last().toObject().value("ORDER_NUMBER").toString(),
            number);
    }

    // A return whose figures do not add up or have the sign of a sale is not stored: the writer
    // answers which figure is wrong and logs the order's figures.
    void refusesWhatDoesNotAddUp_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("figure");
        // Cash paid back is -70 against a revenue of -80.
        QTest::newRow("paid back less than due") << "payment"
                                                 << "支付合计金额";
        QTest::newRow("a line sold, not returned") << "quantity"
                                                   << "第1行商品数量";
        QTest::newRow("lines not the total") << "total"
                                             << "订单合计金额";
        // Revenue and payment agree at +80 with each other, but they have a sale's sign.
        QTest::newRow("money taken in, not paid back") << "revenue"
                                                       << "订单应收金额";
        // A line amount of -1e300 must be refused by the line-amount check rather than be summed.
        QTest::newRow("an amount of 1e300") << "huge"
                                            << "第1行商品金额";
    }
    void refusesWhatDoesNotAddUp()
    {
        QFETCH(QString, change);
        QFETCH(QString, figure);
        ReturnOrder order = wholeReturn();
        if (change == "payment") {
            // The payment's lines are cleared before the new one is added, so only the altered
            // cash line remains.
            payment->clear();
            addLines(*payment, { "CASH:CASH:-70" });
        } else if (change == "quantity") {
            order.lines[0].setQuantity(2);
        } else if (change == "total") {
            order.head.setTotalAmount(Money::fromYuan(-90));
        } else if (change == "revenue") {
            order.head.setRevenueAmount(Money::fromYuan(80));
            payment->clear();
            addLines(*payment, { "CASH:CASH:80" });
        } else if (change == "huge") {
            order.lines[0].setAmount(-1e300);
        }
        const QString error = ReturnWriter::store(order);
        // The error starts with the fixed "not saved" prefix, followed by the label of the failed
        // figure.
        QVERIFY2(error.startsWith(QStringLiteral("订单金额有误, 订单未保存: ") + figure),
            qPrintable(error));
        // A refused return gets no id and leaves the table empty.
        QCOMPARE(order.id, qint64(0));
        QVERIFY(SeededCatalogue::storedOrders().isEmpty());
        // The log must name the same figure; on failure the last 1000 bytes of the log are shown.
        QVERIFY2(
            env->logBytes().contains(figure.toUtf8()), env->logBytes().right(1000).constData());
    }

    // A write lock held past the busy timeout: the storage error, nothing stored; after the
    // release the next attempt stores one row.
    void databaseLocked()
    {
        // The writer waits up to 200 ms for the lock before giving up.
        PosOrderTable::setStoreBusyTimeoutMs(200);
        // A second connection to the same database file, with no busy wait of its own.
        SqlConnection other; // another till's connection
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below, so
        // the store must outlast its 200 ms wait.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        ReturnOrder order = wholeReturn();
        const QString error = ReturnWriter::store(order);
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        QCOMPARE(order.id, qint64(0));
        // No order number is assigned when storing fails, so the head is not left half filled.
        QVERIFY(order.head.getOrderNumber().isEmpty());

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 0);
        // The same order object, after the failed attempt, stores one row once the lock is gone.
        QCOMPARE(ReturnWriter::store(order), QString());
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
    }
};

POS_TEST_APP_MAIN(TestReturnWriter)

#include "tst_returnwriter.moc"
