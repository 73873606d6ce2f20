// Start-up in this process, with the application object: the daily log from the first line on,
// one till per folder, and dates in the till's language.
#include "app/startup.h"
#include "config/DeviceCatalog.h"
#include "session/POS_App.h"
#include "storage/dbprobe.h"
#include "storage/posdb.h"
#include "storage/posdbconnection.h"
#include "storage/storagetest.h"
#include "support/dialogdriver.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QDialog>
#include <QLockFile>
#include <QPrinterInfo>
#include <QScreen>
#include <QtTest>

class TestStartupApp : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        DialogDriver::reset();
        QLocale::setDefault(QLocale::system());
        qInstallMessageHandler(nullptr);
    }

    // What goes wrong before the application object exists reaches the daily log too.
    void databaseFailureIsLoggedBeforeTheApplicationIsPrepared()
    {
        TempAppDir dir;
        QVERIFY(writeNotADatabase(posDbPath()));
        const StartupState state = prepareProcess({ "pos" });
        QVERIFY(!state.databaseReady);
        QVERIFY2(dir.logBytes().contains("创建数据表失败"), dir.logBytes().constData());
    }

    // A second till on the same folder touches nothing and tells the cashier why it ends.
    void secondTillOnTheFolderIsRefused()
    {
        TempAppDir dir;
        const StartupState first = prepareProcess({ "pos" });
        QVERIFY2(first.databaseReady, qPrintable(first.databaseError));
        QVERIFY(first.instanceLock && first.instanceLock->isLocked());
        const QByteArray before = fileBytes(posDbPath());

        const StartupState second = prepareProcess({ "pos" });
        QVERIFY(second.anotherTillRunning);
        QVERIFY(!second.instanceLock);
        QVERIFY(!second.databaseReady);
        auto answer = DialogDriver::answerMessage();
        QVERIFY(!prepareApplication(*POS_App::instance(), second));
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QVERIFY2(answer->text.contains("已经在运行"), qPrintable(answer->text));
        QCOMPARE(fileBytes(posDbPath()), before);
        QVERIFY(dir.logBytes().contains("已经在运行"));
    }

    // The database step runs on a thread of its own (the application object is made meanwhile)
    // and leaves no connection behind, on that thread or on the caller's.
    void databaseStepLeavesNoConnectionOpen()
    {
        TempAppDir dir;
        StartupState state = prepareProcessBeforeDatabase({ "pos" });
        QVERIFY(state.instanceLock);
        QVERIFY(!state.databaseReady);
        std::future<DatabasePreparation> work = startDatabasePreparation(state);
        QVERIFY(work.valid());
        finishDatabasePreparation(work, state);
        QVERIFY2(state.databaseReady, qPrintable(state.databaseError));
        QVERIFY(!currentPosDbConnection());
        QVERIFY(isPosDbEncrypted());

        // Without the folder's lock nothing is started and the state is left as it was.
        StartupState second = prepareProcessBeforeDatabase({ "pos" });
        QVERIFY(second.anotherTillRunning);
        std::future<DatabasePreparation> none = startDatabasePreparation(second);
        QVERIFY(!none.valid());
        finishDatabasePreparation(none, second);
        QVERIFY(!second.databaseReady);
    }

    // The lock of a till that ended is free again.
    void folderIsFreeAfterTheTillEnds()
    {
        TempAppDir dir;
        {
            const StartupState first = prepareProcess({ "pos" });
            QVERIFY(first.instanceLock);
        }
        const StartupState next = prepareProcess({ "pos" });
        QVERIFY(!next.anotherTillRunning);
        QVERIFY(next.databaseReady);
    }

    // The clock's day name and every other date text are Chinese, whatever the system's locale.
    void datesAreShownInChinese()
    {
        TempAppDir dir;
        QLocale::setDefault(QLocale::c());
        const StartupState state = prepareProcess({ "pos" });
        QVERIFY(prepareApplication(*POS_App::instance(), state));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(
            QLocale().toString(QDate(2024, 3, 6), QStringLiteral("ddd")), QStringLiteral("周三"));
    }

    // Start-up hands the printing system's printer list to the device catalog, which lies below the
    // printing module: the system's catalog then lists what the printing system lists.
    void deviceCatalogListsTheSystemsPrinters()
    {
        TempAppDir dir;
        DeviceCatalog::setSystemPrinterNames([] { return QStringList { "not a printer" }; });
        QCOMPARE(DeviceCatalog::current().printerNames(), QStringList { "not a printer" });
        const StartupState state = prepareProcess({ "pos" });
        QVERIFY(prepareApplication(*POS_App::instance(), state));
        QCOMPARE(DeviceCatalog::current().printerNames(), QPrinterInfo::availablePrinterNames());
    }

    // A form drawn for a larger screen opens inside this one (the offscreen platform's 800 x 600).
    void windowsOpenInsideTheScreen()
    {
        TempAppDir dir;
        const StartupState state = prepareProcess({ "pos" });
        QVERIFY(prepareApplication(*POS_App::instance(), state));
        QDialog form;
        form.resize(1024, 768);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.size().width() < 1024);
        QVERIFY(screen.contains(form.frameGeometry()));
    }
};

POS_TEST_APP_MAIN(TestStartupApp)

#include "tst_startupapp.moc"
