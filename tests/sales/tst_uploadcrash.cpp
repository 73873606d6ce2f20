// The till killed in the middle of an upload round loses no order and sends none twice: this
// executable, started again with "--crash-child", runs a round of the upload queue against the
// parent's fake cloud and is killed (SIGKILL) at a chosen point, either while a reply is awaited
// (the cloud has applied the order) or in the middle of the database write that marks an order
// uploaded. The parent then opens pos.db as the next start would, checks it, and uploads the rest.
#include "api/ApiEnvironment.h"
#include "platform/platform.h"
#include "sales/OrderUploadQueue.h"
#include "storage/SqlTable.h"
#include "storage/spyvfs.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

const QString uploadMethod = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QList<qint64> orderIds { 101, 102, 103, 104, 105, 106 };

QString contentOf(qint64 id)
{
    const QJsonObject content { { "orderHeadCreateRequest",
        QJsonObject { { "orderNumber", QString::number(id) }, { "revenueAmount", "9.90" } } } };
    return QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

// Child: one round over the pending orders; with a write number, stops at that write to pos.db.
int crashChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(2);
    Platform::setExeDirectoryOverride(arguments.value(0));
    API_ROUTER_URL = arguments.value(1);
    const int stopAtWrite = arguments.value(2).toInt();
    SpyVfs::stopAtWrite(stopAtWrite, SpyVfs::isPosDbWrite);
    OrderUploadQueue queue;
    queue.loadPending();
    queue.syncNextOrder();
    return QTest::qWaitFor([&queue] { return queue.isIdle(); }, 60000) ? 0 : 1;
}

struct OrderState
{
    int isSync = -1;
    int syncCount = -1;
    QString content;
};

QHash<qint64, OrderState> orderStates()
{
    QHash<qint64, OrderState> states;
    SqlTable orders(QStringLiteral("POS_ORDER"));
    for (const QJsonValue &value : orders.sqlSelect(QString())) {
        const QJsonObject row = value.toObject();
        states.insert(row.value("ID").toString().toLongLong(),
            { row.value("IS_SYNC").toString().toInt(), row.value("SYNC_COUNT").toString().toInt(),
                row.value("ORDER_CONTENT").toString() });
    }
    return states;
}

} // namespace

class TestUploadCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void killedInTheMiddleOfARound_data()
    {
        QTest::addColumn<int>("killAtUpload"); // > 0: killed while that upload's reply is awaited
        QTest::addColumn<int>("stopAtWrite"); // > 0: killed in that write to pos.db
        QTest::newRow("first reply awaited") << 1 << 0;
        QTest::newRow("third reply awaited") << 3 << 0;
        QTest::newRow("first mark written") << 0 << 1;
        QTest::newRow("a later mark written") << 0 << 4;
    }
    void killedInTheMiddleOfARound()
    {
        QFETCH(int, killAtUpload);
        QFETCH(int, stopAtWrite);
        TempAppDir dir;
        {
            SeededCatalogue db;
            QVERIFY2(db.ok(), qPrintable(db.error()));
            for (qint64 id : orderIds) {
                SqlTable orders(QStringLiteral("POS_ORDER"));
                orders.setInt64(QStringLiteral("ID"), id);
                orders.setText(QStringLiteral("ORDER_CONTENT"), contentOf(id));
                orders.setInt(QStringLiteral("IS_SYNC"), 0);
                orders.setInt(QStringLiteral("SYNC_COUNT"), 0);
                QCOMPARE(orders.sqlInsert(), 0);
            }
        }
        FakeCloud cloud;
        QVERIFY(cloud.start());
        if (killAtUpload > 0)
            cloud.delayReply(uploadMethod, 2000);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--crash-child"), dir.appDir(), cloud.routerUrl(),
                QString::number(stopAtWrite) });
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        const bool reached = QTest::qWaitFor(
            [&] {
                said += child.readAllStandardOutput();
                return killAtUpload > 0 ? cloud.requests(uploadMethod).size() >= killAtUpload
                                        : said.startsWith('P');
            },
            60000);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(reached);
        const int uploadsBeforeKill = cloud.requests(uploadMethod).size();
        QVERIFY(uploadsBeforeKill >= 1); // the round was under way

        // What the next start finds: a sound file, every order whole, marked only when the cloud
        // holds it.
        QCOMPARE(SeededCatalogue::integrityCheck(), QStringLiteral("ok"));
        QHash<qint64, OrderState> states = orderStates();
        QCOMPARE(states.size(), orderIds.size());
        int marked = 0;
        for (qint64 id : orderIds) {
            const OrderState state = states.value(id);
            QCOMPARE(state.content, contentOf(id));
            QVERIFY(state.isSync == 0 || state.isSync == 1);
            QCOMPARE(state.syncCount, 0);
            if (state.isSync == 1) {
                ++marked;
                QVERIFY(cloud.syncedOrders().contains(QString::number(id)));
            }
        }
        if (killAtUpload > 0) // the replies before the awaited one were handled
            QCOMPARE(marked, killAtUpload - 1);

        // The next round sends what is pending; the cloud ends with each order exactly once.
        cloud.clearFailures();
        API_ROUTER_URL = cloud.routerUrl();
        OrderUploadQueue queue;
        queue.loadPending();
        queue.syncNextOrder();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle(); }, 60000));
        states = orderStates();
        QCOMPARE(cloud.syncedOrders().size(), orderIds.size());
        for (qint64 id : orderIds) {
            QCOMPARE(states.value(id).isSync, 1);
            QCOMPARE(states.value(id).syncCount, 0);
            QVERIFY(cloud.orderUploadsOf(QString::number(id)) <= 2);
            const QJsonObject sent
                = QJsonDocument::fromJson(cloud.syncedOrders().value(QString::number(id)).toUtf8())
                      .object();
            QCOMPARE(sent, QJsonDocument::fromJson(contentOf(id).toUtf8()).object());
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-child") == 0)
        return crashChild(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return TestSetup::run<QCoreApplication, TestUploadCrash>(argc, argv);
}

#include "tst_uploadcrash.moc"
