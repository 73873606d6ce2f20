#include "spyvfs.h"
#include "storage/codecvfs.h"
#include "storage/pagecodec.h"
#include "storagetest.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

namespace {

// Key text that most files are created with; other tests build its 32-byte prefix, its 31-byte
// prefix and a form with a trailing zero byte from it.
const QByteArray key = QByteArrayLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");
// A second key. It must never open a file written with key, and rekey moves files to it.
const QByteArray otherKey = QByteArrayLiteral("0F0E0D0C-0B0A-0908-0706-050403020100");
// The SQLite error text that goes with SQLITE_NOTADB, expected whenever the key does not fit the
// file.
const char notADatabase[] = "file is encrypted or is not a database";

// Matches any of the four open flags SQLite gives scratch files: temp database, temp journal,
// transient database and sub-journal. Main databases and their rollback journals do not match.
bool isTemporary(int flags)
{
    return flags
        & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB
            | SQLITE_OPEN_SUBJOURNAL);
}

// The stored file decrypted page by page with the codec key.
QByteArray decryptedFile(const QString &path, const QByteArray &keyText, int pageSize)
{
    // Decrypts in place over a copy of the file, with the same buffer as source and destination.
    QByteArray bytes = fileBytes(path);
    // Pages are numbered from 1, so the page at byte offset start is start / pageSize + 1; for
    // example, offset 2048 at page size 1024 is page 3. A trailing part page shorter than pageSize
    // is left as stored. If any page fails, the result is empty, which makes every caller's prefix
    // check fail.
    PageCipher cipher;
    const CodecKey codecKey = deriveCodecKey(keyText);
    for (int start = 0; start + pageSize <= bytes.size(); start += pageSize) {
        quint8 *page = reinterpret_cast<quint8 *>(bytes.data()) + start;
        if (!cipher.pageCodecAes(
                codecKey, quint32(start / pageSize + 1), false, page, page, pageSize))
            return QByteArray();
    }
    return bytes;
}

} // namespace

