// The link with the aggregator program, against a fake aggregator on 127.0.0.1: the port setting,
// the announcement and its answers (the connected flag, the refusal box), pushed messages framed
// whole, split or joined, with any ending and leading bytes, and answered once each, bytes that
// cannot be framed answered as failed, messages without an answer, orders whose figures do not add
// up or cannot be read and orders their platform overpays, one message at a time while an upload
// waits, an over-long message, a text that never ends, and the sales screen's creation, minute
// reconnect and switch-off.
#include "config/PosConfig.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "core/version.h"
#include "dialogs/OperationMessageDlg.h"
#include "session/POS_App.h"
#include "session/SalesScreenServices.h"
#include "storage/SqlTable.h"
#include "support/checkoutfixtures.h"
#include "support/dialogdriver.h"
#include "support/fakeaggregator.h"
#include "support/fakecloud.h"
#include "support/salesscreenfixture.h"
#include "support/seededcatalogue.h"
#include "support/testsetup.h"
#include "takeaway/POS_FM.h"
#include "takeawayfixtures.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

Q_DECLARE_METATYPE(FakeAggregator::Ending)
Q_DECLARE_METATYPE(FakeAggregator::Writes)

using namespace CheckoutFixtures;
using namespace TakeawayFixtures;

namespace {

const QString UPLOAD = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QByteArray OK_REPLY = "{\"msg\":\"\",\"statusCode\":100}";
const QJsonObject FAILED_REPLY { { "msg", QStringLiteral("POS提交订单失败") },
    { "statusCode", 0 } };

// The POS_FM rows in stored order.
QJsonArray messageRows()
{
    return SqlTable(QStringLiteral("POS_FM"))
        .sqlSelect(QStringLiteral("*"), QString(), QStringLiteral("ORDER BY ROWID"));
}

QStringList column(const QJsonArray &rows, const QString &key)
{
    QStringList values;
    for (const QJsonValue &row : rows)
        values.append(row.toObject().contains(key) ? row.toObject().value(key).toString()
                                                   : QStringLiteral("<null>"));
    return values;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestTakeawayLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<CheckoutEnvironment> env;
    std::unique_ptr<SeededCatalogue> db;
    std::unique_ptr<FakeCloud> cloud;
    std::unique_ptr<FakeAggregator> aggregator;
    std::unique_ptr<RecordingScreen> screen;
    quint16 listenPort = 0;

    std::unique_ptr<POS_FM> connectedBridge()
    {
        auto bridge = std::make_unique<POS_FM>(nullptr, *screen);
        bridge->connectFM(QHostAddress(QHostAddress::LocalHost), 6667);
        return bridge;
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        TestSetup::logToDailyFile();
        OperationMessageDlg::setDisplayTime(50);
        OperationMessageDlg::setFadeTime(50);
    }

    void init()
    {
        env = std::make_unique<CheckoutEnvironment>();
        QVERIFY(env->isValid());
        db = std::make_unique<SeededCatalogue>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        QVERIFY2(addTakeawayGoods(*db), qPrintable(db->error()));
        cloud = std::make_unique<FakeCloud>();
        QVERIFY(cloud->start());
        cloud->useAsRouter();
        aggregator = std::make_unique<FakeAggregator>();
        QVERIFY(aggregator->start());
        screen = std::make_unique<RecordingScreen>();
        useTerminal(takeawayTerminal());
        POS_App::instance()->setPassport(Passport(QJsonObject { { "userId", "501" } }));
        APP_VERSION = QStringLiteral("3.2.1");
        PosSession::current().setNetworkUp(true);
        listenPort = FakeAggregator::freePort();
        Deploy::setValue(QStringLiteral("takeaway/listenPort"), QString::number(listenPort));
        usePosConfig(QJsonObject { { "fmPort", QString::number(aggregator->port()) },
            { "packingFeeItemId", "5009" }, { "isEnableFM", true } });
        TakeawayCommit::setCallTimeoutMs(20000);
    }

    void cleanup()
    {
        DialogDriver::reset();
        screen.reset();
        aggregator.reset();
        cloud.reset();
        db.reset();
        env.reset();
        Deploy::reset();
    }

    void aggregatorPort_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("port");
        QTest::newRow("empty") << "" << 6667;
        QTest::newRow("zero") << "0" << 6667;
        QTest::newRow("not a number") << "abc" << 6667;
        QTest::newRow("too big") << "70000" << 6667;
        QTest::newRow("set") << "7001" << 7001;
    }
    void aggregatorPort()
    {
        QFETCH(QString, setting);
        QFETCH(int, port);
        QCOMPARE(int(POS_FM::aggregatorPort(setting)), port);
    }

