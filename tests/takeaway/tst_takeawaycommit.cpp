// Committing the aggregator's order messages: a new order priced from the local goods, paid by the
// platform and a discount, stored, uploaded and marked; a known order id; missing goods with the
// notice, the server log and the mail; a refused upload; a lost reply left to the upload queue;
// refunds booked once as RETURN orders; a platform paying more than the order, and its refund.
#include "core/ids.h"
#include "core/version.h"
#include "orders/OrderUploadInFlight.h"
#include "orders/ReturnWriter.h"
#include "orders/ordercontent.h"
#include "sales/OrderUploadQueue.h"
#include "session/POS_App.h"
#include "storage/PosTables.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "support/checkoutfixtures.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/testclock.h"
#include "support/testsetup.h"
#include "takeawayfixtures.h"

#include <QJsonDocument>
#include <QtTest>

using namespace CheckoutFixtures;
using namespace TakeawayFixtures;

namespace {

const QString UPLOAD = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString LOG = QStringLiteral("api.pos.log.create");

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QStringList texts(const QJsonArray &array, const QString &key)
{
    QStringList values;
    for (const QJsonValue &value : array)
        values.append(value.toObject().value(key).toString());
    return values;
}

// The businessData of the server logs of that type.
QStringList serverLogs(const FakeCloud &cloud, const QString &type)
{
    QStringList data;
    for (const FakeCloud::Request &request : cloud.requests(LOG)) {
        if (request.param("businessType") == type)
            data.append(request.param("businessData"));
    }
    return data;
}

} // namespace

