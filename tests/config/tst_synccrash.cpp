// The till killed in the middle of a goods synchronisation loses nothing it had committed and
// stores no good twice: this executable, started again with "--crash-child", runs the
// synchronisation window against the parent's fake cloud and is killed (SIGKILL) either while the
// pages come (a batch of pages open) or in the middle of a database write. The parent then checks
// the file as the next start finds it, and runs the synchronisation again, which resumes after the
// last committed page and ends with every good stored once.
#include "api/APITest.h"
#include "api/ApiEnvironment.h"
#include "config/GoodsDownload.h"
#include "config/POS_Dlg_Sync.h"
#include "goodssynctestsupport.h"
#include "platform/platform.h"
#include "storage/spyvfs.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/seededcatalogue.h"
#include "support/testsetup.h"

#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

const int GOODS = 3000; // 15 pages
const int BATCH_PAGES = 3;

void answerNetworkTestAtOnce()
{
    APITest::setTryFunction([](const QByteArray &, const QByteArray &, int, QByteArray *reply) {
        APITest::Try done;
        done.answered = true;
        done.microseconds = 1000;
        reply->append("{}");
        return done;
    });
}

bool runIsOver(const POS_Dlg_Sync &dialog)
{
    return !dialog.findChild<QPushButton *>(QStringLiteral("btn_yes"))->isHidden();
}

// Child: one synchronisation run; with a write number, stops at that write to pos.db.
int crashChild(int argc, char *argv[])
{
    POS_App app(argc, argv);
    TestSetup::initResources();
    const QStringList arguments = app.arguments().mid(2);
    Platform::setExeDirectoryOverride(arguments.value(0));
    API_ROUTER_URL = arguments.value(1);
    const int stopAtWrite = arguments.value(2).toInt();
    SpyVfs::stopAtWrite(stopAtWrite, SpyVfs::isPosDbWrite);
    app.setPassport(Passport(QJsonObject { { "userId", SYNC_USER_ID } }));
    app.setPosDetail(FakeCatalogue::terminalRecord("2"));
    answerNetworkTestAtOnce();
    GoodsDownload::setBatchLimits(BATCH_PAGES, 60000);
    POS_Dlg_Sync dialog;
    return QTest::qWaitFor([&dialog] { return runIsOver(dialog); }, 60000) ? 0 : 1;
}

} // namespace

class TestSyncCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void killedInTheMiddleOfARun_data()
    {
        QTest::addColumn<int>("killAtPage"); // > 0: killed once the cloud is asked for this page
        QTest::addColumn<int>("stopAtWrite"); // > 0: killed in that write to pos.db
        QTest::newRow("while the pages come") << 8 << 0;
        QTest::newRow("early in a write") << 0 << 12;
        QTest::newRow("later in a write") << 0 << 60;
    }
    void killedInTheMiddleOfARun()
    {
        QFETCH(int, killAtPage);
        QFETCH(int, stopAtWrite);
        SyncStorage storage;
        QVERIFY(storage.ok());
        FakeCloud cloud;
        QVERIFY(cloud.start());
        FakeCatalogue catalogue(cloud, GOODS);
        catalogue.setPictureEvery(4);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--crash-child"), storage.dir.appDir(), cloud.routerUrl(),
                QString::number(stopAtWrite) });
        QVERIFY(child.waitForStarted(10000));
        QByteArray said;
        const bool reached = QTest::qWaitFor(
            [&] {
                said += child.readAllStandardOutput();
                return killAtPage > 0 ? catalogue.pagesAsked().size() >= killAtPage
                                      : said.startsWith('P');
            },
            60000);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QVERIFY2(reached, "the child never reached the point to kill it at");
        // Requests the child sent before it died may still wait in the cloud's sockets (it reads
        // ahead while it writes): they count as asked before the kill.
        QList<int> askedBeforeKill = catalogue.pagesAsked();
        for (int quiet = 0; quiet < 4;) {
            QTest::qWait(50);
            const QList<int> now = catalogue.pagesAsked();
            quiet = now == askedBeforeKill ? quiet + 1 : 0;
            askedBeforeKill = now;
        }

        // What the next start finds: a sound file whose goods are exactly the pages its progress
        // names, and no page asked for more than one batch (and the pages read ahead) beyond it.
        QCOMPARE(SeededCatalogue::integrityCheck(), QStringLiteral("ok"));
        const QJsonObject progress = storage.settingRow("sync_item");
        const int stored = progress.value("pageNumber").toString().toInt();
        QCOMPARE(storage.count("POS_ITEM"), qint64(stored) * 200);
        QCOMPARE(storage.count("(SELECT DISTINCT ID FROM POS_ITEM)"), qint64(stored) * 200);
        if (!askedBeforeKill.isEmpty())
            QVERIFY2(askedBeforeKill.last() - stored <= BATCH_PAGES + GoodsDownload::PAGES_AHEAD,
                qPrintable(QStringLiteral("asked up to page %1, stored %2")
                               .arg(askedBeforeKill.last())
                               .arg(stored)));

        // The next run resumes after the stored pages and ends with every good once.
        API_ROUTER_URL = cloud.routerUrl();
        answerNetworkTestAtOnce();
        POS_App::instance()->setPosDetail(FakeCatalogue::terminalRecord("2"));
        {
            POS_Dlg_Sync dialog;
            QVERIFY(QTest::qWaitFor([&dialog] { return runIsOver(dialog); }, 60000));
        }
        APITest::setTryFunction(nullptr);
        const QList<int> resumed = catalogue.pagesAsked(askedBeforeKill.size());
        QVERIFY(!resumed.isEmpty());
        QCOMPARE(resumed.first(), stored + 1);
        QCOMPARE(resumed.last(), GOODS / 200);
        QCOMPARE(storage.count("POS_ITEM"), qint64(GOODS));
        QCOMPARE(storage.count("(SELECT DISTINCT ID FROM POS_ITEM)"), qint64(GOODS));
        QCOMPARE(storage.count("POS_ITEM WHERE PICTURE_URL IS NOT NULL"), qint64(GOODS / 4));
        QCOMPARE(storage.settingRow("sync_item").value("pageNumber").toString(),
            QString::number(GOODS / 200));
        QCOMPARE(SeededCatalogue::integrityCheck(), QStringLiteral("ok"));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-child") == 0)
        return crashChild(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    return TestSetup::run<POS_App, TestSyncCrash>(argc, argv);
}

#include "tst_synccrash.moc"