    void listenPortSetting()
    {
        Deploy::reset();
        QCOMPARE(POS_FM::listenPort(), quint16(7776));
        Deploy::setValue(QStringLiteral("takeaway/listenPort"), QStringLiteral("7999"));
        QCOMPARE(POS_FM::listenPort(), quint16(7999));
    }

    // The announcement goes as the first message; 100 marks the link connected.
    void announcement()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->waitForReceived(1));
        const QString expected = FmMessages::storeInfo(QDate::currentDate(), QString(),
            QStringLiteral("31"), QStringLiteral("501"), QStringLiteral("3"))
                                     .toJsonText();
        QCOMPARE(aggregator->received(), QStringList { expected });
        QTRY_VERIFY(bridge->isConnected());
        const QJsonArray rows = messageRows();
        QCOMPARE(column(rows, "DATA_TYPE"), (QStringList { "SEND", "RECEIVE" }));
        QCOMPARE(column(rows, "DATA"), (QStringList { expected, QString::fromUtf8(OK_REPLY) }));
        QCOMPARE(column(rows, "FM_ID"), (QStringList { "<null>", "<null>" }));
        QCOMPARE(column(rows, "POS_ID"), (QStringList { "3", "3" }));

        // A message without "statusCode" changes nothing.
        aggregator->sendToTill(R"({"msg":"hello"})");
        QTRY_COMPARE(messageRows().size(), 3);
        QVERIFY(bridge->isConnected());

        // A new announcement clears the flag until it is answered; no answer leaves it clear.
        aggregator->setStoreInfoReply(QJsonObject());
        bridge->connectFM(QHostAddress(QHostAddress::LocalHost), 6667);
        QVERIFY(!bridge->isConnected());
        QVERIFY(aggregator->waitForReceived(2));
        FakeAggregator::settle();
        QVERIFY(!bridge->isConnected());
        QVERIFY(bridge->isListening());
    }

    // A refusal is shown in the real message box; the link stays down and the connection closes.
    void refusal()
    {
        aggregator->setStoreInfoReply(
            QJsonObject { { "statusCode", 0 }, { "msg", QStringLiteral("未授权的门店") } });
        auto box = DialogDriver::answerMessage();
        POS_FM bridge(nullptr);
        bridge.connectFM(QHostAddress(QHostAddress::LocalHost), 6667);
        QTRY_VERIFY(box->answered);
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->title, QStringLiteral("提示"));
        QCOMPARE(box->text, QStringLiteral("连接vu客户端失败, 原因:未授权的门店"));
        QVERIFY(!bridge.isConnected());
        QTRY_COMPARE(bridge.socket()->state(), QAbstractSocket::UnconnectedState);
    }

    // The aggregator is not running: nothing is shown, the flag stays down.
    void aggregatorAbsent()
    {
        usePosConfig(QJsonObject { { "fmPort", QString::number(FakeAggregator::freePort()) } });
        auto bridge = connectedBridge();
        QTRY_COMPARE(bridge->socket()->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(!bridge->isConnected());
        QVERIFY(screen->messages.isEmpty());
        QVERIFY(bridge->isListening());
    }

    // A pushed order is committed and answered once; the log has the answer, then the message.
    void pushedOrder()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        const QJsonObject order = putOrder("FM-1");
        aggregator->push(FakeAggregator::frame(order));
        QVERIFY(aggregator->waitForReplies(1));
        QCOMPARE(aggregator->replyBytes(), OK_REPLY);
        const QJsonArray orders = SeededCatalogue::storedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().toObject().value("IS_SYNC").toString(), QStringLiteral("1"));

        QTRY_COMPARE(messageRows().size(), 4);
        QJsonArray rows = messageRows();
        rows.removeFirst(); // the announcement and its answer
        rows.removeFirst();
        QCOMPARE(column(rows, "DATA_TYPE"), (QStringList { "SEND", "RECEIVE" }));
        QCOMPARE(column(rows, "FM_ID"), (QStringList { "FM-1", "FM-1" }));
        QCOMPARE(column(rows, "DATA"),
            (QStringList { QString::fromUtf8(OK_REPLY), QString::fromUtf8(compact(order)) }));
    }

    // A failed order is answered 0 with the till's text.
    void failedOrderAnswer()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        aggregator->push(FakeAggregator::frame(refundOrder("FM-404")));
        QVERIFY(aggregator->waitForReplies(1));
        QCOMPARE(aggregator->replies().first(),
            (QJsonObject { { "msg", QStringLiteral("POS提交订单失败") }, { "statusCode", 0 } }));
        QCOMPARE(
            screen->notices, QStringList { QStringLiteral("vu退单提交失败! 原因: \n未找到原单") });
    }

    // Messages that get no answer are still logged.
    void unanswered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("logged");
        QTest::newRow("8 bytes and NUL") << QByteArray("12345678", 8) + '\0' << QString();
        QTest::newRow("unknown command")
            << FakeAggregator::frame(QJsonObject { { "fm_cmd", "get_menu" } })
            << R"({"fm_cmd":"get_menu"})";
        QTest::newRow("not JSON") << QByteArray("12345678hello") << "hello";
    }
    void unanswered()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, logged);
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        QTRY_COMPARE(messageRows().size(), 2);
        aggregator->push(bytes);
        QTRY_COMPARE(messageRows().size(), 3);
        const QJsonObject row = messageRows().last().toObject();
        QCOMPARE(row.value("DATA_TYPE").toString(), QStringLiteral("RECEIVE"));
        QCOMPARE(row.value("DATA").toString(), logged);
        QVERIFY(!row.contains("FM_ID"));
        FakeAggregator::settle();
        QVERIFY(aggregator->replyBytes().isEmpty());
        QVERIFY(aggregator->isPusherConnected());
    }

    // Split pushes are put together, joined ones taken apart: one answer per message.
    void splitAndJoined()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        const QByteArray first = FakeAggregator::frame(putOrder("FM-A"));
        aggregator->push(first.left(20));
        FakeAggregator::settle(100);
        aggregator->push(first.mid(20));
        QVERIFY(aggregator->waitForReplies(1));
        aggregator->push(FakeAggregator::frame(putOrder("FM-B"))
            + FakeAggregator::frame(putOrder("FM-C"), QByteArray(8, '\0')));
        QVERIFY(aggregator->waitForReplies(3));
        FakeAggregator::settle();
        QCOMPARE(aggregator->replyBytes(), OK_REPLY + OK_REPLY + OK_REPLY);
        QCOMPARE(column(SeededCatalogue::storedOrders(), "SOURCE_ID"),
            (QStringList { "FM-A", "FM-B", "FM-C" }));
    }

    // Several orders on one connection arrive whatever the sender puts after each message, however
    // it writes them and whatever their leading bytes hold: each answered once and stored once.
    void framingShapes_data()
    {
        QTest::addColumn<QByteArray>("leading");
        QTest::addColumn<FakeAggregator::Ending>("ending");
        QTest::addColumn<FakeAggregator::Writes>("writes");
        const QList<QPair<QByteArray, QByteArray>> leadings {
            { "digits", "00000042" },
            { "binary with NUL and braces", QByteArrayLiteral("\x01\x02{\0}\xff\"7") },
            { "all NUL", QByteArray(8, '\0') },
            { "CR LF and NUL first, brace last", QByteArray("\r\n\0\"}\r\n{", 8) },
        };
        const QList<QPair<QByteArray, FakeAggregator::Ending>> endings {
            { "nothing", FakeAggregator::Ending::Nothing },
            { "NUL", FakeAggregator::Ending::Nul },
            { "CR LF", FakeAggregator::Ending::CrLf },
        };
        const QList<QPair<QByteArray, FakeAggregator::Writes>> writes {
            { "one per write", FakeAggregator::Writes::OnePerWrite },
            { "all in one write", FakeAggregator::Writes::AllInOne },
            { "split over writes", FakeAggregator::Writes::Split },
        };
        for (const auto &[leadingName, leading] : leadings) {
            for (const auto &[endingName, ending] : endings) {
                for (const auto &[writesName, write] : writes)
                    QTest::addRow("%s, ending with %s, %s", leadingName.constData(),
                        endingName.constData(), writesName.constData())
                        << leading << ending << write;
            }
        }
    }
    void framingShapes()
    {
        QFETCH(QByteArray, leading);
        QFETCH(FakeAggregator::Ending, ending);
        QFETCH(FakeAggregator::Writes, writes);
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        const QStringList ids { "FM-1", "FM-2", "FM-3" };
        QList<QByteArray> frames;
        for (const QString &id : ids)
            frames.append(FakeAggregator::frame(putOrder(id), leading, ending));
        aggregator->pushAll(frames, writes);
        QVERIFY(aggregator->waitForReplies(3));
        FakeAggregator::settle();
        QCOMPARE(aggregator->replyBytes(), OK_REPLY + OK_REPLY + OK_REPLY);
        QCOMPARE(column(SeededCatalogue::storedOrders(), "SOURCE_ID"), ids);
        QVERIFY(screen->notices.isEmpty());
    }

    // Bytes that cannot be framed (here a sender that put two NULs after a message) are logged
    // whole and answered as failed; nothing is stored for them and the next message is read.
    void unframeableAnswered()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        QTRY_COMPARE(messageRows().size(), 2);
        const QJsonObject second = putOrder("FM-U2");
        aggregator->push(FakeAggregator::frame(putOrder("FM-U1")) + QByteArray(2, '\0')
            + FakeAggregator::frame(second) + FakeAggregator::frame(putOrder("FM-U3")));
        QVERIFY(aggregator->waitForReplies(3));
        QCOMPARE(aggregator->replies().at(0).value("statusCode").toInt(), 100);
        QCOMPARE(aggregator->replies().at(1), FAILED_REPLY);
        QCOMPARE(aggregator->replies().at(2).value("statusCode").toInt(), 100);
        QCOMPARE(column(SeededCatalogue::storedOrders(), "SOURCE_ID"),
            (QStringList { "FM-U1", "FM-U3" }));

        QTRY_COMPARE(messageRows().size(), 8);
        const QJsonArray rows = messageRows();
        const QJsonObject answer = rows.at(4).toObject();
        const QJsonObject logged = rows.at(5).toObject();
        QCOMPARE(answer.value("DATA_TYPE").toString(), QStringLiteral("SEND"));
        QCOMPARE(QJsonDocument::fromJson(answer.value("DATA").toString().toUtf8()).object(),
            FAILED_REPLY);
        QCOMPARE(logged.value("DATA_TYPE").toString(), QStringLiteral("RECEIVE"));
        QCOMPARE(logged.value("DATA").toString(),
            QStringLiteral("\\x00\\x00\\x01\\x02{\\x00}\\xff\"7")
                + QString::fromUtf8(compact(second)));
        QCOMPARE(column(rows, "FM_ID").mid(4, 2), (QStringList { "FM-U2", "FM-U2" }));
        QVERIFY(env->logBytes().contains("外卖消息无法分帧"));
    }

    // Orders whose figures are out of range, of the wrong sign, not numbers of their kind, or do
    // not add up are not stored or uploaded: the aggregator is answered as failed, the cashier told
    // which figure, the log keeps it. A platform paying more than the order comes to is stored as
    // it pays, however much that is within the bounds.
    void hostileOrders_data()
    {
        const auto product
            = [](const QJsonValue &count, const QJsonValue &price, const char *pid = "HB01") {
                  return QJsonObject { { "pid", pid }, { "consume_num", count },
                      { "original_price", price } };
              };
        QTest::addColumn<QJsonArray>("products");
        QTest::addColumn<QJsonValue>("shopFee");
        QTest::addColumn<QJsonValue>("packageFee");
        QTest::addColumn<QString>("figure"); // empty: stored
        // Stored: the payment lines as "TYPE:amount" and the payment head's otherAmount,
        // takeoutAmount and totalAmount.
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QStringList>("paymentHead");
        const QJsonArray usual { product(2, 1500), product(1, 800, "cl01") }; // 38.00 + 2.00
        const auto stored = [](const char *name, const QJsonArray &products,
                                const QJsonValue &shopFee, const QJsonValue &packageFee,
                                const QStringList &payments, const QStringList &paymentHead) {
            QTest::newRow(name) << products << shopFee << packageFee << QString() << payments
                                << paymentHead;
        };
        const auto refused
            = [](const char *name, const QJsonArray &products, const QJsonValue &shopFee,
                  const QJsonValue &packageFee, const char *figure) {
                  QTest::newRow(name) << products << shopFee << packageFee << QString(figure)
                                      << QStringList() << QStringList();
              };
        stored("sound", usual, 3000, 200, { "TAKEOUT:30.00", "DISCOUNT_BY_AMOUNT:10.00" },
            { "10.00", "30.00", "40.00" });
        stored("platform pays more than the order", usual, 5000, 200, { "TAKEOUT:50.00" },
            { "-10.00", "50.00", "40.00" });
        stored("platform pays 21,474,836.47 on 2.00", QJsonArray(), 2147483647, 200,
            { "TAKEOUT:21474836.47" }, { "-21474834.47", "21474836.47", "2.00" });
        // Beyond a 32-bit number of fen, still within an order's bounds: read as sent.
        stored("platform pays 2147483648 fen", usual, 2147483648.0, 200, { "TAKEOUT:21474836.48" },
            { "-21474796.48", "21474836.48", "40.00" });
        stored("platform pays 4294967796 fen", usual, 4294967796.0, 200, { "TAKEOUT:42949677.96" },
            { "-42949637.96", "42949677.96", "40.00" });
        stored("packing fee 2147483648 fen", usual, 2147488448.0, 2147483648.0,
            { "TAKEOUT:21474884.48" }, { "-10.00", "21474884.48", "21474874.48" });
        refused("quantity 2147483647", { product(2147483647, 1500) }, 3000, 200, "第1行商品数量");
        refused("price 1e300", { product(1, 1e300) }, 3000, 200, "第1行商品售价");
        refused("negative quantity", { product(2, 1500), product(-1, 800, "cl01") }, 2200, 200,
            "第2行商品数量");
        refused("negative price", { product(2, 1500), product(1, -800, "cl01") }, 2400, 200,
            "第2行商品售价");
        refused("all negative", { product(-2, 1500) }, 0, 200, "第1行商品数量");
        refused("negative packing fee", usual, 3000, -200, "第3行商品售价");
        refused("negative platform payment", usual, -100, 200, "平台支付金额");
        refused("quantity 1.5", { product(1.5, 1500) }, 3000, 200, "第1行商品数量");
        refused("quantity as text", { product("2", 1500) }, 3000, 200, "第1行商品数量");
        // Fees and prices the till cannot read are not booked as 0.
        refused("platform payment 1.5 fen", usual, 1.5, 200, "平台支付金额");
        refused("platform payment as text", usual, "500", 200, "平台支付金额");
        refused("platform payment true", usual, true, 200, "平台支付金额");
        refused("platform payment beyond the bounds", usual, 1e12, 200, "平台支付金额");
        refused("packing fee 2.5 fen", usual, 3000, 2.5, "打包费");
        refused("packing fee as text", usual, 3000, "200", "打包费");
        refused("packing fee beyond the bounds", usual, 3000, 10000000000.0, "打包费");
        refused("price as text", { product(2, 1500), product(1, "abc", "cl01") }, 3000, 200,
            "第2行商品售价");
        refused("price as an object", { product(2, QJsonObject { { "fen", 1500 } }) }, 3000, 200,
            "第1行商品售价");
    }
    void hostileOrders()
    {
        QFETCH(QJsonArray, products);
        QFETCH(QJsonValue, shopFee);
        QFETCH(QJsonValue, packageFee);
        QFETCH(QString, figure);
        QFETCH(QStringList, payments);
        QFETCH(QStringList, paymentHead);
        QJsonObject order = putOrder("FM-H", 0, products);
        QJsonObject payId = order.value("pay_id").toObject();
        payId.insert("shop_fee", shopFee);
        payId.insert("package_fee", packageFee);
        order.insert("pay_id", payId);

        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        aggregator->push(FakeAggregator::frame(order));
        QVERIFY(aggregator->waitForReplies(1));
        if (figure.isEmpty()) {
            QCOMPARE(aggregator->replyBytes(), OK_REPLY);
            QVERIFY2(screen->notices.isEmpty(), qPrintable(screen->notices.join('\n')));
            const QJsonArray orders = SeededCatalogue::storedOrders();
            QCOMPARE(orders.size(), 1);
            const QJsonObject row = orders.first().toObject();
            QCOMPARE(row.value("IS_SYNC").toString(), QStringLiteral("1"));
            const QJsonObject content = SeededCatalogue::contentOf(row);
            QCOMPARE(paymentLines(content), payments);
            QCOMPARE(paymentHeadFigures(content), paymentHead);
            QCOMPARE(content.value("orderHeadCreateRequest").toObject().value("totalAmount"),
                QJsonValue(paymentHead.last()));
            QCOMPARE(cloud->orderUploadsOf(row.value("ID").toString()), 1);
            QCOMPARE(cloud->requests(UPLOAD).size(), 1);
            return;
        }
        QCOMPARE(aggregator->replies().first(), FAILED_REPLY);
        QVERIFY(SeededCatalogue::storedOrders().isEmpty());
        QVERIFY(cloud->requests(UPLOAD).isEmpty());
        QCOMPARE(screen->notices.size(), 1);
        QVERIFY2(screen->notices.first().startsWith(TakeawayCommit::ORDER_FAILED
                     + QStringLiteral("订单金额有误, 订单未保存: ") + figure),
            qPrintable(screen->notices.first()));
        const QString log = QString::fromUtf8(env->logBytes());
        QVERIFY2(log.contains(QStringLiteral("未保存")) && log.contains(figure),
            qPrintable(log.right(2000)));
    }

    // The same order pushed while its upload waits for a lost reply: handled after it, found
    // stored, uploaded once; both answered 100.
    void sameOrderWhileWaiting()
    {
        TakeawayCommit::setCallTimeoutMs(1000);
        cloud->delayReply(UPLOAD, 3000, 1);
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        const QByteArray order = FakeAggregator::frame(putOrder("FM-9"));
        connect(cloud.get(), &FakeCloud::requestReceived, this, [&](const QString &method) {
            if (method == UPLOAD)
                aggregator->push(order);
        });
        aggregator->push(order);
        QVERIFY(aggregator->waitForReplies(2, 10000));
        QCOMPARE(aggregator->replyBytes(), OK_REPLY + OK_REPLY);
        QCOMPARE(cloud->requests(UPLOAD).size(), 1);
        const QJsonArray orders = SeededCatalogue::storedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().toObject().value("IS_SYNC").toString(), QStringLiteral("0"));
    }

    // A peer that never ends its message is cut off.
    void overlongMessage()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        aggregator->push(QByteArray("12345678{\"fm_cmd\":\"")
            + QByteArray(int(FmFraming::MAX_PENDING_BYTES) + 10, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(!aggregator->isPusherConnected(), 10000);
        QVERIFY(aggregator->replyBytes().isEmpty());
    }

    // Text that starts no object and holds no NUL is not kept piece by piece: its first piece is
    // logged as an excerpt, the rest is dropped, and past a megabyte the connection is closed with
    // one log line.
    void endlessText()
    {
        auto bridge = connectedBridge();
        QVERIFY(aggregator->connectPusher(listenPort));
        QTRY_COMPARE(messageRows().size(), 2);
        const QByteArray piece(64 * 1024, 'x');
        for (int sent = 0; sent < 40 && aggregator->isPusherConnected(); ++sent) {
            aggregator->push(piece);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!aggregator->isPusherConnected(), 10000);
        FakeAggregator::settle();
        const QJsonArray rows = messageRows();
        QCOMPARE(rows.size(), 3);
        const QString logged = rows.last().toObject().value("DATA").toString();
        QVERIFY(logged.startsWith(QStringLiteral("xxxxxxxx")));
        QVERIFY2(
            logged.size() <= LOG_EXCERPT_CHARS + 40, qPrintable(QString::number(logged.size())));
        QVERIFY(aggregator->replyBytes().isEmpty());
        QCOMPARE(env->logBytes().count("仍未成消息"), 1);
    }

    // The sales screen makes and connects the link when it is switched on, announces the shop
    // again every minute, and stops taking orders when it is switched off.
    void salesScreen()
    {
        SalesScreenFixture fixture(POS_SETTINGS_OBJECT);
        // The fixture's application directory starts from the installation defaults.
        Deploy::setValue(QStringLiteral("takeaway/listenPort"), QString::number(listenPort));
        cloud->useAsRouter();
        POS_Dlg_Main2 *window = fixture.open();
        SalesScreenServices *services = salesScreenServices();
        QVERIFY(services);
        QVERIFY(services->getFM());
        QCOMPARE(services->createFM(), services->getFM());
        QVERIFY(aggregator->waitForReceived(1));
        QTRY_VERIFY(services->getFM()->isConnected());
        QVERIFY(aggregator->connectPusher(listenPort));
        aggregator->push(FakeAggregator::frame(putOrder("FM-S")));
        QVERIFY(aggregator->waitForReplies(1));

        // The minute's duty runs with the network test; wait for the start's test to end.
        QTRY_VERIFY_WITH_TIMEOUT(
            !window->backgroundDuties().isRunning(BackgroundDuties::NetworkTest), 10000);
        const int announced = aggregator->received().size();
        window->backgroundDuties().setTickCount(60);
        window->backgroundDuties().tick();
        QVERIFY(aggregator->waitForReceived(announced + 1));
        QVERIFY(aggregator->received().last().contains("put_store_info"));

        usePosConfig(QJsonObject {
            { "fmPort", QString::number(aggregator->port()) }, { "isEnableFM", false } });
        QTRY_VERIFY_WITH_TIMEOUT(
            !window->backgroundDuties().isRunning(BackgroundDuties::NetworkTest), 10000);
        window->backgroundDuties().setTickCount(120);
        window->backgroundDuties().tick();
        QVERIFY(!services->getFM()->isConnected());
        QTRY_VERIFY(!aggregator->isPusherConnected());
        QVERIFY(!aggregator->connectPusher(listenPort, 500));
    }

    // Switched off, the screen makes no link at all.
    void salesScreenSwitchedOff()
    {
        usePosConfig(QJsonObject { { "fmPort", QString::number(aggregator->port()) } });
        SalesScreenFixture fixture(POS_SETTINGS_OBJECT);
        Deploy::setValue(QStringLiteral("takeaway/listenPort"), QString::number(listenPort));
        fixture.open();
        QVERIFY(!salesScreenServices()->getFM());
        FakeAggregator::settle();
        QCOMPARE(aggregator->acceptedConnections(), 0);
        QVERIFY(!aggregator->connectPusher(listenPort, 500));
    }
};

POS_TEST_APP_MAIN(TestTakeawayLink)
#include "tst_takeawaylink.moc"
