/*
 * Tests where the database file lives and how it comes to be encrypted. They cover
 * isPosDbEncrypted's judgement of the file's first bytes, openPosDb on plain, encrypted, missing
 * and unusable files, and encryptPosDbAtStart and encryptPosDb turning a plain file into an
 * encrypted one with the configured or default key. Every test works in its own TempAppDir, so
 * posDbPath() points into a fresh directory. Helpers build plain files with createItems and read
 * rows back either through openPosDb, as the application does, or through a Connection given a
 * key.
 */
#include "core/deploy.h"
#include "storage/SqlConnection.h"
#include "storage/posdb.h"
#include "storage/posdbconnection.h"
#include "storagetest.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

namespace {

// Truncate makes a row's content replace any earlier file. A failed QVERIFY or QCOMPARE here
// returns only from this helper, so the calling test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A plain "pos.db" with rows 1 .. count, a second table and a user version.
void createPlainPosDb(int count)
{
    // An empty key makes createItems write a plain file with `count` item rows. The settings table
    // and the user version added below let the tests check that encryption carries more than the
    // item table.
    QCOMPARE(createItems(posDbPath(), QByteArray(), count), SQLITE_OK);
    Connection c(posDbPath());
    QCOMPARE(c.exec("CREATE TABLE POS_SETTING(KEY TEXT PRIMARY KEY, VALUE TEXT);"
                    "INSERT INTO POS_SETTING VALUES('sync_item', '{\"page\":3}');"
                    "PRAGMA user_version=7;"),
        SQLITE_OK);
}

// On a failed open this returns the single row "no connection", which no expected result equals.
// In that case rc is left as the caller set it, since only queryRows fills it.
QStringList rowsThroughOpenPosDb(const QString &sql, int *rc = nullptr)
{
    SqlConnection db;
    if (!openPosDb(db))
        return { QStringLiteral("no connection") };
    return queryRows(db.handle(), sql, rc);
}

} // namespace