class TestTakeawayCommit : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    std::unique_ptr<FakeCloud> cloud;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<RecordingScreen> screen;

    std::unique_ptr<TakeawayCommit> commit(const QString &packingItemId = QStringLiteral("5009"))
    {
        return std::make_unique<TakeawayCommit>(
            *screen, TakeawayCommit::preparePackingLine(packingItemId));
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile();
    }

    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        QVERIFY2(addTakeawayGoods(*db), qPrintable(db->error()));
        clock = std::make_unique<TestClock>(QDateTime(QDate(2026, 12, 12), QTime(11, 30)));
        cloud = std::make_unique<FakeCloud>();
        QVERIFY(cloud->start());
        cloud->useAsRouter();
        screen = std::make_unique<RecordingScreen>();
        useTerminal(takeawayTerminal());
        POS_App::instance()->setPassport(Passport(QJsonObject { { "userId", "501" } }));
        APP_VERSION = QStringLiteral("3.2.1");
        PosSession::current().setNetworkUp(true);
        TakeawayCommit::setCallTimeoutMs(20000);
        PosOrderTable::setStoreBusyTimeoutMs(0);
    }

    void cleanup()
    {
        screen.reset();
        cloud.reset();
        clock.reset();
        db.reset();
        env.reset();
    }

    // 2 x 15.00 + 1 x 8.00 of goods and 2.00 packing: 40.00, of which the platform pays shop_fee
    // and the rest is the shop's discount.
    void newOrder_data()
    {
        QTest::addColumn<int>("shopFee");
        QTest::addColumn<QStringList>("payments"); // type:amount:account
        QTest::addColumn<QString>("otherAmount");
        QTest::newRow("platform pays 30.00")
            << 3000 << QStringList { "TAKEOUT:30.00:9101", "DISCOUNT_BY_AMOUNT:10.00:0" }
            << "10.00";
        QTest::newRow("platform pays all")
            << 4000 << QStringList { "TAKEOUT:40.00:9101" } << "0.00";
        // A shop that delivers itself keeps the delivery fee: the platform's payment alone, and
        // what it pays over the order as a negative otherAmount.
        QTest::newRow("platform pays more than the order")
            << 5000 << QStringList { "TAKEOUT:50.00:9101" } << "-10.00";
    }
    void newOrder()
    {
        QFETCH(int, shopFee);
        QFETCH(QStringList, payments);
        QFETCH(QString, otherAmount);
        QVERIFY(commit()->commitOrder(FM_Put_order(putOrder("FM-1", shopFee))));
        QVERIFY(screen->notices.isEmpty());
        QCOMPARE(screen->waitTexts, QStringList { QStringLiteral("vu订单提交中...") });

        const QJsonArray rows = SeededCatalogue::storedOrders();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("SOURCE_ID").toString(), QStringLiteral("FM-1"));
        QCOMPARE(row.value("SOURCE_TYPE").toString(), QStringLiteral("FM"));
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("1"));
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("STANDARD"));
        QCOMPARE(row.value("ORDER_NUMBER").toString(), QStringLiteral("2026121200000"));
        QCOMPARE(row.value("TOTAL_AMOUNT").toString(), QStringLiteral("40.00000"));
        QCOMPARE(row.value("CASHIER_USER_ID").toString(), QStringLiteral("501"));
        QCOMPARE(row.value("SALES_PERSON_ID").toString(), QStringLiteral("501"));

        const QJsonObject content = SeededCatalogue::contentOf(row);
        const QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
        QCOMPARE(texts(lines, "itemName"), (QStringList { "汉堡", "可乐", "打包袋" }));
        QCOMPARE(texts(lines, "itemNumber"), (QStringList { "HB01", "CL01", "PK01" }));
        QCOMPARE(texts(lines, "amount"), (QStringList { "30.00000", "8.00000", "2.00000" }));
        QCOMPARE(texts(lines, "unitPrice"), (QStringList { "15.00000", "8.00000", "2.00000" }));
        QCOMPARE(texts(lines, "listPrice"), (QStringList { "16.00000", "9.00000", "1.00000" }));
        QCOMPARE(texts(lines, "categoryId"), (QStringList { "41", "41", "41" }));
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("totalAmount").toString(), QStringLiteral("40.00"));
        QCOMPARE(head.value("totalCount").toString(), QStringLiteral("3"));
        QCOMPARE(head.value("referenceId").toString(), row.value("ID").toString());
        QCOMPARE(head.value("orderNumber").toString(), QStringLiteral("2026121200000"));
        QCOMPARE(head.value("shopId").toString(), QStringLiteral("7"));

        QStringList paid;
        for (const QJsonValue &line : content.value("paymentLineCreateRequestList").toArray()) {
            const QJsonObject payment = line.toObject();
            paid.append(payment.value("type").toString() + ':' + payment.value("amount").toString()
                + ':' + payment.value("capitalAccountId").toString());
            QCOMPARE(payment.value("paymentOrderId").toString(), row.value("ID").toString());
        }
        QCOMPARE(paid, payments);
        const QJsonObject paymentHead = content.value("paymentHeadCreateRequest").toObject();
        QCOMPARE(paymentHead.value("otherAmount").toString(), otherAmount);
        QCOMPARE(paymentHead.value("takeoutAmount").toString(),
            QString::number(shopFee / 100) + QStringLiteral(".00"));
        QCOMPARE(paymentHead.value("totalAmount").toString(), QStringLiteral("40.00"));
        QCOMPARE(content.value("oddAmount").toString(), QStringLiteral("0.00"));
        QCOMPARE(content.value("pos_version").toString(), QStringLiteral("3.2.1"));

        // Uploaded once, under the row's id, with the stored content.
        QCOMPARE(cloud->orderUploadsOf(row.value("ID").toString()), 1);
        QCOMPARE(objectOf(cloud->syncedOrders().value(row.value("ID").toString())),
            orderContentForUpload(content));
        QVERIFY(!OrderUploadInFlight::isInFlight(row.value("ID").toString()));
    }

    // Without a packing-fee goods item the line still goes, without goods and amount 0; a product
    // without a pid is skipped; a platform without account has an empty capital account.
    void withoutPackingItem()
    {
        QJsonObject order = putOrder("FM-2", 1200,
            QJsonArray { QJsonObject { { "pid", "" }, { "consume_num", 5 } },
                QJsonObject {
                    { "pid", "HB01" }, { "consume_num", 1 }, { "original_price", 1500 } } });
        QJsonObject payId = order.value("pay_id").toObject();
        payId.insert("pay_ebcode", "jdwm"); // a platform without account
        order.insert("pay_id", payId);
        QVERIFY(commit(QStringLiteral("abc"))->commitOrder(FM_Put_order(order)));
        const QJsonObject content
            = SeededCatalogue::contentOf(SeededCatalogue::storedOrders().first().toObject());
        const QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
        QCOMPARE(texts(lines, "itemNumber"), (QStringList { "HB01", "" }));
        QCOMPARE(texts(lines, "amount"), (QStringList { "15.00000", "0.00000" }));
        const QJsonObject platform
            = content.value("paymentLineCreateRequestList").toArray().first().toObject();
        QCOMPARE(platform.value("type").toString(), QStringLiteral("TAKEOUT"));
        QCOMPARE(platform.value("capitalAccountId").toString(), QString());
        QCOMPARE(platform.value("amount").toString(), QStringLiteral("12.00"));
    }

    // An order id stored before is answered as done: no second row, no second upload. An order
    // without an id is new each time.
    void knownAndEmptyIds()
    {
        auto committer = commit();
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder("FM-3"))));
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder("FM-3"))));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
        QCOMPARE(cloud->requests(UPLOAD).size(), 1);

        QVERIFY(committer->commitOrder(FM_Put_order(putOrder(QString()))));
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder(QString()))));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 3);
        QCOMPARE(cloud->requests(UPLOAD).size(), 3);
        QVERIFY(env->logBytes().contains("外卖订单没有平台单号"));
        QCOMPARE(SeededCatalogue::storedOrders().at(2).toObject().value("ORDER_NUMBER").toString(),
            QStringLiteral("2026121200002"));
    }

    // A pid the goods lack (or name twice): the notice, the server log, the mail with the pid
    // escaped, nothing stored or uploaded.
    void missingItem_data()
    {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("mailed");
        QTest::newRow("unknown") << "ZZ99"
                                 << "ZZ99";
        QTest::newRow("apostrophe") << "HB01' OR '1'='1"
                                    << "HB01' OR '1'='1";
        QTest::newRow("markup") << "<b \"x\">&</b>"
                                << "&lt;b &quot;x&quot;&gt;&amp;&lt;/b&gt;";
    }
    void missingItem()
    {
        QFETCH(QString, pid);
        QFETCH(QString, mailed);
        const QJsonObject order = putOrder("FM-4", 3000,
            QJsonArray { QJsonObject { { "pid", "HB01" }, { "consume_num", 1 } },
                QJsonObject { { "pid", pid }, { "consume_num", 1 } } });
        QVERIFY(!commit()->commitOrder(FM_Put_order(order)));
        QCOMPARE(screen->notices,
            QStringList { QStringLiteral("vu订单提交失败! 原因: \n") + pid
                + QStringLiteral("物料不存在,请查看该物料是否对该经营单元开放") });
        QVERIFY(SeededCatalogue::storedOrders().isEmpty());
        QVERIFY(cloud->requests(UPLOAD).isEmpty());
        QTRY_COMPARE(cloud->mails().size(), 1);
        const FakeCloud::Mail mail = cloud->mails().first();
        QCOMPARE(mail.title, QStringLiteral("门店:人民路店,物料不存在"));
        QCOMPARE(mail.shopId, QStringLiteral("31"));
        QVERIFY2(mail.body.contains(QStringLiteral("货号为") + mailed + QStringLiteral("的物料")),
            qPrintable(mail.body));
        QVERIFY(mail.body.contains(QStringLiteral("尊敬的门店管理员:")));
        QVERIFY(mail.body.contains(QStringLiteral("2026-12-12 11:30:00")));
        QTRY_COMPARE(serverLogs(*cloud, "FM_ORDER").size(), 1);
        QCOMPARE(objectOf(serverLogs(*cloud, "FM_ORDER").first()), order);
    }

    // The cloud refuses the order: the row goes again, the notice carries the cloud's text, the
    // server log the params and the message.
    void uploadRefused()
    {
        cloud->failWithErrors(UPLOAD, QStringLiteral("门店已停用"), 1);
        const QJsonObject order = putOrder("FM-5");
        QVERIFY(!commit()->commitOrder(FM_Put_order(order)));
        QCOMPARE(
            screen->notices, QStringList { QStringLiteral("vu订单提交失败! 原因: \n门店已停用") });
        QVERIFY(SeededCatalogue::storedOrders().isEmpty());
        QTRY_COMPARE(serverLogs(*cloud, "FM_ORDER").size(), 1);
        const QString logged = serverLogs(*cloud, "FM_ORDER").first();
        const int gap = logged.indexOf(QStringLiteral("}   {"));
        QVERIFY2(gap > 0, qPrintable(logged));
        QVERIFY(objectOf(logged.left(gap + 1)).contains("referenceId"));
        QCOMPARE(objectOf(logged.mid(gap + 4)), order);
        // The daily log keeps what was sent.
        const QString referenceId = objectOf(logged.left(gap + 1)).value("referenceId").toString();
        QVERIFY(env->logBytes().contains(
            QStringLiteral("外卖订单FM-5(%1)上传被拒绝: 门店已停用").arg(referenceId).toUtf8()));

        // Pushed again, the order is new: stored and uploaded.
        QVERIFY(commit()->commitOrder(FM_Put_order(order)));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
    }

    // No reply within the limit: the row stays for the upload queue, which sends it under the
    // same reference; the cloud holds it once.
    void replyLost()
    {
        TakeawayCommit::setCallTimeoutMs(1000);
        cloud->delayReply(UPLOAD, 3000, 1);
        QVERIFY(commit()->commitOrder(FM_Put_order(putOrder("FM-6"))));
        QVERIFY(screen->notices.isEmpty());
        QJsonObject row = SeededCatalogue::storedOrders().first().toObject();
        const QString id = row.value("ID").toString();
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QVERIFY(!OrderUploadInFlight::isInFlight(id));

        OrderUploadQueue queue;
        queue.uploadAllPending();
        QTRY_COMPARE_WITH_TIMEOUT(
            SeededCatalogue::storedOrders().first().toObject().value("IS_SYNC").toString(),
            QStringLiteral("1"), 10000);
        QCOMPARE(cloud->syncedOrders().size(), 1);
        QCOMPARE(cloud->orderUploadsOf(id), 2);
    }

    // A refund books the mirror RETURN order once, for the upload queue, which uploads it once.
    // What a platform paid over the order is given back as the order booked it.
    void refund_data()
    {
        QTest::addColumn<int>("shopFee");
        QTest::addColumn<QStringList>("payments"); // type:amount
        // The refund's payment head: otherAmount, takeoutAmount, totalAmount.
        QTest::addColumn<QStringList>("paymentHead");
        QTest::newRow("platform pays 30.00")
            << 3000 << QStringList { "TAKEOUT:-30.00", "DISCOUNT_BY_AMOUNT:-10.00" }
            << QStringList { "-10.00", "-30.00", "-40.00" };
        QTest::newRow("platform pays more than the order")
            << 5000 << QStringList { "TAKEOUT:-50.00" }
            << QStringList { "10.00", "-50.00", "-40.00" };
    }
    void refund()
    {
        QFETCH(int, shopFee);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, paymentHead);
        auto committer = commit();
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder("FM-7", shopFee))));
        QVERIFY(committer->commitOrder(FM_Put_order(refundOrder("FM-7"))));
        QVERIFY2(screen->notices.isEmpty(), qPrintable(screen->notices.join('\n')));
        QJsonArray rows = SeededCatalogue::storedOrders();
        QCOMPARE(rows.size(), 2);
        const QJsonObject row = rows.at(1).toObject();
        QCOMPARE(row.value("TYPE").toString(), QStringLiteral("RETURN"));
        QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("0"));
        QCOMPARE(row.value("TOTAL_COUNT").toString(), QStringLiteral("3"));
        QCOMPARE(row.value("TOTAL_AMOUNT").toString(), QStringLiteral("-40.00000"));
        QCOMPARE(row.value("SOURCE_ID").toString(), QStringLiteral("FM-7"));
        QCOMPARE(row.value("SOURCE_TYPE").toString(), QStringLiteral("FM_REFUND"));
        const QJsonObject content = SeededCatalogue::contentOf(row);
        const QJsonArray lines = content.value("orderLineCreateRequestList").toArray();
        QCOMPARE(texts(lines, "quantity"), (QStringList { "-2", "-1", "-1" }));
        QCOMPARE(texts(lines, "amount"), (QStringList { "-30.00000", "-8.00000", "-2.00000" }));
        QCOMPARE(paymentLines(content), payments);
        QCOMPARE(paymentHeadFigures(content), paymentHead);
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("type").toString(), QStringLiteral("RETURN"));
        QCOMPARE(head.value("totalAmount").toString(), QStringLiteral("-40.00"));
        QCOMPARE(head.value("revenueAmount").toString(), QStringLiteral("-40.00"));
        QCOMPARE(head.value("referenceId").toString(), row.value("ID").toString());

        // Pushed again: done, nothing more booked; the stored order is still found.
        QVERIFY(committer->commitOrder(FM_Put_order(refundOrder("FM-7"))));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 2);
        QVERIFY(screen->notices.isEmpty());

        // The upload queue sends the refund once, as it was stored.
        const QString id = row.value("ID").toString();
        OrderUploadQueue queue;
        queue.uploadAllPending();
        QTRY_COMPARE_WITH_TIMEOUT(
            SeededCatalogue::storedOrders().at(1).toObject().value("IS_SYNC").toString(),
            QStringLiteral("1"), 10000);
        queue.uploadAllPending();
        QCOMPARE(cloud->orderUploadsOf(id), 1);
        QCOMPARE(objectOf(cloud->syncedOrders().value(id)), orderContentForUpload(content));
    }

    // Another connection holds the write lock past the busy timeout: nothing is stored or sent,
    // the notice names the storage error and the answer is a failure; once released, the same
    // order and its refund go through.
    void databaseLocked()
    {
        PosOrderTable::setStoreBusyTimeoutMs(200);
        auto committer = commit();
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder("FM-8"))));
        SqlConnection other;
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        QVERIFY(!committer->commitOrder(FM_Put_order(putOrder("FM-10"))));
        QVERIFY(!committer->commitOrder(FM_Put_order(refundOrder("FM-8"))));
        QCOMPARE(screen->notices.size(), 2);
        QVERIFY2(screen->notices.at(0).startsWith(TakeawayCommit::ORDER_FAILED)
                && screen->notices.at(0).contains(QStringLiteral("locked")),
            qPrintable(screen->notices.at(0)));
        QVERIFY2(screen->notices.at(1).startsWith(TakeawayCommit::REFUND_FAILED)
                && screen->notices.at(1).contains(QStringLiteral("locked")),
            qPrintable(screen->notices.at(1)));
        QCOMPARE(cloud->requests(UPLOAD).size(), 1);

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder("FM-10"))));
        QVERIFY(committer->commitOrder(FM_Put_order(refundOrder("FM-8"))));
        QCOMPARE(SeededCatalogue::storedOrders().size(), 3);
    }

    void refundWithoutOrder_data()
    {
        QTest::addColumn<QString>("fmId");
        QTest::newRow("unknown") << "FM-404";
        QTest::newRow("empty") << "";
    }
    void refundWithoutOrder()
    {
        QFETCH(QString, fmId);
        auto committer = commit();
        QVERIFY(committer->commitOrder(FM_Put_order(putOrder(QString()))));
        QVERIFY(!committer->commitOrder(FM_Put_order(refundOrder(fmId))));
        QCOMPARE(
            screen->notices, QStringList { QStringLiteral("vu退单提交失败! 原因: \n未找到原单") });
        QCOMPARE(SeededCatalogue::storedOrders().size(), 1);
    }
};

POS_TEST_APP_MAIN(TestTakeawayCommit)
#include "tst_takeawaycommit.moc"
