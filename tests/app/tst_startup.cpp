// Start-up: what the command line selects, the real executable started on each kind of "pos.db"
// it may find, and the crash handler of a process that dies.
//
// The executable runs from a throw-away folder of its own with a "pos.ini" that points it at a
// fake cloud. The login window is up once the cloud sees its reachability request; the test then
// ends the process (the login window never ends it by itself) and looks at what start-up left.
#include "api/ApiEnvironment.h"
#include "app/startup.h"
#include "core/deploy.h"
#include "core/version.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "storage/posdb.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

const char crashFlag[] = "--crash";
const QString DATABASE_FAILURE = QStringLiteral("本地数据库无法使用");
const int START_LIMIT_MS = 30000;

// The child side of the crash test: the crash handler, then the fault.
int crashNow(const char *how)
{
    // No core file in the test's folders.
    const rlimit noCore = { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    Platform::installCrashHandler(appFileVersion());
    if (qstrcmp(how, "segv") == 0) {
        static volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (qstrcmp(how, "abort") == 0) {
        std::abort();
    } else if (qstrcmp(how, "fpe") == 0) {
        std::raise(SIGFPE);
    }
    return 3; // not reached when the fault ended the process
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isPlainSqlite(const QString &path)
{
    return fileBytes(path).startsWith("SQLite format 3");
}

// Copies the till into the application directory with a "pos.ini" that points it at the cloud;
// returns the executable's path.
QString installTill(const TempAppDir &dir, const FakeCloud &cloud)
{
    const QString exe = dir.appPath("pos");
    if (!QFile::copy(QStringLiteral(POS_EXECUTABLE), exe))
        return QString();
    QSettings ini(dir.appPath("pos.ini"), QSettings::IniFormat);
    ini.setValue("api/routerUrl", cloud.routerUrl());
    ini.setValue("login/testPageUrl", cloud.baseUrl() + "/no-test-page.html");
    return exe;
}

// Starts the till and waits until its login window asks the cloud's router (or the limit).
bool startUntilLoginWindow(
    QProcess &process, const QString &exe, const TempAppDir &dir, const FakeCloud &cloud)
{
    const int asked = cloud.requests("/router").size();
    process.setWorkingDirectory(dir.workDir());
    process.start(exe, QStringList());
    return process.waitForStarted()
        && QTest::qWaitFor([&] { return cloud.requests("/router").size() > asked; }, START_LIMIT_MS)
        && process.state() == QProcess::Running;
}

// A folder with the till installed, and the cloud it talks to.
struct InstalledTill
{
    TempAppDir dir;
    FakeCloud cloud;
    QString exe;

    bool install() { return cloud.start() && !(exe = installTill(dir, cloud)).isEmpty(); }
};

bool waitForLog(const TempAppDir &dir, const QByteArray &text)
{
    return QTest::qWaitFor([&] { return dir.logBytes().contains(text); }, START_LIMIT_MS);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // The probes read encrypted files through the till's file layer.
    void initTestCase() { QVERIFY(registerCodecVfs()); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("envName");
        QTest::addColumn<QString>("routerUrl");
        QTest::addColumn<bool>("updateCheck");
        QTest::addColumn<bool>("debug");

        const QString production = QStringLiteral("https://prod.test/router?");
        QTest::newRow("no arguments") << QStringList { "pos" } << "" << production << true << false;
        QTest::newRow("daily, lower case") << QStringList { "pos", "/env", "daily" } << "DAILY"
                                           << "http://daily.test/router?" << true << false;
        QTest::newRow("pre: production host over http")
            << QStringList { "pos", "/Env", "Pre" } << "PRE"
            << "http://prod.test/router?" << true << false;
        QTest::newRow("dev") << QStringList { "pos", "/ENV", "dev" } << "DEV"
                             << "https://dev.test/router?" << true << false;
        QTest::newRow("test") << QStringList { "pos", "/eNv", "TeSt" } << "TEST"
                              << "https://test.test/router?" << true << false;
        QTest::newRow("unknown environment")
            << QStringList { "pos", "/ENV", "STAGING" } << "" << production << true << false;
        QTest::newRow("/ENV without a value")
            << QStringList { "pos", "/ENV" } << "" << production << true << false;
        QTest::newRow("/ENV twice: the last wins")
            << QStringList { "pos", "/ENV", "DEV", "/ENV", "TEST" } << "TEST"
            << "https://test.test/router?" << true << false;
        QTest::newRow("a trailing /ENV is ignored")
            << QStringList { "pos", "/ENV", "DEV", "/ENV" } << "DEV"
            << "https://dev.test/router?" << true << false;
        QTest::newRow("/noupdate")
            << QStringList { "pos", "/noupdate" } << "" << production << false << false;
        QTest::newRow("/ENV /NOUPDATE: production, no update")
            << QStringList { "pos", "/ENV", "/NOUPDATE" } << "" << production << false << false;
        QTest::newRow("debug inside an argument")
            << QStringList { "pos", "--with-DeBuG-output" } << "" << production << true << true;
        QTest::newRow("debug in the program path")
            << QStringList { "/opt/debugbuild/pos" } << "" << production << true << true;
        QTest::newRow("/ENV DEBUG: production and debug")
            << QStringList { "pos", "/ENV", "debug" } << "" << production << true << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, envName);
        QFETCH(QString, routerUrl);
        QFETCH(bool, updateCheck);
        QFETCH(bool, debug);

        Deploy::reset();
        Deploy::setValue("api/host/production", "prod.test");
        Deploy::setValue("api/host/daily", "daily.test");
        Deploy::setValue("api/host/dev", "dev.test");
        Deploy::setValue("api/host/test", "test.test");
        PosSession::current().updateCheckEnabled = true;

        const StartupSwitches switches = parseStartupSwitches(arguments);
        applyStartupSwitches(switches);
        QCOMPARE(API_ENV_NAME, envName);
        QCOMPARE(API_ROUTER_URL, routerUrl);
        QCOMPARE(PosSession::current().updateCheckEnabled, updateCheck);
        QCOMPARE(switches.debug, debug);
        Deploy::reset();
    }

    // A till pointed at a local cloud goes there whatever the environment.
    void routerSettingOverridesEveryEnvironment()
    {
        Deploy::reset();
        Deploy::setValue("api/routerUrl", "http://127.0.0.1:8480/router?");
        applyStartupSwitches(parseStartupSwitches({ "pos", "/ENV", "DEV" }));
        QCOMPARE(API_ENV_NAME, QStringLiteral("DEV"));
        QCOMPARE(API_ROUTER_URL, QStringLiteral("http://127.0.0.1:8480/router?"));
        Deploy::reset();
    }

    // Start-up reads pos.ini before anything else; once its log exists, a file it could not use is
    // named there.
    void brokenSettingsFileIsNamedInTheLog()
    {
        TempAppDir dir;
        QFile ini(dir.appPath(QStringLiteral("pos.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[api\nappKey=ABC\n");
        ini.close();
        const StartupState state = prepareProcess({ QStringLiteral("pos") });
        qInstallMessageHandler(nullptr);
        Deploy::reset();
        QVERIFY(state.databaseReady);
        const QByteArray log = dir.logBytes();
        QVERIFY2(log.contains(QDir::toNativeSeparators(ini.fileName()).toUtf8())
                || log.contains(ini.fileName().toUtf8()),
            log.constData());
        QVERIFY2(log.contains(QStringLiteral("格式错误").toUtf8()), log.constData());
        QCOMPARE(log.count(QStringLiteral("安装设置文件").toUtf8()), 1);
    }

    void startsWithEachKindOfDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("plain, from an older installation") << "plain";
        QTest::newRow("encrypted") << "encrypted";
        QTest::newRow("not a database") << "garbage";
    }

    void startsWithEachKindOfDatabase()
    {
        QFETCH(QString, kind);

        TempAppDir dir;
        FakeCloud cloud;
        QVERIFY(cloud.start());
        const QString exe = dir.appPath("pos");
        QVERIFY(QFile::copy(QStringLiteral(POS_EXECUTABLE), exe));
        // Start-up makes these itself.
        QVERIFY(QDir(dir.appPath("log")).removeRecursively());
        QVERIFY(QDir(dir.appPath("temp")).removeRecursively());
        {
            QSettings ini(dir.appPath("pos.ini"), QSettings::IniFormat);
            ini.setValue("api/routerUrl", cloud.routerUrl());
            ini.setValue("login/testPageUrl", cloud.baseUrl() + "/no-test-page.html");
        }

        const QString dbPath = dir.appPath("pos.db");
        if (kind == "plain" || kind == "encrypted") {
            DbProbe old(dbPath);
            QVERIFY2(old.run("CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT, LOGIN_PASSWORD TEXT, "
                             "LOGIN_SALT TEXT, NAME TEXT, LAST_UPDATE_TIME TEXT, LOCK_SIGN TEXT, "
                             "CREATED_BY TEXT, CREATION_TIME TEXT);"
                             "INSERT INTO POS_USER (ID, ACCOUNT) VALUES ('7', 'kept@1001')"),
                qPrintable(old.error));
        }
        if (kind == "encrypted")
            QVERIFY(encryptPosDb(POS_DB_KEY.toUtf8()));
        if (kind == "garbage")
            QVERIFY(writeNotADatabase(dbPath));
        const QByteArray before = fileBytes(dbPath);

        QProcess process;
        process.setWorkingDirectory(dir.workDir());
        process.start(exe, QStringList());
        QVERIFY(process.waitForStarted());

        if (kind == "garbage") {
            // The cashier is told (the box writes the reason to the log) and no login window
            // opens; the file stays exactly as it was.
            QVERIFY2(
                QTest::qWaitFor([&] { return dir.logBytes().contains(DATABASE_FAILURE.toUtf8()); },
                    START_LIMIT_MS),
                dir.logBytes().constData());
            QCOMPARE(process.state(), QProcess::Running);
            process.kill();
            process.waitForFinished();
            QVERIFY(cloud.requests("/router").isEmpty());
            QCOMPARE(fileBytes(dbPath), before);
            return;
        }

        // The login window asks the router whether the cloud is there.
        QVERIFY2(
            QTest::qWaitFor([&] { return !cloud.requests("/router").isEmpty(); }, START_LIMIT_MS),
            qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        QVERIFY(process.waitForFinished());

        QVERIFY(QFileInfo(dir.appPath("log")).isDir());
        QVERIFY(QFileInfo(dir.appPath("temp")).isDir());
        QVERIFY(!isPlainSqlite(dbPath));
        QVERIFY(!dir.logBytes().contains(DATABASE_FAILURE.toUtf8()));
        DbProbe probe(dbPath);
        QVERIFY(probe.columnNames("POS_USER").contains("AUTH"));
        QVERIFY(probe.columnNames("POS_GUADAN").contains("GUADAN_CONTENT"));
        QVERIFY(probe.columnNames("POS_ORDER").contains("SYNC_COUNT"));
        if (kind != "missing")
            QCOMPARE(probe.text("SELECT ACCOUNT FROM POS_USER WHERE ID = '7'"),
                QStringLiteral("kept@1001"));
    }

    // What only a device or a rarely used tool needs is loaded when it is first used, not at the
    // start, and Qt's network bearer plugins not at all: at the login window none of those
    // libraries is mapped into the till.
    void loginWindowMapsOnlyWhatTheStartUses()
    {
        InstalledTill till;
        QVERIFY(till.install());
        QProcess process;
        QVERIFY2(startUntilLoginWindow(process, till.exe, till.dir, till.cloud),
            till.dir.logBytes().constData());
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        const bool opened = maps.open(QIODevice::ReadOnly);
        const QByteArray mapped = opened ? maps.readAll() : QByteArray();
        process.kill();
        process.waitForFinished();
        if (!opened)
            QSKIP("this system shows no process's mapped files");
        QVERIFY2(mapped.contains("libQt5Widgets.so"), mapped.constData());
        // The camera module and what it brings, the network test's HTTP library, the plugins.
        const QList<QByteArray> lazy = { "libposcamera", "libQt5Multimedia", "libgstreamer",
            "libzbar", "libv4l2", "libpulse", "libcurl", "/bearer/" };
        QStringList found;
        for (const QByteArray &library : lazy) {
            if (mapped.contains(library))
                found << QString::fromLatin1(library);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
    }

    // The lock of a till that was killed does not keep the next one out; one of a till that runs
    // does, however old the lock file is.
    void oneTillPerFolder()
    {
        InstalledTill till;
        QVERIFY(till.install());
        const TempAppDir &dir = till.dir;
        const FakeCloud &cloud = till.cloud;
        const QString &exe = till.exe;

        QProcess killed;
        QVERIFY(startUntilLoginWindow(killed, exe, dir, cloud));
        killed.kill(); // SIGKILL: the lock file stays behind
        QVERIFY(killed.waitForFinished());
        QVERIFY(QFileInfo::exists(dir.appPath("pos.lock")));

        QProcess running;
        QVERIFY2(startUntilLoginWindow(running, exe, dir, cloud),
            qPrintable(QString::fromUtf8(dir.logBytes())));
        {
            QFile lock(dir.appPath("pos.lock"));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(
                QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        const QByteArray before = fileBytes(dir.appPath("pos.db"));

        QProcess second;
        second.setWorkingDirectory(dir.workDir());
        second.start(exe, QStringList());
        QVERIFY(second.waitForStarted());
        // The cashier is told (the box writes it to the log); nothing else happens.
        QVERIFY2(waitForLog(dir, "已经在运行"), dir.logBytes().constData());
        QCOMPARE(fileBytes(dir.appPath("pos.db")), before);
        QCOMPARE(running.state(), QProcess::Running);
        second.kill();
        second.waitForFinished();
        running.kill();
        running.waitForFinished();
    }

    // A disk that fills up while the plain file of an older installation is encrypted stops the
    // start with the message of an unusable database; the file keeps every byte, and the reason
    // is in the daily log (logged before the application object existed).
    void diskFullWhileEncryptingStopsTheStart()
    {
        InstalledTill till;
        QVERIFY(till.install());
        const TempAppDir &dir = till.dir;
        const QString &exe = till.exe;
        const QString dbPath = dir.appPath("pos.db");
        {
            DbProbe old(dbPath);
            QVERIFY2(old.run("CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT);"
                             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                             "WHERE I < 3000) INSERT INTO POS_USER SELECT I, hex(randomblob(200)) "
                             "FROM N;"),
                qPrintable(old.error));
        }
        const QByteArray before = fileBytes(dbPath);
        QVERIFY(before.size() > 1024 * 1024);

        // Files of this process and its children may not grow past 512 KiB; past the limit a
        // write fails (the signal that would end the process is ignored).
        QProcess process;
        process.setWorkingDirectory(dir.workDir());
        process.start(QStringLiteral("/bin/bash"),
            { "-c", "trap '' XFSZ; ulimit -f 512 && exec \"$0\"", exe });
        QVERIFY(process.waitForStarted());
        QVERIFY2(waitForLog(dir, DATABASE_FAILURE.toUtf8()), dir.logBytes().constData());
        QVERIFY2(
            dir.logBytes().contains("数据库加密失败, pos.db 保持原样"), dir.logBytes().constData());
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        process.waitForFinished();
        QVERIFY(till.cloud.requests("/router").isEmpty());
        QCOMPARE(fileBytes(dbPath), before);
        QVERIFY(!QFileInfo::exists(dbPath + ".encrypting"));
    }

    void crashWritesABacktrace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("invalid memory access") << "segv" << int(SIGSEGV);
        QTest::newRow("abort") << "abort" << int(SIGABRT);
        QTest::newRow("arithmetic fault") << "fpe" << int(SIGFPE);
    }

    void crashWritesABacktrace()
    {
        QFETCH(QString, how);
        QFETCH(int, signalNumber);

        TempAppDir dir;
        const QString dump = dir.workDir() + QStringLiteral("/dumpfile.dmp");
        {
            QFile old(dump);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the previous crash\n");
        }

        QProcess child;
        child.setWorkingDirectory(dir.workDir());
        child.start(
            QCoreApplication::applicationFilePath(), { QString::fromLatin1(crashFlag), how });
        QVERIFY(child.waitForFinished(30000));
        // The default handling followed: the process died of the signal.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray text = fileBytes(dump);
        QVERIFY2(text.startsWith("pos 1.0.0 crashed\nsignal " + QByteArray::number(signalNumber)
                     + "\nbacktrace:\n"),
            text.constData());
        QVERIFY(!text.contains("the previous crash"));
        // One line per frame, the handler's own among them: a text backtrace, not a memory image.
        QVERIFY2(text.count('\n') > 4, text.constData());
        QVERIFY(text.contains("tst_startup"));
        QVERIFY(!text.contains('\0'));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 2 && qstrcmp(argv[1], crashFlag) == 0)
        return crashNow(argv[2]);
    return TestSetup::run<QCoreApplication, TestStartup>(argc, argv);
}

#include "tst_startup.moc"