// "pos.db" beside the executable: plain or encrypted, the connection with the key, and the
// encryption at start.
class TestPosDb : public QObject
{
    Q_OBJECT

private slots:
    void isPosDbEncrypted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("encrypted");
        // Only a file that begins with the exact header text is plain, as are a missing or empty
        // file. Anything else counts as encrypted: one byte, a 14-byte prefix of the text, or the
        // text in lower case.
        QTest::newRow("missing") << QByteArray() << true << false;
        QTest::newRow("empty") << QByteArray() << false << false;
        QTest::newRow("header text then anything")
            << QByteArray("SQLite format 3 and then some bytes") << false << false;
        QTest::newRow("exactly the header text") << QByteArray("SQLite format 3") << false << false;
        QTest::newRow("1 byte") << QByteArray("S") << false << true;
        QTest::newRow("10 arbitrary bytes")
            << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a") << false << true;
        QTest::newRow("14 bytes of the header text")
            << QByteArray("SQLite format ") << false << true;
        QTest::newRow("header text in lower case")
            << QByteArray("sqlite format 3 whatever") << false << true;
    }
    void isPosDbEncrypted()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        QFETCH(bool, encrypted);
        TempAppDir dir;
        if (!missing)
            writeFile(posDbPath(), content);
        QCOMPARE(::isPosDbEncrypted(), encrypted);
    }

    void unreadablePathCountsAsPlain()
    {
        TempAppDir dir;
        // With a directory at the file's path, the file counts as plain, and openPosDb must report
        // SQLITE_CANTOPEN and leave the connection closed.
        QVERIFY(QDir().mkpath(posDbPath()));
        QVERIFY(!::isPosDbEncrypted());
        SqlConnection db;
        const SqlResult opened = openPosDb(db);
        QCOMPARE(opened.code(), SQLITE_CANTOPEN);
        QVERIFY(!db.isOpen());
    }

    void posDbIsBesideTheExecutableNotInTheWorkingDirectory()
    {
        TempAppDir dir;
        QCOMPARE(posDbPath(), dir.appPath("pos.db"));
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE T(X)")));
        db.close();
        QVERIFY(QFileInfo::exists(dir.appPath("pos.db")));
        // TempAppDir keeps the working directory apart from the application directory, so a path
        // resolved against the working directory would show up here.
        QVERIFY(!QFileInfo::exists(dir.workDir() + "/pos.db"));
    }

    void plainFileIsEncryptedAtStartWithEveryRow()
    {
        TempAppDir dir;
        createPlainPosDb(500);
        encryptPosDbAtStart();

        QVERIFY(::isPosDbEncrypted());
        const QByteArray stored = fileBytes(posDbPath());
        QVERIFY(!stored.startsWith("SQLite format 3"));
        QVERIFY(!stored.contains(kRowMarker));
        // The .encrypting copy must be gone once the encrypted file has replaced the plain one.
        QVERIFY(!QFileInfo::exists(posDbPath() + ".encrypting"));
        QCOMPARE(rowsThroughOpenPosDb(itemQuery()), itemRows(1, 500));
        QCOMPARE(rowsThroughOpenPosDb("SELECT * FROM POS_SETTING"),
            QStringList("sync_item|{\"page\":3}"));
        QCOMPARE(rowsThroughOpenPosDb("PRAGMA user_version"), QStringList("7"));
        // The integrity check, run through the key, reads the whole encrypted database back as a
        // consistent one.
        QCOMPARE(rowsThroughOpenPosDb("PRAGMA integrity_check"), QStringList("ok"));
    }

    void missingOrEmptyFileBecomesAOnePageEncryptedDatabase_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << true;
        QTest::newRow("empty") << false;
    }
    void missingOrEmptyFileBecomesAOnePageEncryptedDatabase()
    {
        QFETCH(bool, missing);
        TempAppDir dir;
        if (!missing)
            writeFile(posDbPath(), QByteArray());
        encryptPosDbAtStart();
        const QByteArray stored = fileBytes(posDbPath());
        // A missing or empty file becomes exactly one 4096-byte encrypted page holding an empty
        // schema.
        QCOMPARE(stored.size(), 4096);
        QVERIFY(::isPosDbEncrypted());
        QCOMPARE(rowsThroughOpenPosDb("SELECT count(*) FROM sqlite_master"), QStringList("0"));
        // Every later start leaves it alone.
        encryptPosDbAtStart();
        QCOMPARE(fileBytes(posDbPath()), stored);
    }

    void shortArbitraryFileIsLeftAloneAndFailsWith26()
    {
        TempAppDir dir;
        const QByteArray tenBytes("0123456789");
        writeFile(posDbPath(), tenBytes);
        // Ten bytes do not begin with the header text, so they count as encrypted and are left
        // untouched; the first query then fails with SQLITE_NOTADB, which is 26.
        encryptPosDbAtStart();
        QCOMPARE(fileBytes(posDbPath()), tenBytes);
        int rc = SQLITE_OK;
        rowsThroughOpenPosDb("SELECT count(*) FROM sqlite_master", &rc);
        QCOMPARE(rc, SQLITE_NOTADB);
    }

    void keyComesFromTheInstallationSetting()
    {
        TempAppDir dir;
        createPlainPosDb(20);
        // The setting changes the key text that both encryptPosDbAtStart and openPosDb use. A
        // Connection given the same text directly also opens the file.
        Deploy::setValue("database/key", "a key of this shop");
        encryptPosDbAtStart();
        QCOMPARE(rowsThroughOpenPosDb(itemQuery()), itemRows(1, 20));
        {
            Connection c(posDbPath(), "a key of this shop");
            QCOMPARE(c.rows(itemQuery()), itemRows(1, 20));
        }
        Deploy::reset(); // back to the default key: the file no longer opens
        int rc = SQLITE_OK;
        rowsThroughOpenPosDb(itemQuery(), &rc);
        QCOMPARE(rc, SQLITE_NOTADB);
    }

    void defaultKeyTextOpensTheFileAlsoWithItsTerminatingZero()
    {
        TempAppDir dir;
        // This is the same text as systemKey in the page codec tests, whose derivation rows expect
        // the 36- and 37-byte forms to give one key.
        QCOMPARE(POS_DB_KEY, QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52"));
        createPlainPosDb(5);
        encryptPosDbAtStart();
        // The key with its terminating zero (37 bytes) opens the file as well.
        Connection c(posDbPath(), POS_DB_KEY.toUtf8() + '\0');
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 5));
    }

    void strayCopyFromAnInterruptedRunIsRemoved()
    {
        TempAppDir dir;
        createPlainPosDb(5);
        encryptPosDbAtStart();
        const QByteArray encrypted = fileBytes(posDbPath());
        // 3000 bytes of junk under the intermediate name: the next start must delete them without
        // touching the already encrypted file.
        writeFile(posDbPath() + ".encrypting", QByteArray(3000, 'x'));
        encryptPosDbAtStart();
        QVERIFY(!QFileInfo::exists(posDbPath() + ".encrypting"));
        QCOMPARE(fileBytes(posDbPath()), encrypted);
    }

    void emptyKeyLeavesThePlainFile()
    {
        TempAppDir dir;
        createPlainPosDb(5);
        const QByteArray plain = fileBytes(posDbPath());
        // With an empty key, encryptPosDb reports false and leaves the plain bytes unchanged.
        QVERIFY(!encryptPosDb(QByteArray()));
        QCOMPARE(fileBytes(posDbPath()), plain);
    }

    void connectionToTheReplacedPlainFileCannotWriteIntoIt()
    {
        TempAppDir dir;
        createPlainPosDb(10);
        Connection old(posDbPath());
        // The old connection reads the plain file before encryptPosDb replaces it.
        QCOMPARE(old.value("SELECT count(*) FROM POS_ITEM"), QStringLiteral("10"));
        // The result below is masked with 0xFF, which reduces an extended SQLite result code to
        // its primary code.
        QVERIFY(encryptPosDb(POS_DB_KEY.toUtf8()));
        // Its write would be lost with the old file: SQLite refuses it instead.
        QCOMPARE(old.exec("INSERT INTO POS_ITEM(ID) VALUES(99)") & 0xFF, SQLITE_READONLY);
        QCOMPARE(rowsThroughOpenPosDb(itemQuery()), itemRows(1, 10));
    }
};

POS_TEST_GUILESS_MAIN(TestPosDb)
#include "tst_posdb.moc"
