// Start-up in this process, with the application object: the daily log from the first line on,
// one till per folder, a folder the till cannot write told apart from a second till, and dates in
// the till's language.
#include "app/startup.h"
#include "config/DeviceCatalog.h"
#include "platform/platform.h"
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
#include <QProcess>
#include <QScreen>
#include <QtTest>

namespace {

const char startOnFlag[] = "--start-on";
// The exit status of the shell that prepares a child's folder when this machine refuses the mount.
const int NO_MOUNT = 97;

// The child side of lockedOutFolder: start-up on the folder, with the till's application object,
// and what it found and said, one "key: value" line each.
int startOn(int argc, char **argv)
{
    Platform::setExeDirectoryOverride(QString::fromLocal8Bit(argv[2]));
    const StartupState state = prepareProcess({ "pos" });
    POS_App app(argc, argv);
    TestSetup::initResources();
    auto answer = DialogDriver::answerMessage();
    const bool started = prepareApplication(app, state);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    out << "started: " << started << "\nlocked: " << bool(state.instanceLock)
        << "\nanother till: " << state.anotherTillRunning << "\nanswered: " << answer->ok()
        << "\nbox: " << QString(answer->text).replace('\n', ' ') << '\n';
    return 0;
}

} // namespace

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
        QVERIFY(second.folderWriteProblem.isEmpty());
        QCOMPARE(fileBytes(posDbPath()), before);
        QVERIFY(dir.logBytes().contains("已经在运行"));
    }

    // A folder the till cannot make its lock in (a read-only mount, a full disk, a folder no one
    // may write) is not taken for a second till: the cashier is told which folder and the system's
    // reason, and the till ends as it does for a second till. A lock another till holds still says
    // that one runs. Each start runs in a child process; the mounts are the child's own (a mount
    // namespace of its own), so nothing outlives it.
    void lockedOutFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "" for a fresh application directory
        QTest::addColumn<QString>("prepare"); // shell lines run on the folder ("$1") in the child
        QTest::addColumn<bool>("holdLock"); // this process holds the folder's lock
        QTest::addColumn<QString>("said"); // what the box says
        QTest::addColumn<QString>("reason"); // the system's reason it names; "" for any

        const QString writeProblem = QStringLiteral("收银程序的文件夹无法写入");
        QTest::newRow("another till holds the lock")
            << ""
            << "" << true << QStringLiteral("已经在运行") << "";
        QTest::newRow("a read-only mount")
            << ""
            << "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"" << false
            << writeProblem << "Read-only file system";
        QTest::newRow("a read-only mount with a lock left by a till that crashed")
            << ""
            << "echo 999999 > \"$1/pos.lock\" && mount --bind \"$1\" \"$1\" && "
               "mount -o remount,bind,ro \"$1\""
            << false << writeProblem << "Read-only file system";
        QTest::newRow("a full disk")
            << ""
            << "mount -t tmpfs -o size=64k tmpfs \"$1\" && "
               "{ dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; true; }"
            << false << writeProblem << "No space left on device";
        // sysfs lets no one, not even root, make a file in it.
        QTest::newRow("a folder no one may write") << "/sys"
                                                   << "" << false << writeProblem << "";
    }
    void lockedOutFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, prepare);
        QFETCH(bool, holdLock);
        QFETCH(QString, said);
        QFETCH(QString, reason);
        TempAppDir dir;
        if (folder.isEmpty())
            folder = dir.appDir();
        QLockFile held(folder + QStringLiteral("/pos.lock"));
        if (holdLock)
            QVERIFY(held.tryLock(0));

        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QString exe = QCoreApplication::applicationFilePath();
        const QString flag = QString::fromLatin1(startOnFlag);
        if (prepare.isEmpty()) {
            child.start(exe, { flag, folder });
        } else {
            // "unshare" and "mount" are util-linux's, on every Debian machine.
            child.start(QStringLiteral("unshare"),
                { "--mount", "--propagation", "private", "/bin/sh", "-c",
                    QStringLiteral("{ %1; } || exit %2; exec \"$0\" %3 \"$1\"")
                        .arg(prepare)
                        .arg(NO_MOUNT)
                        .arg(flag),
                    exe, folder });
        }
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        const bool refused = output.contains(QStringLiteral("not permitted"))
            || output.contains(QStringLiteral("ermission denied"));
        if (!prepare.isEmpty() && refused
            && (child.exitCode() == NO_MOUNT || output.startsWith(QStringLiteral("unshare:"))))
            QSKIP(qPrintable(QStringLiteral("this machine refuses a mount of the test's own: ")
                + output.trimmed()));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, qPrintable(output));

        const auto value = [&output](const QString &key) {
            for (const QString &line : output.split('\n')) {
                if (line.startsWith(key + QStringLiteral(": ")))
                    return line.mid(key.size() + 2);
            }
            return QStringLiteral("<missing>");
        };
        QCOMPARE(value("started"), QStringLiteral("0"));
        QCOMPARE(value("locked"), QStringLiteral("0"));
        QCOMPARE(value("another till"), QString::number(holdLock));
        QCOMPARE(value("answered"), QStringLiteral("1"));
        const QString box = value("box");
        QVERIFY2(box.contains(said), qPrintable(box));
        if (said == QStringLiteral("已经在运行")) {
            QVERIFY2(!box.contains(QStringLiteral("无法写入")), qPrintable(box));
            return;
        }
        QVERIFY2(!box.contains(QStringLiteral("已经在运行")), qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("文件夹: ") + folder), qPrintable(box));
        const int at = box.indexOf(QStringLiteral("原因: "));
        QVERIFY2(at > 0 && !box.mid(at + 4).trimmed().isEmpty(), qPrintable(box));
        if (!reason.isEmpty())
            QVERIFY2(box.mid(at + 4).contains(reason), qPrintable(box));
        // Nothing was left in the folder by the attempt.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/pos.db")));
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

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], startOnFlag) == 0)
        return startOn(argc, argv);
    return TestSetup::run<POS_App, TestStartupApp>(argc, argv);
}

#include "tst_startupapp.moc"
