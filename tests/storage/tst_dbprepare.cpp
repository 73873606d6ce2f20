// The database preparation at start when things go wrong: a file the till refuses is left exactly
// as it was (plain or encrypted), a disk that fills up during the encryption stops the start, a
// file or folder the till cannot write is refused, the tables of an older version get their
// columns in one transaction, and a compaction after the purge that finds the disk full does not
// stop the start.
#include "core/deploy.h"
#include "core/logging.h"
#include "spyvfs.h"
#include "storage/codecvfs.h"
#include "storage/posdb.h"
#include "storage/posdbsetup.h"
#include "storagetest.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

// The tables of an installed "pos.db" of an older version, without the columns added since.
const char *const OLD_TABLES
    = "CREATE TABLE POS_ITEM (ID BIGINT, NAME TEXT, UNIT_PRICE DOUBLE, CREATED_BY BIGINT);"
      "CREATE TABLE POS_CATEGORY (ID BIGINT, NAME TEXT, PARENT_ID BIGINT);"
      "CREATE TABLE POS_ITEM_CATEGORY (ID BIGINT, ITEM_ID BIGINT, CATEGORY_ID BIGINT);"
      "CREATE TABLE POS_ORDER (ID BIGINT, IS_SYNC INTEGER, CREATION_TIME TEXT);"
      "CREATE TABLE POS_USER (ID TEXT, ACCOUNT TEXT);"
      "INSERT INTO POS_USER VALUES ('7', 'kept@1001');";

void writePlain(const QString &sql)
{
    Connection c(posDbPath());
    QCOMPARE(c.exec(sql), SQLITE_OK);
}

// Damages page 3 of a plain file of item rows (a b-tree page of the item table).
void damagePage3()
{
    QFile file(posDbPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(2 * 4096 + 8));
    file.write(QByteArray(200, '\x7f'));
}

class Restore
{
public:
    explicit Restore(std::function<void()> undo)
        : m_undo(std::move(undo))
    { }
    ~Restore() { m_undo(); }

private:
    std::function<void()> m_undo;
};

// Whether the permission bits stop this process (they do not for root).
bool permissionsApply(const QString &readOnlyFile)
{
    QFile file(readOnlyFile);
    return !file.open(QIODevice::ReadWrite);
}

} // namespace