// The encrypting VFS: the file it writes, reads of every shape, journals, temporary files, the
// key entry points and the key pragmas.
class TestCodecVfs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must run before registerCodecVfs; the next check then proves that the codec VFS, not the
        // spy, is the default that sqlite3_vfs_find(nullptr) returns.
        SpyVfs::install();
        QVERIFY(registerCodecVfs());
        QCOMPARE(sqlite3_vfs_find(nullptr)->zName, codecVfsName());
    }

    // Hooks capture test locals by reference, so clearing the hook here keeps a later test from
    // calling a lambda whose captures are gone.
    void cleanup() { SpyVfs::hook = nullptr; }

    void roundTripAtEveryPageSize_data()
    {
        QTest::addColumn<int>("pageSize");
        // The smallest and largest page sizes SQLite allows, plus two common ones between them.
        for (int size : { 512, 1024, 4096, 65536 })
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void roundTripAtEveryPageSize()
    {
        QFETCH(int, pageSize);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 300, pageSize), SQLITE_OK);

        const QByteArray stored = fileBytes(path);
        // Page 1 of a plain database starts with the SQLite magic text, so an encrypted page 1
        // must not.
        QVERIFY(!stored.startsWith("SQLite format 3"));
        // kRowMarker appears in every row's text, so finding it in the stored bytes would mean row
        // data reached the disk unencrypted.
        QVERIFY(!stored.contains(kRowMarker));
        // Encryption keeps each page the same size, so the file is still a whole number of pages.
        QCOMPARE(stored.size() % pageSize, 0);
        const QByteArray plain = decryptedFile(path, key, pageSize);
        // The length 16 includes the terminating zero byte, which is part of SQLite's magic
        // header.
        QVERIFY(plain.startsWith(QByteArray("SQLite format 3", 16)));
        // Header byte 20 is the per-page reserved space. With zero reserved bytes, the codec
        // stores nothing extra inside a page, and the decrypted page is exactly what a plain
        // database would hold.
        QCOMPARE(plain[20], '\0'); // no reserved bytes
        QVERIFY(plain.contains(kRowMarker));

        QCOMPARE(checkedItems(path, key), checkedItemRows(1, 300));
        QCOMPARE(Connection(path, key).value("PRAGMA page_size"), QString::number(pageSize));
    }

    void wrongOrMissingKeyFailsWith26_data()
    {
        QTest::addColumn<QByteArray>("keyText");
        QTest::newRow("no key") << QByteArray();
        QTest::newRow("other key") << otherKey;
        // Together with the next test, this shows that only the first 32 bytes of the key text
        // count: a 31-byte prefix fails here, while 32, 36 or 37 bytes with the same start all
        // open the same file.
        QTest::newRow("31-byte prefix") << key.left(31);
    }
    void wrongOrMissingKeyFailsWith26()
    {
        QFETCH(QByteArray, keyText);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 50), SQLITE_OK);
        Connection c(path, keyText);
        QCOMPARE(c.openResult(), SQLITE_OK); // a key is not checked at open
        int rc = SQLITE_OK;
        // value reports the step result through rc; the first statement is where the key is first
        // used on page 1.
        c.value("SELECT count(*) FROM POS_ITEM", &rc);
        QCOMPARE(rc, SQLITE_NOTADB);
        QCOMPARE(databaseErrorMessage(c.db()), notADatabase);
    }

    void keyFormsSharingTheFirst32BytesOpenTheSameFile_data()
    {
        QTest::addColumn<QByteArray>("keyText");
        QTest::newRow("32 bytes") << key.left(32);
        QTest::newRow("36 bytes") << key;
        QTest::newRow("37 bytes with the zero") << key + '\0';
    }
    void keyFormsSharingTheFirst32BytesOpenTheSameFile()
    {
        QFETCH(QByteArray, keyText);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        // The file is written with the 37-byte form, including the zero byte. Each shorter form in
        // the data table must still read all 40 rows.
        QCOMPARE(createItems(path, key + '\0', 40), SQLITE_OK);
        Connection c(path, keyText);
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 40));
    }

    void readsOfAnyOffsetAndLengthDecrypt_data()
    {
        // A negative offset counts from the end of the file.
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("amount");
        // Row data assumes page size 1024. "Across a page boundary" reads bytes 1000 to 1099 of
        // pages 1 and 2. "Inside a page" reads 11 bytes at 5157 in page 6. "Several pages" reads
        // from 3000 to 7999, covering parts of pages 3 and 8 and all of pages 4 to 7.
        QTest::newRow("header") << qint64(0) << 100;
        QTest::newRow("change counter") << qint64(24) << 16;
        QTest::newRow("page 1 guessed too large") << qint64(0) << 4096;
        QTest::newRow("page 3") << qint64(2048) << 1024;
        QTest::newRow("across a page boundary") << qint64(1000) << 100;
        QTest::newRow("inside a page, unaligned") << qint64(5 * 1024 + 37) << 11;
        QTest::newRow("several pages, unaligned") << qint64(3000) << 5000;
        // Resolved against the file size: the last 1024-byte page, then 1024 bytes beyond the end,
        // which must come back as zeros with a short-read result.
        QTest::newRow("last page and past the end") << qint64(-1024) << 2048;
        QTest::newRow("unaligned, past the end") << qint64(-10) << 100;
    }
    void readsOfAnyOffsetAndLengthDecrypt()
    {
        QFETCH(qint64, offset);
        QFETCH(int, amount);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 150, 1024), SQLITE_OK);
        const QByteArray plain = decryptedFile(path, key, 1024);
        // decryptedFile keeps the stored length, so plain.size() is also the file size that xRead
        // sees.
        if (offset < 0)
            offset += plain.size();
        // mid stops at the end of the data, so expected is shorter than amount whenever the read
        // runs past the end of the file.
        const QByteArray expected = plain.mid(int(offset), amount);

        // Straight after the open, with no statement run yet.
        Connection c(path, key);
        sqlite3_file *file = nullptr;
        // Takes the main database's sqlite3_file so that xRead is called directly, with no pager
        // in between choosing offsets or sizes.
        QCOMPARE(sqlite3_file_control(c.db(), "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
        // The buffer is prefilled with 0x55 so that a byte the read neither decrypts nor
        // zero-fills shows up in the comparison.
        QByteArray buffer(amount, '\x55');
        // SQLite's VFS rule for a read past the end is SQLITE_IOERR_SHORT_READ with the missing
        // tail zeroed. For example, "unaligned, past the end" gets 10 real bytes followed by 90
        // zeros.
        QCOMPARE(file->pMethods->xRead(file, buffer.data(), amount, offset),
            expected.size() == amount ? SQLITE_OK : SQLITE_IOERR_SHORT_READ);
        QCOMPARE(buffer, expected + QByteArray(amount - expected.size(), '\0'));
    }

    void hotJournalIsPlayedBackWithTheKey()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 200, 1024), SQLITE_OK);
        const QByteArray committed = fileBytes(path);

        // A transaction larger than the page cache writes pages before it commits; a copy of the
        // files taken then is what a crash leaves behind.
        Connection writer(path, key);
        // A cache of 5 pages cannot hold an update of every row, so changed pages are written to
        // the file, and their originals go to the journal, before any commit.
        QCOMPARE(writer.exec("PRAGMA cache_size=5; BEGIN; UPDATE POS_ITEM SET PRICE = -PRICE;"),
            SQLITE_OK);
        // Adds 600 rows (IDs 201 to 800) inside the same open transaction, which grows both the
        // file and the journal further.
        QCOMPARE(insertItemsInOpenTransaction(writer.db(), 201, 600), SQLITE_OK);
        const QString crashed = dir.appPath("crashed.db");
        // The main file and its journal are both copied while the transaction is still open. After
        // ROLLBACK, the original file no longer looks like a crash.
        QVERIFY(QFile::copy(path, crashed));
        QVERIFY(QFile::copy(path + "-journal", crashed + "-journal"));
        QCOMPARE(writer.exec("ROLLBACK"), SQLITE_OK);
        writer.close();

        QVERIFY(fileBytes(crashed) != committed); // pages of the transaction reached the file
        const QByteArray journal = fileBytes(crashed + "-journal");
        // More than 20 pages of 1024 bytes went to the journal.
        QVERIFY(journal.size() > 20 * 1024);
        QVERIFY(!journal.contains(kRowMarker)); // the old pages are stored encrypted

        // Opening the crashed copy with the key must replay the journal: the rows come back, the
        // journal is deleted, and the file is byte for byte the committed one.
        QCOMPARE(checkedItems(crashed, key), checkedItemRows(1, 200));
        QVERIFY(!QFileInfo::exists(crashed + "-journal"));
        QCOMPARE(fileBytes(crashed), committed);
    }

    void temporaryFilesNeverReachTheDiskInTheClear()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 2000), SQLITE_OK);
        int opened = 0;
        QByteArray written;
        // Counts opens of scratch files and collects every byte written to them. Returning
        // SQLITE_OK lets every operation proceed unchanged.
        SpyVfs::hook = [&](const SpyEvent &event) {
            if (isTemporary(event.flags) && event.op == SpyEvent::Open)
                ++opened;
            if (isTemporary(event.flags) && event.op == SpyEvent::Write)
                written.append(static_cast<const char *>(event.data), event.amount);
            return SQLITE_OK;
        };
        // Uses temp tables, an ORDER BY sort, and a UNIQUE index updated in a transaction. The
        // final UPDATE gives every V the same value, so it fails on UNIQUE through the statement
        // journal while the transaction stays open for the COMMIT that follows.
        const char *workload
            = "PRAGMA cache_size=20; PRAGMA temp.cache_size=20;"
              "CREATE TEMP TABLE COPY AS SELECT * FROM POS_ITEM;"
              "CREATE TEMP TABLE SORTED AS SELECT NOTE FROM POS_ITEM ORDER BY NOTE DESC;"
              "CREATE TABLE U(ID INTEGER PRIMARY KEY, V UNIQUE); INSERT INTO U SELECT ID, NOTE "
              "FROM "
              "POS_ITEM; BEGIN; UPDATE U SET V = V || 'x'; UPDATE U SET V = 'same';";

        // The till's connections keep them in memory.
        {
            Connection c(path, key);
            QCOMPARE(c.exec(workload), SQLITE_CONSTRAINT); // the last update rolls back alone
            // U is dropped so that the second run of the workload can create it again.
            QCOMPARE(c.exec("COMMIT; DROP TABLE U; VACUUM"), SQLITE_OK);
        }
        QCOMPARE(opened, 0);

        // A connection that keeps them on disk writes them encrypted.
        {
            Connection c(path, key);
            // temp_store=FILE overrides the connection's in-memory setting, so temp tables, sorts
            // and the sub-journal go through the VFS as files.
            QCOMPARE(c.exec(QByteArray("PRAGMA temp_store=FILE;") + workload), SQLITE_CONSTRAINT);
            QCOMPARE(c.exec("COMMIT; VACUUM"), SQLITE_OK);
            QCOMPARE(c.rows(itemQuery()), itemRows(1, 2000));
        }
        QVERIFY(opened > 0);
        // More than 100 KiB reached scratch files without a single kRowMarker, so that content was
        // encrypted.
        QVERIFY(written.size() > 100 * 1024);
        QVERIFY(!written.contains(kRowMarker));
    }

    void vacuumKeepsDataAndPageSize()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 600, 1024), SQLITE_OK);
        {
            Connection c(path, key);
            // Removes 300 of the 600 rows, which leaves free pages in the file for VACUUM to
            // reclaim.
            QCOMPARE(c.exec("DELETE FROM POS_ITEM WHERE ID BETWEEN 101 AND 400"), SQLITE_OK);
            QVERIFY(c.value("PRAGMA freelist_count").toInt() > 10);
            // A page-size change before VACUUM is dropped on an encrypted database.
            QCOMPARE(c.exec("PRAGMA page_size=4096; VACUUM"), SQLITE_OK);
            // VACUUM rebuilt the file, so no free page remains.
            QCOMPARE(c.value("PRAGMA freelist_count"), QStringLiteral("0"));
        }
        const QByteArray stored = fileBytes(path);
        QVERIFY(!stored.startsWith("SQLite format 3"));
        QVERIFY(!stored.contains(kRowMarker));
        QCOMPARE(Connection(path, key).value("PRAGMA page_size"), QStringLiteral("1024"));
        // The rows left are 1 to 100 and 401 to 600. The second block is the 200 rows starting at
        // 401, appended with itemRows rather than checkedItemRows.
        QCOMPARE(checkedItems(path, key), checkedItemRows(1, 100) + itemRows(401, 200));
    }

    void keyPragmasSetTheKey_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::newRow("key") << QStringLiteral("PRAGMA key='%1'").arg(QLatin1String(key));
        QTest::newRow("hexkey")
            << QStringLiteral("PRAGMA hexkey='%1'").arg(QLatin1String(key.toHex()));
        QTest::newRow("main.key") << QStringLiteral("PRAGMA main.key='%1'").arg(QLatin1String(key));
    }
    void keyPragmasSetTheKey()
    {
        QFETCH(QString, pragma);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 30), SQLITE_OK);
        Connection c(path);
        QCOMPARE(c.value(pragma), QStringLiteral("ok"));
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 30));
    }

    void rekeyMovesTheFileToTheNewKey_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("how");
        QTest::newRow("plain to key") << QByteArray() << key << "sqlite3_rekey";
        QTest::newRow("plain to key, pragma") << QByteArray() << key << "PRAGMA rekey='%1'";
        QTest::newRow("change") << key << otherKey << "sqlite3_rekey";
        QTest::newRow("change, hex pragma") << key << otherKey << "PRAGMA hexrekey='%2'";
        QTest::newRow("decrypt") << key << QByteArray() << "sqlite3_rekey";
    }
    void rekeyMovesTheFileToTheNewKey()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, how);
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, from, 300, 1024), SQLITE_OK);
        {
            Connection c(path, from);
            if (how == QLatin1String("sqlite3_rekey"))
                QCOMPARE(sqlite3_rekey(c.db(), to.constData(), int(to.size())), SQLITE_OK);
            else
                QCOMPARE(c.value(QString(how)
                                     .replace("%1", QLatin1String(to))
                                     .replace("%2", QLatin1String(to.toHex()))),
                    QStringLiteral("ok"));
            QCOMPARE(c.rows(itemQuery()), itemRows(1, 300));
            // Rows written after the rekey must also use the new key, which the checks on the
            // closed file confirm.
            QCOMPARE(insertItems(c.db(), 301, 20), SQLITE_OK);
        }
        const QByteArray stored = fileBytes(path);
        // The plain header and kRowMarker appear in the stored bytes exactly when the new key is
        // empty.
        QCOMPARE(stored.startsWith("SQLite format 3"), to.isEmpty());
        QCOMPARE(stored.contains(kRowMarker), to.isEmpty());
        QCOMPARE(checkedItems(path, to), checkedItemRows(1, 320));
        // After a change between two keys, the old key must be refused with SQLITE_NOTADB.
        if (!from.isEmpty() && !to.isEmpty()) {
            Connection c(path, from);
            int rc = SQLITE_OK;
            c.value("SELECT count(*) FROM POS_ITEM", &rc);
            QCOMPARE(rc, SQLITE_NOTADB);
        }
    }

    void rekeyOfANewDatabaseWritesOneEncryptedPage()
    {
        TempAppDir dir;
        const QString path = dir.appPath("new.db");
        {
            Connection c(path);
            QCOMPARE(sqlite3_rekey(c.db(), key.constData(), int(key.size())), SQLITE_OK);
        }
        const QByteArray stored = fileBytes(path);
        // Rekeying an empty new database writes one page, 4096 bytes here, and that page is
        // already encrypted.
        QCOMPARE(stored.size(), 4096);
        QVERIFY(!stored.startsWith("SQLite format 3"));
        Connection c(path, key);
        QCOMPARE(c.value("SELECT count(*) FROM sqlite_master"), QStringLiteral("0"));
    }

    void rekeyWithoutAKeyLeavesAPlainFileAlone()
    {
        TempAppDir dir;
        const QString path = dir.appPath("plain.db");
        QCOMPARE(createItems(path, QByteArray(), 30), SQLITE_OK);
        const QByteArray before = fileBytes(path);
        {
            Connection c(path);
            // Both an empty key and a null pointer with a nonzero length count as no key. Neither
            // call changes a plain file's bytes.
            QCOMPARE(sqlite3_rekey(c.db(), "", 0), SQLITE_OK);
            QCOMPARE(sqlite3_rekey(c.db(), nullptr, 5), SQLITE_OK);
        }
        QCOMPARE(fileBytes(path), before);
    }

    void failedRekeyKeepsTheOldKey()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 300), SQLITE_OK);
        {
            Connection c(path, key);
            Connection reader(path, key);
            // BEGIN and a SELECT hold a read lock, so the rekey cannot rewrite the file and
            // returns SQLITE_BUSY.
            QCOMPARE(reader.exec("BEGIN; SELECT count(*) FROM POS_ITEM;"), SQLITE_OK);
            QCOMPARE(
                sqlite3_rekey(c.db(), otherKey.constData(), int(otherKey.size())), SQLITE_BUSY);
            QCOMPARE(reader.exec("COMMIT"), SQLITE_OK);
            // The writing connection still uses the old key after the failed rekey, which the
            // final read with key confirms.
            QCOMPARE(insertItems(c.db(), 301, 30), SQLITE_OK);
        }
        Connection c(path, key);
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 330));
    }

    void rekeyRolledBackAfterWritingPagesKeepsTheOldKey()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 400, 1024), SQLITE_OK);
        int writes = 0;
        bool armed = true;
        // The first read after pages went to the file fails: VACUUM stops and is rolled back,
        // and the journal puts the written pages back.
        SpyVfs::hook = [&](const SpyEvent &event) {
            // Only the main items.db file is counted or failed; journals and other files pass
            // through.
            if (!(event.flags & SQLITE_OPEN_MAIN_DB) || !event.name.endsWith("items.db"))
                return SQLITE_OK;
            writes += event.op == SpyEvent::Write;
            // armed makes the failure happen once: the first read of the main file after a write
            // has reached it.
            if (event.op == SpyEvent::Read && writes > 0 && armed) {
                armed = false;
                return SQLITE_IOERR_READ;
            }
            return SQLITE_OK;
        };
        Connection c(path, key);
        // A small cache makes the rekey spill rewritten pages to the file before it finishes.
        QCOMPARE(c.exec("PRAGMA cache_size=8"), SQLITE_OK);
        // & 0xFF reduces the extended result code to its primary code.
        QCOMPARE(
            sqlite3_rekey(c.db(), otherKey.constData(), int(otherKey.size())) & 0xFF, SQLITE_IOERR);
        SpyVfs::hook = nullptr;
        QVERIFY(writes > 0);
        QVERIFY(!armed);
        // After the rollback, the connection still reads and writes with the old key, and a fresh
        // connection with key reads all 405 rows.
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 400));
        QCOMPARE(insertItems(c.db(), 401, 5), SQLITE_OK);
        c.close();

        QCOMPARE(checkedItems(path, key), checkedItemRows(1, 405));
    }

    void walIsRefused()
    {
        TempAppDir dir;
        const QString path = dir.appPath("items.db");
        QCOMPARE(createItems(path, key, 10), SQLITE_OK);
        Connection c(path, key);
        // In exclusive locking mode SQLite can run WAL without shared memory. The request is
        // refused even so, and the journal mode stays delete.
        QCOMPARE(c.exec("PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
        QCOMPARE(c.exec("PRAGMA journal_mode=WAL"), SQLITE_ERROR);
        QCOMPARE(c.value("PRAGMA journal_mode"), QStringLiteral("delete"));
        QCOMPARE(c.rows(itemQuery()), itemRows(1, 10));
    }

    void keyEntryPointsOnConnectionsTheyCannotEncrypt()
    {
        // A null connection is misuse, while a :memory: database takes a key and returns
        // SQLITE_OK.
        QCOMPARE(sqlite3_key(nullptr, key.constData(), 36), SQLITE_MISUSE);
        sqlite3 *memory = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &memory), SQLITE_OK);
        QCOMPARE(sqlite3_key(memory, key.constData(), 36), SQLITE_OK); // nothing reaches a disk
        sqlite3_close(memory);

        TempAppDir dir;
        sqlite3 *other = nullptr;
        // This connection is opened on the "unix" VFS and not on the codec VFS, so key and rekey
        // calls on it are misuse.
        QCOMPARE(sqlite3_open_v2(dir.appPath("other.db").toUtf8().constData(), &other,
                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"),
            SQLITE_OK);
        QCOMPARE(sqlite3_key(other, key.constData(), 36), SQLITE_MISUSE);
        QCOMPARE(sqlite3_rekey(other, key.constData(), 36), SQLITE_MISUSE);
        sqlite3_close(other);
    }

    // A file attached to an encrypted database without a KEY takes the main database's key: it
    // is written encrypted, and any connection on that key reads it back by attaching it.
    void attachedNewFileIsEncryptedWithTheMainKey()
    {
        TempAppDir dir;
        const QString attached = dir.appPath("attached.db");
        {
            Connection c(dir.appPath("main.db"), key);
            QCOMPARE(insertItems(c.db(), 1, 300), SQLITE_OK);
            QCOMPARE(c.exec(QStringLiteral("ATTACH '%1' AS side").arg(attached)), SQLITE_OK);
            QCOMPARE(
                c.exec("CREATE TABLE side.POS_ITEM AS SELECT * FROM main.POS_ITEM"), SQLITE_OK);
            QCOMPARE(c.exec("DETACH side"), SQLITE_OK);
        }
        const QByteArray stored = fileBytes(attached);
        QVERIFY(stored.size() > 4096);
        QVERIFY(!stored.startsWith("SQLite format 3"));
        QVERIFY(!stored.contains(kRowMarker));
        // The attached file uses 4096-byte pages, and decrypting them with the main key yields the
        // plain header.
        QCOMPARE(decryptedFile(attached, key, 4096).left(15), QByteArray("SQLite format 3"));

        // A different main file that shares only the key can attach and read the side file without
        // a KEY clause.
        Connection second(dir.appPath("second.db"), key);
        QCOMPARE(second.exec(QStringLiteral("ATTACH '%1' AS side").arg(attached)), SQLITE_OK);
        QCOMPARE(second.rows("SELECT ID, NAME, PRICE, NOTE FROM side.POS_ITEM ORDER BY ID"),
            itemRows(1, 300));
        QCOMPARE(second.value("PRAGMA side.integrity_check"), QStringLiteral("ok"));
        // The file on its own is an encrypted database like any other.
        QCOMPARE(checkedItems(attached, key), checkedItemRows(1, 300));
    }

    void attachedPlainFileIsRefusedWith26()
    {
        TempAppDir dir;
        const QString plain = dir.appPath("plain.db");
        QCOMPARE(createItems(plain, QByteArray(), 20), SQLITE_OK);
        const QByteArray before = fileBytes(plain);

        Connection c(dir.appPath("main.db"), key);
        QCOMPARE(c.exec("CREATE TABLE T(X)"), SQLITE_OK);
        QCOMPARE(c.exec(QStringLiteral("ATTACH '%1' AS side").arg(plain)), SQLITE_NOTADB);
        QCOMPARE(QByteArray(databaseErrorMessage(c.db())), QByteArray(notADatabase));
        // A failed ATTACH leaves the plain file untouched.
        QCOMPARE(fileBytes(plain), before);
    }

    // The KEY clause decides where there is one; a plain main database attaches files plain.
    void attachedFileKeys_data()
    {
        QTest::addColumn<QByteArray>("mainKey");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QByteArray>("fileKey"); // what the attached file is written with
        // fileKey is the key the test then opens the attached file with. An empty fileKey also
        // means the file must start with the plain header.
        QTest::newRow("main encrypted, no KEY") << key << QString() << key;
        QTest::newRow("main encrypted, KEY NULL") << key << QString(" KEY NULL") << key;
        QTest::newRow("main encrypted, other KEY")
            << key << QString::fromLatin1(" KEY '" + otherKey + "'") << otherKey;
        QTest::newRow("main encrypted, KEY as blob")
            << key << QString::fromLatin1(" KEY x'" + otherKey.toHex() + "';") << otherKey;
        QTest::newRow("main encrypted, empty KEY: plain")
            << key << QString(" KEY ''") << QByteArray();
        QTest::newRow("main plain, no KEY: plain") << QByteArray() << QString() << QByteArray();
        QTest::newRow("main plain, KEY")
            << QByteArray() << QString(" KEY 'a''b'") << QByteArray("a'b");
    }
    void attachedFileKeys()
    {
        QFETCH(QByteArray, mainKey);
        QFETCH(QString, clause);
        QFETCH(QByteArray, fileKey);
        TempAppDir dir;
        const QString attached = dir.appPath("attached.db");
        {
            Connection c(dir.appPath("main.db"), mainKey);
            QCOMPARE(
                c.exec(QStringLiteral("ATTACH '%1' AS [key]%2").arg(attached, clause)), SQLITE_OK);
            QCOMPARE(c.exec("CREATE TABLE [key].T(X); INSERT INTO [key].T VALUES(42)"), SQLITE_OK);
        }
        QCOMPARE(fileBytes(attached).startsWith("SQLite format 3"), fileKey.isEmpty());
        Connection reader(attached, fileKey);
        QCOMPARE(reader.value("SELECT X FROM T"), QStringLiteral("42"));
    }

    void attachKeyFromABoundParameter()
    {
        TempAppDir dir;
        const QString attached = dir.appPath("attached.db");
        Connection c(dir.appPath("main.db"), key);
        sqlite3_stmt *statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(c.db(), "ATTACH ?1 AS side KEY ?2", -1, &statement, nullptr),
            SQLITE_OK);
        const QByteArray path = attached.toUtf8();
        sqlite3_bind_text(statement, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        // SQLITE_STATIC needs the bytes to stay valid while the statement runs, which holds for a
        // namespace constant.
        sqlite3_bind_text(statement, 2, otherKey.constData(), int(otherKey.size()), SQLITE_STATIC);
        QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        QCOMPARE(c.exec("CREATE TABLE side.T(X); INSERT INTO side.T VALUES(7)"), SQLITE_OK);
        QCOMPARE(c.exec("DETACH side"), SQLITE_OK);
        QCOMPARE(Connection(attached, otherKey).value("SELECT X FROM T"), QStringLiteral("7"));

        // A key that is an expression is not guessed at: the file is not opened.
        QCOMPARE(c.exec(QStringLiteral("ATTACH '%1' AS side KEY 'a' || 'b'").arg(attached)),
            SQLITE_CANTOPEN);
        QCOMPARE(
            c.exec(QStringLiteral("ATTACH '%1' AS side KEY 5").arg(attached)), SQLITE_CANTOPEN);
        // A connection opened afterwards on this thread is not taken for an attachment.
        Connection plain(dir.appPath("plain.db"));
        QCOMPARE(plain.exec("CREATE TABLE T(X)"), SQLITE_OK);
        // The new connection gets no key from the earlier ATTACH calls, so its file is written
        // plain.
        QVERIFY(fileBytes(dir.appPath("plain.db")).startsWith("SQLite format 3"));
    }

private:
    static int insertItemsInOpenTransaction(sqlite3 *db, int first, int count)
    {
        return sqlite3_exec(db,
            QStringLiteral(
                "WITH RECURSIVE N(I) AS (SELECT %1 UNION ALL SELECT I + 1 FROM N WHERE I "
                "< %2) INSERT INTO POS_ITEM SELECT I, 'n' || I, I, '%3' || I FROM N")
                .arg(first)
                .arg(first + count - 1)
                .arg(QLatin1String(kRowMarker))
                .toUtf8()
                .constData(),
            nullptr, nullptr, nullptr);
    }
};

POS_TEST_GUILESS_MAIN(TestCodecVfs)
#include "tst_codecvfs.moc"
