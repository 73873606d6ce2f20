// The order upload queue against the fake cloud: the order of uploads, every kind of reply, lost
// and delayed replies, replies that are no answer, rows another uploader holds, the manual load
// while a row is in flight, and the counter. Each test has its own pos.db and fake cloud.
#include "api/ApiEnvironment.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "orders/OrderUploadInFlight.h"
#include "sales/OrderUploadQueue.h"
#include "session/PosSession.h"
#include "storage/SqlTable.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString uploadMethod = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString logMethod = QStringLiteral("api.pos.log.create");
const QString testMethod = QStringLiteral("api.pos.test");

// An order content with a member, as checkout stores it.
QString memberContent(qint64 id)
{
    const QJsonObject head { { "orderNumber", QString::number(id) }, { "memberId", "7001" },
        { "memberNumber", "88001234" }, { "memberRemainingPoint", "120" },
        { "memberBalance", "35.5" }, { "memberName", "李四" }, { "revenueAmount", "12.00" } };
    const QJsonObject content { { "orderHeadCreateRequest", head },
        { "orderLineCreateRequestList", QJsonArray { QJsonObject { { "itemId", "1001" } } } },
        { "paymentHeadCreateRequest", QJsonObject { { "totalAmount", "12.00" } } },
        { "paymentLineCreateRequestList", QJsonArray() }, { "oddAmount", "0.00" } };
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

bool addOrder(qint64 id, int syncCount = 0, const QString &content = QString(), bool synced = false)
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    orders.setInt64(QStringLiteral("ID"), id);
    orders.setText(QStringLiteral("ORDER_CONTENT"), content.isNull() ? memberContent(id) : content);
    orders.setInt(QStringLiteral("IS_SYNC"), synced ? 1 : 0);
    orders.setInt(QStringLiteral("SYNC_COUNT"), syncCount);
    return orders.sqlInsert() == 0;
}

QJsonObject orderRow(qint64 id)
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    return orders.sqlSelect(QString(), QStringLiteral("ID = ?"), { id }).first().toObject();
}

int isSync(qint64 id)
{
    return orderRow(id).value(QStringLiteral("IS_SYNC")).toString().toInt();
}

int syncCount(qint64 id)
{
    return orderRow(id).value(QStringLiteral("SYNC_COUNT")).toString().toInt();
}

QString syncError(qint64 id)
{
    return orderRow(id).value(QStringLiteral("SYNC_ERROR")).toString();
}

// The referenceIds of the uploads the cloud received, in order.
QStringList uploadedIds(const FakeCloud &cloud)
{
    QStringList ids;
    for (const FakeCloud::Request &request : cloud.requests(uploadMethod))
        ids << request.param(QStringLiteral("referenceId"));
    return ids;
}

} // namespace