class TestDbPrepare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SpyVfs::install();
        QVERIFY(registerCodecVfs());
        TestSetup::logToDailyFile();
    }

    void cleanup() { SpyVfs::hook = nullptr; }

    // Today's rows in a plain file, refused for one reason or another: the encrypted copy is
    // thrown away and the file keeps every byte.
    void refusedPlainFileStaysAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a view named like a table") << "view"
                                                   << "创建数据表失败";
        QTest::newRow("a damaged file") << "damaged"
                                        << "创建数据表失败";
        QTest::newRow("disk full while encrypting") << "full"
                                                    << "数据库加密失败";
        QTest::newRow("POS_ORDER without IS_SYNC") << "noIsSync"
                                                   << "创建数据表失败: POS_ORDER 无法清理";
        QTest::newRow("IS_SYNC as text") << "textIsSync"
                                         << "创建数据表失败: POS_ORDER 无法清理";
        QTest::newRow("IS_SYNC holding texts") << "textValues"
                                               << "创建数据表失败: POS_ORDER 无法清理";
        QTest::newRow("a view with every column") << "fullView"
                                                  << "创建数据表失败: POS_ORDER 无法清理";
    }
    void refusedPlainFileStaysAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TempAppDir dir;
        QCOMPARE(createItems(posDbPath(), QByteArray(), 800), SQLITE_OK);
        if (kind == "view")
            writePlain("CREATE VIEW POS_ORDER AS SELECT 1 AS ID");
        if (kind == "damaged")
            damagePage3();
        const QString orderColumns
            = "ID BIGINT, ORDER_NUMBER BIGINT, TYPE TEXT, ORDER_TIME TEXT, "
              "DATE_ID TEXT, CASHIER_USER_ID BIGINT, SALES_PERSON_ID BIGINT, "
              "MEMBER_ID BIGINT, MEMBER_NAME TEXT, TOTAL_AMOUNT DOUBLE, "
              "REVENUE_AMOUNT DOUBLE, TOTAL_COUNT NUMERIC, IS_PAID INTEGER, "
              "ORDER_CONTENT TEXT, %1 CREATED_BY BIGINT, CREATION_TIME TEXT";
        if (kind == "noIsSync")
            writePlain("CREATE TABLE POS_ORDER (" + orderColumns.arg("") + ", NOTE TEXT);"
                + "INSERT INTO POS_ORDER (ID, CREATION_TIME) VALUES (1, '2020-01-01 10:00:00')");
        if (kind == "textIsSync")
            writePlain("CREATE TABLE POS_ORDER (" + orderColumns.arg("IS_SYNC TEXT,") + ");"
                + "INSERT INTO POS_ORDER (ID, IS_SYNC) VALUES (1, '1')");
        if (kind == "textValues")
            writePlain("CREATE TABLE POS_ORDER (" + orderColumns.arg("IS_SYNC NUMERIC,") + ");"
                + "INSERT INTO POS_ORDER (ID, IS_SYNC) VALUES (1, 'yes')");
        if (kind == "fullView")
            writePlain("CREATE TABLE ORDERS (" + orderColumns.arg("IS_SYNC INTEGER,")
                + ", SYNC_ERROR CHAR(500), SYNC_COUNT INT, IS_LOG BOOLEAN, SOURCE_ID CHAR(32), "
                  "SOURCE_TYPE CHAR(32));"
                + "CREATE VIEW POS_ORDER AS SELECT * FROM ORDERS");
        if (kind == "full") {
            SpyVfs::hook = [writes = 0](const SpyEvent &event) mutable {
                const bool copy = event.name.endsWith("/pos.db.encrypting");
                return copy && event.op == SpyEvent::Write && ++writes > 20 ? SQLITE_FULL
                                                                            : SQLITE_OK;
            };
        }
        const QByteArray before = fileBytes(posDbPath());

        QString error;
        QVERIFY(!preparePosDatabase(&error));
        SpyVfs::hook = nullptr;
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QVERIFY(dir.logBytes().contains(reason.toUtf8()));
        QCOMPARE(fileBytes(posDbPath()), before);
        QVERIFY(!QFileInfo::exists(posDbPath() + ".encrypting"));
        QCOMPARE(QDir(dir.appDir()).entryList(QDir::Files), QStringList("pos.db"));
    }

    // A first start that cannot finish leaves no file behind either.
    void missingFileStaysMissingWhenTheDiskIsFull()
    {
        TempAppDir dir;
        SpyVfs::hook = [](const SpyEvent &event) {
            return event.op == SpyEvent::Write ? SQLITE_FULL : SQLITE_OK;
        };
        QString error;
        QVERIFY(!preparePosDatabase(&error));
        SpyVfs::hook = nullptr;
        QVERIFY2(error.startsWith("数据库加密失败"), qPrintable(error));
        QCOMPARE(QDir(dir.appDir()).entryList(QDir::Files), QStringList());
    }

    // An encrypted file the till refuses is not half upgraded: nothing of the preparation stays.
    void refusedEncryptedFileStaysAsItWas()
    {
        TempAppDir dir;
        writePlain(QString::fromLatin1(OLD_TABLES) + "CREATE VIEW POS_GUADAN AS SELECT 1 AS ID;");
        QVERIFY(encryptPosDb(POS_DB_KEY.toUtf8()));
        const QByteArray before = fileBytes(posDbPath());

        QString error;
        QVERIFY(!preparePosDatabase(&error));
        QVERIFY2(error.startsWith("创建数据表失败"), qPrintable(error));
        QCOMPARE(fileBytes(posDbPath()), before);
        Connection c(posDbPath(), POS_DB_KEY.toUtf8());
        QCOMPARE(c.value("SELECT count(*) FROM sqlite_master WHERE name = 'POS_SETTING'"),
            QStringLiteral("0"));
    }

    // Every column an older version lacks, and the tables it lacks, come in one transaction: one
    // journal, one commit (not one per column).
    void olderEncryptedFileIsUpgradedInOneTransaction()
    {
        TempAppDir dir;
        writePlain(QString::fromLatin1(OLD_TABLES));
        QVERIFY(encryptPosDb(POS_DB_KEY.toUtf8()));
        int journals = 0;
        SpyVfs::hook = [&journals](const SpyEvent &event) {
            if (event.op == SpyEvent::Open && event.name.endsWith("/pos.db-journal"))
                ++journals;
            return SQLITE_OK;
        };
        QString error;
        QVERIFY2(preparePosDatabase(&error), qPrintable(error));
        SpyVfs::hook = nullptr;
        QCOMPARE(journals, 1);

        Connection c(posDbPath(), POS_DB_KEY.toUtf8());
        QCOMPARE(c.value("SELECT ACCOUNT FROM POS_USER"), QStringLiteral("kept@1001"));
        QVERIFY(c.rows("SELECT name FROM pragma_table_info('POS_ITEM')").contains("PRICING_UOM"));
        QVERIFY(c.rows("SELECT name FROM pragma_table_info('POS_USER')").contains("AUTH"));
        QVERIFY(c.rows("SELECT name FROM pragma_table_info('POS_GUADAN')").contains("IS_PAY"));
    }

    // A plain file is prepared on its encrypted copy, which needs no journal at all.
    void firstStartWritesNoJournal()
    {
        TempAppDir dir;
        int journals = 0;
        SpyVfs::hook = [&journals](const SpyEvent &event) {
            if (event.op == SpyEvent::Open && event.name.endsWith("-journal"))
                ++journals;
            return SQLITE_OK;
        };
        QVERIFY(preparePosDatabase());
        SpyVfs::hook = nullptr;
        QCOMPARE(journals, 0);
        QVERIFY(isPosDbEncrypted());
    }

    // The till must be able to store a sale: a file or folder it cannot write stops the start,
    // with the reason, and is not touched.
    void unwritableFileOrFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "file"
                                        << "数据库文件不可写";
        QTest::newRow("read-only folder") << "folder"
                                          << "数据库所在文件夹不可写";
        QTest::newRow("journal name taken by a folder") << "journal"
                                                        << "无法创建数据库日志文件";
    }
    void unwritableFileOrFolderIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        const QByteArray before = fileBytes(posDbPath());

        const QString target = kind == "file" ? posDbPath() : dir.appDir();
        const QFile::Permissions permissions = QFile::permissions(target);
        Restore restore([=] { QFile::setPermissions(target, permissions); });
        if (kind == "journal") {
            QVERIFY(QDir().mkdir(posDbPath() + "-journal"));
        } else {
            QVERIFY(QFile::setPermissions(
                target, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
            if (!permissionsApply(kind == "file" ? posDbPath() : dir.appPath("probe")))
                QSKIP("permission bits do not apply to this user (root)");
        }

        QString error;
        QVERIFY(!preparePosDatabase(&error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(fileBytes(posDbPath()), before);
    }

    // The start-up purge backs the file up and deletes the old orders; when the disk is full by
    // the time it compacts the file, the VACUUM fails and SQLite rolls it back. The file is whole
    // and holds what the deletion left: the start goes on and the failure is in the log.
    void failedCompactionAfterThePurgeDoesNotStopTheStart()
    {
        TempAppDir dir;
        QVERIFY(preparePosDatabase());
        {
            Connection c(posDbPath(), POS_DB_KEY.toUtf8());
            QCOMPARE(c.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i + 1 < 5000) INSERT INTO POS_ORDER (ID, IS_SYNC, "
                            "CREATION_TIME, ORDER_CONTENT) SELECT 1 + i, 1, '2020-01-01 08:00:00', "
                            "hex(zeroblob(200)) FROM n;"
                            "INSERT INTO POS_ORDER (ID, IS_SYNC, CREATION_TIME) "
                            "VALUES (100000, 0, '2020-01-01 08:00:00')"),
                SQLITE_OK);
        }
        // The deletion's journal is the first, the compaction's the second: from then on every
        // write into pos.db or its journal finds the disk full.
        int journals = 0;
        SpyVfs::hook = [&journals](const SpyEvent &event) {
            if (event.op == SpyEvent::Open && event.name.endsWith("/pos.db-journal"))
                ++journals;
            const bool posDb
                = event.name.endsWith("/pos.db") || event.name.endsWith("/pos.db-journal");
            return journals >= 2 && posDb && event.op == SpyEvent::Write ? SQLITE_FULL : SQLITE_OK;
        };
        QString error;
        const bool started = preparePosDatabase(&error);
        SpyVfs::hook = nullptr;
        QVERIFY2(started, qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(journals, 2);
        QVERIFY2(dir.logBytes().contains("数据库压缩失败"), dir.logBytes().constData());

        Connection c(posDbPath(), POS_DB_KEY.toUtf8());
        QCOMPARE(c.value("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(c.rows("SELECT ID FROM POS_ORDER"), QStringList("100000"));
        QVERIFY(c.value("PRAGMA freelist_count").toInt() > 0); // not compacted
        const QStringList backups = QDir(dir.appDir()).entryList({ "20*.db" }, QDir::Files);
        QCOMPARE(backups.size(), 1);
        Connection backup(dir.appPath(backups.first()), POS_DB_KEY.toUtf8());
        QCOMPARE(backup.value("SELECT COUNT(*) FROM POS_ORDER"), QStringLiteral("5001"));
    }

private:
};

POS_TEST_GUILESS_MAIN(TestDbPrepare)
#include "tst_dbprepare.moc"
