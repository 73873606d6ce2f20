#include "platform/platform.h"
#include "spyvfs.h"
#include "storage/codecvfs.h"
#include "storage/posdb.h"
#include "storage/posdbsetup.h"
#include "storagetest.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <unistd.h>

// Crash safety: this executable, started again with "--crash-child", does the work in a child
// process whose file I/O stops at a chosen call; it tells the parent through its standard output
// and waits there to be killed (SIGKILL). The parent then checks what the next open finds.

namespace {

const QByteArray key = QByteArrayLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");
const QByteArray newKey = QByteArrayLiteral("0F0E0D0C-0B0A-0908-0706-050403020100");

// Tells the parent that the chosen point is reached and waits to be killed.
[[noreturn]] void stopHere()
{
    const ssize_t written = ::write(STDOUT_FILENO, "P", 1);
    Q_UNUSED(written)
    for (;;)
        ::pause();
}

// Stops the child at the n-th page write to "items.db".
void stopAtDatabaseWrite(int stopAtWrite)
{
    SpyVfs::hook = [stopAtWrite, writes = 0](const SpyEvent &event) mutable {
        if (event.op == SpyEvent::Write && (event.flags & SQLITE_OPEN_MAIN_DB)
            && event.name.endsWith("/items.db") && ++writes == stopAtWrite)
            stopHere();
        return SQLITE_OK;
    };
}

// Child: a large write transaction on an encrypted database.
int writeTransactionChild(const QString &path, int stopAtWrite, int cacheSize)
{
    stopAtDatabaseWrite(stopAtWrite);
    Connection c(path, key);
    c.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
    c.exec(QStringLiteral(
        "BEGIN; UPDATE POS_ITEM SET PRICE = -PRICE, NOTE = NOTE || 'changed';"
        "WITH RECURSIVE N(I) AS (SELECT 100000 UNION ALL SELECT I + 1 FROM N WHERE I < 103000) "
        "INSERT INTO POS_ITEM SELECT I, 'new' || I, I, hex(randomblob(150)) FROM N;"
        "DELETE FROM POS_ITEM WHERE ID % 7 = 0; COMMIT;"));
    return 0;
}

// Child: a key change of an encrypted database.
int keyChangeChild(const QString &path, int stopAtWrite, int cacheSize)
{
    stopAtDatabaseWrite(stopAtWrite);
    Connection c(path, key);
    c.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize));
    return sqlite3_rekey(c.db(), newKey.constData(), int(newKey.size()));
}

// Child: the database preparation at start of the plain "pos.db" in `appDir` (encrypted copy,
// tables added on the copy, copy renamed over the file); stops at the chosen point.
int encryptionChild(const QString &appDir, const QByteArray &point)
{
    Platform::setExeDirectoryOverride(appDir);
    int copyWrites = 0;
    SpyVfs::hook = [&](const SpyEvent &event) {
        const bool copy = event.name.endsWith("/pos.db.encrypting");
        if ((point == "copying" && copy && event.op == SpyEvent::Write && ++copyWrites == 5)
            || (point == "copied" && copy && event.op == SpyEvent::Close)
            || (point == "renamed" && event.name.endsWith("/pos.db")
                && event.op == SpyEvent::Close))
            stopHere();
        return SQLITE_OK;
    };
    preparePosDatabase();
    return 0;
}

int crashChild(const QStringList &arguments)
{
    SpyVfs::install();
    const QString path = arguments.value(1);
    const int stopAtWrite = arguments.value(2).toInt();
    const int cacheSize = arguments.value(3).toInt();
    if (arguments.value(0) == QLatin1String("write"))
        return writeTransactionChild(path, stopAtWrite, cacheSize);
    if (arguments.value(0) == QLatin1String("rekey"))
        return keyChangeChild(path, stopAtWrite, cacheSize);
    if (arguments.value(0) == QLatin1String("encrypt"))
        return encryptionChild(arguments.value(1), arguments.value(2).toUtf8());
    return 2;
}

// Runs the child until it reports its stop, then kills it. False when it never stopped.
bool runChildAndKill(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        QStringList(QStringLiteral("--crash-child")) + arguments);
    if (!child.waitForStarted(10000))
        return false;
    QByteArray said;
    while (said.isEmpty() && child.waitForReadyRead(30000))
        said += child.readAllStandardOutput();
    child.kill();
    child.waitForFinished(10000);
    return said.startsWith('P');
}

} // namespace

class TestCodecCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedWriteTransactionIsRolledBack_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("cacheSize");
        QTest::addColumn<int>("stopAtWrite");
        QTest::newRow("spilling, first write") << "write" << 8 << 1;
        QTest::newRow("spilling, later write") << "write" << 8 << 120;
        QTest::newRow("committing, first page") << "write" << 2000 << 1;
        QTest::newRow("committing, half way") << "write" << 2000 << 300;
        QTest::newRow("key change, spilling") << "rekey" << 8 << 40;
        QTest::newRow("key change, committing") << "rekey" << 2000 << 60;
    }
    void killedWriteTransactionIsRolledBack()
    {
        QFETCH(QString, work);
        QFETCH(int, cacheSize);
        QFETCH(int, stopAtWrite);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 400, 1024), SQLITE_OK);
        const QByteArray committed = fileBytes(path);

        QVERIFY(runChildAndKill(
            { work, path, QString::number(stopAtWrite), QString::number(cacheSize) }));
        QVERIFY(QFileInfo::exists(path + "-journal"));
        QVERIFY(fileBytes(path) != committed || stopAtWrite == 1);

        QCOMPARE(checkedItems(path, key), checkedItemRows(1, 400));
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        QCOMPARE(fileBytes(path), committed);
    }

    void killedEncryptionAtStartLeavesOneWholeFile_data()
    {
        QTest::addColumn<QByteArray>("point");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("while copying") << QByteArray("copying") << false;
        QTest::newRow("copied, not renamed") << QByteArray("copied") << false;
        QTest::newRow("renamed") << QByteArray("renamed") << true;
    }
    void killedEncryptionAtStartLeavesOneWholeFile()
    {
        QFETCH(QByteArray, point);
        QFETCH(bool, encrypted);
        TempAppDir dir;
        QCOMPARE(createItems(posDbPath(), QByteArray(), 800), SQLITE_OK);
        const QByteArray plain = fileBytes(posDbPath());

        QVERIFY(runChildAndKill({ "encrypt", dir.appDir(), QString::fromLatin1(point) }));
        QCOMPARE(isPosDbEncrypted(), encrypted);
        if (!encrypted) {
            QCOMPARE(fileBytes(posDbPath()), plain);
        } else {
            QCOMPARE(checkedItems(posDbPath(), key), checkedItemRows(1, 800));
        }

        // The next start finishes the job.
        QVERIFY(preparePosDatabase());
        QVERIFY(isPosDbEncrypted());
        QVERIFY(!QFileInfo::exists(posDbPath() + ".encrypting"));
        QCOMPARE(checkedItems(posDbPath(), key), checkedItemRows(1, 800));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-child") == 0) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return crashChild(arguments);
    }
    QTEST_SET_MAIN_SOURCE_PATH
    return TestSetup::run<QCoreApplication, TestCodecCrash>(argc, argv);
}

#include "tst_codeccrash.moc"