class TestUploadQueue : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<SeededCatalogue> m_db;
    std::unique_ptr<FakeCloud> m_cloud;

    FakeCloud &cloud() { return *m_cloud; }

    // Runs syncNextOrder and waits until the round has ended.
    static bool runRound(OrderUploadQueue &queue)
    {
        queue.syncNextOrder();
        return QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000);
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_db = std::make_unique<SeededCatalogue>();
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        PosSession::current().setNetworkUp(true);
    }

    void cleanup()
    {
        m_cloud.reset();
        m_db.reset();
        m_dir.reset();
        Deploy::reset();
        PosSession::current().setNetworkUp(false);
    }

    // Rows are taken from the end of the queue, each after a network test of its own.
    void uploadsFromTheEnd()
    {
        QVERIFY(addOrder(101));
        QVERIFY(addOrder(102));
        QVERIFY(addOrder(103));
        OrderUploadQueue queue;
        QCOMPARE(queue.loadPending(), 3);
        QVERIFY(runRound(queue));

        QCOMPARE(uploadedIds(cloud()), QStringList({ "103", "102", "101" }));
        QCOMPARE(cloud().requests(testMethod).size(), 4); // one per row, one finding the end
        for (qint64 id : { 101, 102, 103 }) {
            QCOMPARE(isSync(id), 1);
            QCOMPARE(syncCount(id), 0);
        }
        QCOMPARE(cloud().syncedOrders().size(), 3);
        QCOMPARE(OrderUploadQueue::countPendingOrders(), 0);
    }

    // The cloud's replies: an id of at least 6 characters that reads as a non-zero number, or the
    // answer that the order is there already, marks the row; anything else is a counted refusal,
    // and a reply without a usable id also sends the order to the cloud log.
    void replies_data()
    {
        QTest::addColumn<QJsonValue>("replyId"); // undefined: the cloud's own new id
        QTest::addColumn<QString>("errorMessage"); // not empty: an errors reply instead
        QTest::addColumn<bool>("uploaded");
        QTest::addColumn<bool>("logged");

        const QJsonValue own(QJsonValue::Undefined);
        QTest::newRow("new id") << own << QString() << true << false;
        QTest::newRow("6 characters") << QJsonValue("123456") << QString() << true << false;
        QTest::newRow("5 characters") << QJsonValue("12345") << QString() << false << true;
        QTest::newRow("a number") << QJsonValue(123456) << QString() << false << true;
        QTest::newRow("zeros") << QJsonValue("000000") << QString() << false << true;
        QTest::newRow("not a number") << QJsonValue("12a456") << QString() << false << true;
        QTest::newRow("no id") << QJsonValue(QJsonValue::Null) << QString() << false << true;
        QTest::newRow("already synced")
            << own << QStringLiteral("数据已经同步完成") << true << false;
        QTest::newRow("refused") << own << QStringLiteral("会员'余额'不足") << false << false;
    }
    void replies()
    {
        QFETCH(QJsonValue, replyId);
        QFETCH(QString, errorMessage);
        QFETCH(bool, uploaded);
        QFETCH(bool, logged);
        QVERIFY(addOrder(201, 1));
        if (replyId.isNull())
            cloud().setOrderReplyId(QJsonValue(QJsonValue::Undefined));
        else if (!replyId.isUndefined())
            cloud().setOrderReplyId(replyId);
        if (!errorMessage.isEmpty())
            cloud().failWithErrors(uploadMethod, errorMessage, 1);

        OrderUploadQueue queue;
        queue.loadPending();
        QVERIFY(runRound(queue));

        QCOMPARE(cloud().requests(uploadMethod).size(), 1);
        QCOMPARE(isSync(201), uploaded ? 1 : 0);
        // Only a refusal counts; the already-synced answer is a success.
        QCOMPARE(syncCount(201), uploaded ? 1 : 2);
        if (!uploaded) {
            // The reply as it came, quotation marks and all.
            const QByteArray reply = syncError(201).toUtf8();
            QVERIFY2(QJsonDocument::fromJson(reply).isObject(), reply.constData());
            if (!errorMessage.isEmpty())
                QVERIFY2(syncError(201).contains(errorMessage), reply.constData());
        }
        QTRY_COMPARE(cloud().requests(logMethod).size(), logged ? 1 : 0);
        if (logged) {
            const QJsonObject logged = QJsonDocument::fromJson(
                cloud().lastRequest(logMethod).param("businessData").toUtf8())
                                           .object();
            QCOMPARE(logged.value("ID").toString(), QStringLiteral("201"));
            QCOMPARE(cloud().lastRequest(logMethod).param("businessType"), QStringLiteral("ORDER"));
        }
        QVERIFY(queue.rows().isEmpty());
    }

    // The order travels without the member's card number, points and balance, which stay in the
    // stored content; content that is not JSON goes as an empty head.
    void uploadedData()
    {
        QVERIFY(addOrder(301));
        QVERIFY(addOrder(302, 0, QStringLiteral("{broken")));
        OrderUploadQueue queue;
        queue.loadPending();
        QVERIFY(runRound(queue));

        const QJsonObject sent
            = QJsonDocument::fromJson(cloud().syncedOrders().value("301").toUtf8()).object();
        const QJsonObject head = sent.value("orderHeadCreateRequest").toObject();
        QVERIFY(!head.isEmpty());
        for (const char *key : { "memberNumber", "memberRemainingPoint", "memberBalance" }) {
            QVERIFY2(!head.contains(key), key);
            QVERIFY2(
                QJsonDocument::fromJson(orderRow(301).value("ORDER_CONTENT").toString().toUtf8())
                    .object()
                    .value("orderHeadCreateRequest")
                    .toObject()
                    .contains(key),
                key);
        }
        QCOMPARE(head.value("memberId").toString(), QStringLiteral("7001"));
        QCOMPARE(sent.value("orderLineCreateRequestList").toArray().size(), 1);
        QCOMPARE(cloud().syncedOrders().value("302"),
            QStringLiteral(R"({"orderHeadCreateRequest":{}})"));
    }

    // A row that failed three times waits for a person: the timer's load leaves it, the manual
    // upload sends it.
    void failedThreeTimes()
    {
        QVERIFY(addOrder(401, 3));
        QVERIFY(addOrder(402, 2));
        OrderUploadQueue queue;
        queue.scheduledUpload();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "402" }));
        QCOMPARE(isSync(401), 0);

        queue.uploadAllPending();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "402", "401" }));
        QCOMPARE(isSync(401), 1);
    }

    // The timer loads only an idle queue and only with the network up; checkout and returns only
    // start when there is something to send.
    void loadsOnlyWhenIdle()
    {
        QVERIFY(addOrder(501));
        OrderUploadQueue queue;
        PosSession::current().setNetworkUp(false);
        queue.scheduledUpload();
        QCOMPARE(cloud().requests().size(), 0);

        PosSession::current().setNetworkUp(true);
        cloud().delayReply(uploadMethod, 400, 1);
        queue.scheduledUpload();
        QTRY_COMPARE(queue.inFlightId(), QStringLiteral("501"));
        QVERIFY(addOrder(502));
        queue.scheduledUpload(); // at work: not loaded again
        queue.uploadPendingWhenIdle();
        QCOMPARE(queue.size(), 1);
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "501" }));

        const int tests = cloud().requests(testMethod).size();
        queue.uploadPendingWhenIdle();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "501", "502" }));
        queue.uploadPendingWhenIdle(); // nothing pending: no round, no test
        QCOMPARE(cloud().requests(testMethod).size(), tests + 2);
    }

    // The cloud takes the order, then the reply is lost (the connection is cut, or the reply comes
    // after the client gave up). Nothing is counted; the next load sends the row again and the
    // cloud's "already synced" answer marks it. The cloud holds the order once.
    void lostReply_data()
    {
        QTest::addColumn<bool>("delayed");
        QTest::newRow("connection cut") << false;
        QTest::newRow("reply too late") << true;
    }
    void lostReply()
    {
        QFETCH(bool, delayed);
        QVERIFY(addOrder(601));
        if (delayed) {
            Deploy::setValue(QStringLiteral("api/timeoutSeconds"), QStringLiteral("0.5"));
            cloud().delayReply(uploadMethod, 3000, 1);
        } else {
            cloud().dropConnection(uploadMethod, 1);
        }
        OrderUploadQueue queue;
        queue.scheduledUpload();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(cloud().requests(uploadMethod).size(), 1);
        QCOMPARE(cloud().syncedOrders().keys(), QStringList({ "601" }));
        QCOMPARE(isSync(601), 0);
        QCOMPARE(syncCount(601), 0);
        QVERIFY(!syncError(601).isEmpty());

        queue.scheduledUpload();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(cloud().orderUploadsOf("601"), 2);
        QCOMPARE(cloud().syncedOrders().size(), 1);
        QCOMPARE(isSync(601), 1);
        QCOMPARE(syncCount(601), 0);
    }

    // A reply that is no answer of the cloud ends the round after one request: the row keeps its
    // count and is sent again at the next load.
    void noAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << 200 << QByteArray("<html><body>维护中</body></html>");
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("bad gateway") << 502 << QByteArray();
        // A gateway's error page may even be JSON: still no answer about the order.
        QTest::newRow("bad gateway, JSON page")
            << 502 << QByteArray(R"({"errors":[{"message":"upstream unavailable"}]})");
    }
    void noAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QVERIFY(addOrder(701, 2));
        QVERIFY(addOrder(702, 0));
        if (status == 200)
            cloud().failWithText(uploadMethod, body);
        else
            cloud().failWithHttpStatus(uploadMethod, status, -1, body);

        OrderUploadQueue queue;
        QSignalSpy counter(&queue, &OrderUploadQueue::counterChanged);
        queue.loadPending();
        QVERIFY(runRound(queue));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "702" }));
        QCOMPARE(cloud().requests(testMethod).size(), 1);
        QCOMPARE(syncCount(702), 0);
        QCOMPARE(isSync(702), 0);
        QVERIFY(!syncError(702).isEmpty());
        if (!body.isEmpty())
            QCOMPARE(syncError(702), QString::fromUtf8(body));
        QCOMPARE(syncError(701), QString());
        QVERIFY(queue.rows().isEmpty());
        QCOMPARE(counter.last().at(0).toBool(), false);
        QCOMPARE(counter.last().at(1).toInt(), 2);

        cloud().clearFailures();
        queue.scheduledUpload();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "702", "702", "701" }));
        QCOMPARE(isSync(701), 1);
        QCOMPARE(isSync(702), 1);
    }

    // A reply of megabytes (a proxy's page, a refusal with a huge message, 50 MB of garbage) ends
    // the round as usual; the row and the log keep only the first few kilobytes of it.
    void hugeReplies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<QString>("stored"); // what SYNC_ERROR ends with
        QTest::newRow("2 MB page") << "page" << 2 << "……(共2097152字符)";
        QTest::newRow("2 MB refusal") << "refusal" << 2 << "字符)";
        QTest::newRow("50 MB garbage") << "page" << 50 << "网络错误:299";
    }
    void hugeReplies()
    {
        QFETCH(QString, kind);
        QFETCH(int, megabytes);
        QFETCH(QString, stored);
        QVERIFY(addOrder(702, 0));
        const QByteArray bytes(megabytes * 1024 * 1024, 'x');
        if (kind == "page")
            cloud().failWithText(uploadMethod, bytes);
        else
            cloud().failWithErrors(uploadMethod, QString::fromLatin1(bytes));
        const int logBefore = m_dir->logBytes().size();

        OrderUploadQueue queue;
        queue.loadPending();
        QVERIFY(runRound(queue));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "702" }));
        QCOMPARE(isSync(702), 0);
        QCOMPARE(syncCount(702), kind == "refusal" ? 1 : 0);
        const QString error = syncError(702);
        QVERIFY2(error.endsWith(stored), qPrintable(error.right(80)));
        QVERIFY(error.size() <= LOG_EXCERPT_CHARS + 40);
        QVERIFY2(m_dir->logBytes().size() - logBefore < 40 * 1024,
            qPrintable(QString::number(m_dir->logBytes().size() - logBefore)));
    }

    // Without the network nothing is sent; the queue is emptied and the counter shows every
    // pending row, those waiting for a person included.
    void networkDown()
    {
        QVERIFY(addOrder(801));
        QVERIFY(addOrder(802, 3));
        QVERIFY(addOrder(803, 0, QString(), true));
        API_ROUTER_URL = FakeCloud::refusedRouterUrl();
        OrderUploadQueue queue;
        QSignalSpy tested(&queue, &OrderUploadQueue::networkTested);
        QSignalSpy counter(&queue, &OrderUploadQueue::counterChanged);
        queue.loadAllPending();
        QCOMPARE(queue.size(), 2);
        queue.syncNextOrder();
        QTRY_COMPARE(tested.size(), 1);
        QVERIFY(!PosSession::current().isNetworkUp());
        QVERIFY(tested.first().at(0).toInt() <= 0);
        QVERIFY(queue.isIdle());
        QCOMPARE(counter.size(), 1);
        QCOMPARE(counter.first().at(0).toBool(), false);
        QCOMPARE(counter.first().at(1).toInt(), 2);
        QCOMPARE(isSync(801), 0);
    }

    // A test reply other than the quoted word success lets nothing go.
    void testReplyMustBeSuccess()
    {
        QVERIFY(addOrder(851));
        cloud().setHandler(testMethod, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", "success" } };
        });
        OrderUploadQueue queue;
        queue.loadPending();
        queue.syncNextOrder();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QVERIFY(PosSession::current().isNetworkUp()); // the cloud answered
        QVERIFY(queue.isIdle());
        QCOMPARE(cloud().requests(uploadMethod).size(), 0);
    }

    // The manual load while a row is in flight, and a second start while the first round waits for
    // its network test, send nothing twice.
    void manualUploadWhileInFlight()
    {
        for (qint64 id : { 901, 902, 903 })
            QVERIFY(addOrder(id));
        cloud().delayReply(uploadMethod, 300);
        OrderUploadQueue queue;
        queue.loadPending();
        connect(&cloud(), &FakeCloud::requestReceived, &queue, [&queue](const QString &method) {
            if (method == uploadMethod)
                queue.uploadAllPending(); // the cashier presses "同步订单" meanwhile
        });
        QVERIFY(addOrder(904));
        // And once more while the first network test is under way.
        QTimer::singleShot(0, &queue, [&queue] { queue.uploadAllPending(); });
        QVERIFY(runRound(queue));

        QStringList sent = uploadedIds(cloud());
        QCOMPARE(sent.size(), 4);
        sent.sort();
        QCOMPARE(sent, QStringList({ "901", "902", "903", "904" }));
        QCOMPARE(uploadedIds(cloud()).first(), QStringLiteral("903"));
        for (qint64 id : { 901, 902, 903, 904 })
            QCOMPARE(isSync(id), 1);
    }

    void mergeKeepsOneOfEach()
    {
        QVERIFY(addOrder(1001));
        QVERIFY(addOrder(1002));
        OrderUploadQueue queue;
        QCOMPARE(queue.loadPending(), 2);
        QVERIFY(addOrder(1003, 4));
        QCOMPARE(queue.loadAllPending(), 1);
        QCOMPARE(queue.loadAllPending(), 0);
        QStringList ids;
        for (const QJsonValue &row : queue.rows())
            ids << row.toObject().value("ID").toString();
        // Newcomers wait behind the rows already queued (which go from the end).
        QCOMPARE(ids, QStringList({ "1003", "1001", "1002" }));
        QVERIFY(queue.removeRow("1001"));
        QVERIFY(!queue.removeRow("1001"));
        QCOMPARE(queue.size(), 2);
    }

    // A row another part of the till is uploading is left to it; the queue holds its own row in the
    // registry while it is in flight.
    void claimedRowsAreNotSent()
    {
        for (qint64 id : { 1101, 1102, 1103 })
            QVERIFY(addOrder(id));
        QVERIFY(OrderUploadInFlight::claim("1102"));
        cloud().delayReply(uploadMethod, 200, 1);
        OrderUploadQueue queue;
        queue.loadPending();
        queue.syncNextOrder();
        QTRY_COMPARE(queue.inFlightId(), QStringLiteral("1103"));
        QVERIFY(OrderUploadInFlight::isInFlight("1103"));
        QVERIFY(!OrderUploadInFlight::claim("1103"));
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QVERIFY(!OrderUploadInFlight::isInFlight("1103"));
        QCOMPARE(uploadedIds(cloud()), QStringList({ "1103", "1101" }));
        QCOMPARE(isSync(1102), 0);

        OrderUploadInFlight::release("1102");
        queue.scheduledUpload();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(isSync(1102), 1);
    }

    // The cloud log carries the row the reply belongs to, even when the queue was reloaded while
    // it was in flight and its last row is another one.
    void cloudLogNamesTheRepliedRow()
    {
        QVERIFY(addOrder(1201));
        QVERIFY(addOrder(1202));
        cloud().setOrderReplyId(QJsonValue("1"));
        cloud().delayReply(uploadMethod, 300, 1);
        OrderUploadQueue queue;
        queue.loadPending();
        queue.syncNextOrder();
        QTRY_COMPARE(queue.inFlightId(), QStringLiteral("1202"));
        // The network drops meanwhile: the counter empties the queue; then a new order is stored
        // and the cashier uploads by hand.
        PosSession::current().setNetworkUp(false);
        queue.countUnsyncOrders();
        PosSession::current().setNetworkUp(true);
        QVERIFY(addOrder(1203));
        queue.uploadAllPending();
        QCOMPARE(queue.rows().last().toObject().value("ID").toString(), QStringLiteral("1203"));
        QTRY_VERIFY(cloud().requests(logMethod).size() >= 1);
        const QJsonObject logged = QJsonDocument::fromJson(
            cloud().requests(logMethod).first().param("businessData").toUtf8())
                                       .object();
        QCOMPARE(logged.value("ID").toString(), QStringLiteral("1202"));
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
    }

    // The counter animates while rows are queued and the network is up, and shows the pending
    // count when the round is over.
    void counter()
    {
        QVERIFY(addOrder(1301));
        QVERIFY(addOrder(1302, 5));
        OrderUploadQueue queue;
        QSignalSpy counter(&queue, &OrderUploadQueue::counterChanged);
        queue.loadPending();
        queue.syncNextOrder();
        QTRY_VERIFY(!counter.isEmpty()); // once the network test has ended
        QCOMPARE(counter.first().at(0).toBool(), true);
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle() && !queue.isTesting(); }, 20000));
        QCOMPARE(counter.last().at(0).toBool(), false);
        QCOMPARE(counter.last().at(1).toInt(), 1);
    }

    // A new queue (a new window) gives up the row in flight and releases it: it stays pending.
    void goingQueueReleasesItsRow()
    {
        QVERIFY(addOrder(1401));
        cloud().delayReply(uploadMethod, 5000, 1);
        {
            OrderUploadQueue queue;
            queue.loadPending();
            queue.syncNextOrder();
            QTRY_VERIFY(OrderUploadInFlight::isInFlight("1401"));
        }
        QVERIFY(!OrderUploadInFlight::isInFlight("1401"));
        QCOMPARE(isSync(1401), 0);
    }
};

POS_TEST_GUILESS_MAIN(TestUploadQueue)

#include "tst_uploadqueue.moc"
