// The till killed at any point of finishing a member sale leaves either no order or one whole
// order, never half of one or two: this executable, started again with "--crash-child", finishes
// a sale against the parent's fake cloud and is killed (SIGKILL) while the coupons' or the
// upload's reply is awaited, or at a chosen write to "pos.db" or its journal. The parent then
// opens pos.db as the next start would and checks it; a kept order still waiting for upload is
// sent by the next round of the upload queue, and the cloud ends with it once.
#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"
#include "checkout/SaleFinishing.h"
#include "core/ids.h"
#include "platform/platform.h"
#include "sales/OrderUploadQueue.h"
#include "session/POS_App.h"
#include "storage/SqlTable.h"
#include "storage/spyvfs.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

const QString UPLOAD = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString COUPONS = QStringLiteral("api.pos.promotion.coupons.use");
const quint64 ORDER_ID = 880000000000000123ULL;

// The child's screen: the summary finishes at once, the calls go to the cloud and wait.
class ChildScreen : public SaleFinishing::Screen
{
public:
    void showMessage(const QString &, const QString &text, bool) override
    {
        qWarning("%s", qPrintable(text));
    }
    SaleFinishing::SummaryResult runSummary(const OrderHeadCreateRequest &head,
        const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &,
        const QVector<PaymentLineCreateRequest> &, const NativeMember &) override
    {
        return { true, head, lines, QString() };
    }
    CloudResult callCloud(
        const QString &method, const QJsonObject &params, const QString &, int) override
    {
        POS_Http http(method, params);
        const int code = http.post(true);
        return CloudResult::of(http, code);
    }
    void activateCheckout() override { }
    void activateSalesScreen() override { }
};

int crashChild(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    POS_App app(argc, argv);
    const QStringList arguments = app.arguments().mid(2);
    Platform::setExeDirectoryOverride(arguments.value(0));
    API_ROUTER_URL = arguments.value(1);
    const int stopAtWrite = arguments.value(2).toInt();
    app.setPosDetail(
        PosDetail(QJsonObject { { "pos", QJsonObject { { "id", "3" }, { "shopId", "7" } } } }));
    app.setPassport(Passport(QJsonObject { { "userId", "501" } }));
    SpyVfs::stopAtWrite(
        stopAtWrite, [](const SpyEvent &event) { return event.name.contains("/pos.db"); });

    OrderLineCreateRequest line;
    line.setItemName(QStringLiteral("可乐"));
    line.setQuantity(2);
    line.setListPrice(15);
    line.setAmount(30);
    line.setPromotionObjectType(QStringLiteral("COUPON_ENTITY"));
    line.setPromotionObjectId(QStringLiteral("77"));
    OrderHeadCreateRequest head;
    head.setRevenueAmount(Money::fromFen(3000));
    head.setTotalAmount(Money::fromFen(3000));
    PaymentHeadCreateRequest payment;
    payment.receivableAmount = Money::fromFen(3000);
    auto *cash = new PaymentLineCreateRequest;
    cash->setType(QStringLiteral("CASH"));
    cash->setAmount(Money::fromFen(3000));
    cash->setCapitalAccountId(QStringLiteral("9001"));
    payment.addPaymentLine(cash);

    ChildScreen screen;
    SaleFinishing finishing(ORDER_ID, screen);
    SaleFinishing::Sale sale;
    sale.head = head;
    sale.lines = { line };
    sale.member = NativeMember(
        QJsonObject { { "id", "1001" }, { "name", "张三" }, { "point", 100 }, { "balance", 50 } });
    sale.payment = &payment;
    sale.remaining = Money();
    return finishing.finish(sale) == SaleFinishing::Outcome::Finished ? 0 : 1;
}

QJsonArray storedOrders()
{
    SqlTable orders(QStringLiteral("POS_ORDER"));
    return orders.sqlSelect(QStringLiteral("*"));
}

} // namespace

class TestFinishingCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void killedWhileFinishing_data()
    {
        QTest::addColumn<QString>("awaited"); // killed while this method's reply is awaited
        QTest::addColumn<int>("stopAtWrite"); // > 0: killed at that write to pos.db or journal
        QTest::newRow("coupons reply awaited") << COUPONS << 0;
        QTest::newRow("upload reply awaited") << UPLOAD << 0;
        for (int write = 1; write <= 8; ++write)
            QTest::newRow(qPrintable(QStringLiteral("write %1").arg(write))) << QString() << write;
        QTest::newRow("not killed") << QString() << 0;
    }
    void killedWhileFinishing()
    {
        QFETCH(QString, awaited);
        QFETCH(int, stopAtWrite);
        TempAppDir dir;
        {
            SeededCatalogue db;
            QVERIFY2(db.ok(), qPrintable(db.error()));
        }
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.setHandler(COUPONS, [](const FakeCloud::Request &) -> QJsonValue {
            return QJsonObject { { "result", true } };
        });
        if (!awaited.isEmpty())
            cloud.delayReply(awaited, 5000);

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
                if (!awaited.isEmpty())
                    return !cloud.requests(awaited).isEmpty();
                return said.startsWith('P') || child.state() == QProcess::NotRunning;
            },
            60000);
        const bool ranToEnd = child.state() == QProcess::NotRunning;
        if (!ranToEnd) {
            child.kill();
            QVERIFY(child.waitForFinished(10000));
        }
        QVERIFY(reached);
        if (awaited.isEmpty() && stopAtWrite == 0) {
            QVERIFY(ranToEnd);
            QCOMPARE(child.exitCode(), 0);
        }

        QCOMPARE(SeededCatalogue::integrityCheck(), QStringLiteral("ok"));
        const QJsonArray rows = storedOrders();
        QVERIFY(rows.size() <= 1);
        if (awaited == COUPONS)
            QCOMPARE(rows.size(), 0); // nothing is stored before the coupons are used
        if (awaited == UPLOAD || (awaited.isEmpty() && stopAtWrite == 0))
            QCOMPARE(rows.size(), 1);
        if (rows.isEmpty())
            return;

        // One whole order: its number, content and reference agree.
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row.value("ID").toString(), QString::number(ORDER_ID));
        QCOMPARE(row.value("IS_PAID").toString(), QStringLiteral("1"));
        const QJsonObject content
            = QJsonDocument::fromJson(row.value("ORDER_CONTENT").toString().toUtf8()).object();
        const QJsonObject head = content.value("orderHeadCreateRequest").toObject();
        QCOMPARE(head.value("orderNumber").toString(), row.value("ORDER_NUMBER").toString());
        QCOMPARE(head.value("referenceId").toString(), QString::number(ORDER_ID));
        QCOMPARE(content.value("orderLineCreateRequestList").toArray().size(), 1);
        const bool synced = row.value("IS_SYNC").toString() == QLatin1String("1");
        if (synced)
            QVERIFY(cloud.syncedOrders().contains(QString::number(ORDER_ID)));

        // A kept order goes with the next round; the cloud holds it once.
        cloud.clearFailures();
        API_ROUTER_URL = cloud.routerUrl();
        OrderUploadQueue queue;
        queue.loadPending();
        queue.syncNextOrder();
        QVERIFY(QTest::qWaitFor([&queue] { return queue.isIdle(); }, 60000));
        QCOMPARE(
            storedOrders().first().toObject().value("IS_SYNC").toString(), QStringLiteral("1"));
        QCOMPARE(cloud.syncedOrders().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-child") == 0)
        return crashChild(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return TestSetup::run<QCoreApplication, TestFinishingCrash>(argc, argv);
}

#include "tst_finishingcrash.moc"
