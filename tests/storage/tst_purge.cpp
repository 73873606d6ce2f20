/*
 * Tests the purge of old, uploaded orders from POS_ORDER. SQL_Table2::purgeSyncedOrders must
 * delete them only when enough of them exist, first writing a backup named for the test clock's
 * day, and then leave no free pages in the file. preparePosDatabase must do the same at start.
 * Orders are inserted straight through a DbProbe with a recursive SQL counter, and a TestClock
 * fixes the day so the backup name is known in advance. A failed backup must leave every order in
 * place and put the failure in the log.
 */
#include "storage/SQL_Table2.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The test clock's fixed time; BACKUP is the file name the purge is expected to give that day's
// backup.
const QDateTime TODAY(QDate(2024, 3, 15), QTime(10, 0));
const QString BACKUP = "20240315.db";

// Adds orders with ids from `firstId` on. Old ones were created years ago, recent ones now.
bool addOrders(DbProbe &probe, int firstId, int count, bool uploaded, bool old)
{
    // The recursive counter would still yield its seed row for a count of 0, so that case returns
    // before any SQL runs.
    if (count == 0)
        return true;
    // n runs from 0 to count - 1, so the ids run from firstId to firstId + count - 1 (for example,
    // 100000 to 100009 for ten). Each order carries 400 hex digits of content. Old orders get a
    // fixed creation time years back; recent ones get SQLite's local now.
    return probe.run(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %2) "
        "INSERT INTO POS_ORDER (ID, IS_SYNC, CREATION_TIME, ORDER_CONTENT) "
        "SELECT %1 + i, %3, %4, hex(zeroblob(200)) FROM n")
                         .arg(firstId)
                         .arg(count)
                         .arg(uploaded ? 1 : 0)
                         .arg(old ? "'2020-01-01 08:00:00'" : "datetime('now','localtime')"));
}

// The condition is pasted into the SQL as it is; for example, "1" counts every order.
qint64 countWhere(DbProbe &probe, const QString &condition)
{
    return probe.number("SELECT COUNT(*) FROM POS_ORDER WHERE " + condition);
}

} // namespace

class TestPurge : public QObject
{
    Q_OBJECT

private slots:
    // Sends the log to the daily file that noBackupNoPurge reads through dir.logBytes().
    void initTestCase() { TestSetup::logToDailyFile(); }

    void purgesOnlyManyOldUploadedOrders_data()
    {
        QTest::addColumn<int>("oldUploaded");
        QTest::addColumn<int>("oldWaiting");
        QTest::addColumn<int>("recentUploaded");
        QTest::addColumn<bool>("purged");
        // Only old uploaded orders count toward the threshold: 5000 purges and 4999 does not,
        // while many recent uploaded orders or many old waiting orders purge nothing.
        QTest::newRow("one short of the threshold") << 4999 << 10 << 10 << false;
        QTest::newRow("at the threshold") << 5000 << 10 << 10 << true;
        QTest::newRow("many recent uploaded orders") << 10 << 0 << 6000 << false;
        QTest::newRow("many orders not uploaded") << 0 << 6000 << 0 << false;
    }

    void purgesOnlyManyOldUploadedOrders()
    {
        QFETCH(int, oldUploaded);
        QFETCH(int, oldWaiting);
        QFETCH(int, recentUploaded);
        QFETCH(bool, purged);
        TempAppDir dir;
        TestClock clock(TODAY);
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QVERIFY(addOrders(probe, 1, oldUploaded, true, true));
        QVERIFY(addOrders(probe, 100000, oldWaiting, false, true));
        QVERIFY(addOrders(probe, 200000, recentUploaded, true, false));

        SQL_Table2 table("POS_ORDER");
        // The starting value is one that no row expects, so the comparison proves that
        // purgeSyncedOrders wrote the outcome.
        SQL_Table2::PurgeResult outcome = SQL_Table2::PurgeResult::BackupFailed;
        QVERIFY(table.purgeSyncedOrders(&outcome));
        QCOMPARE(
            outcome, purged ? SQL_Table2::PurgeResult::Purged : SQL_Table2::PurgeResult::NotNeeded);

        QCOMPARE(QFile::exists(dir.appPath(BACKUP)), purged);
        // Given the id ranges used above, ids below 100000 are exactly the old uploaded orders,
        // and only they may go.
        QCOMPARE(countWhere(probe, "ID < 100000"), qint64(purged ? 0 : oldUploaded));
        QCOMPARE(countWhere(probe, "IS_SYNC = 0"), qint64(oldWaiting));
        QCOMPARE(countWhere(probe, "ID >= 200000"), qint64(recentUploaded));
        if (purged) {
            // Compacted: the deleted rows' pages went back to the file system.
            QCOMPARE(probe.number("PRAGMA freelist_count"), qint64(0));
            // The backup is taken before deleting, so it must hold every order and pass the
            // integrity check.
            DbProbe backup(dir.appPath(BACKUP));
            QCOMPARE(backup.number("SELECT COUNT(*) FROM POS_ORDER"),
                qint64(oldUploaded + oldWaiting + recentUploaded));
            QCOMPARE(backup.text("PRAGMA integrity_check"), QString("ok"));
        }
    }

    void startUpPurgesAndReplacesTheDaysBackup()
    {
        TempAppDir dir;
        TestClock clock(TODAY);
        QVERIFY(preparePosDatabase());
        {
            DbProbe probe(dir.appPath("pos.db"));
            QVERIFY(addOrders(probe, 1, 5000, true, true));
            QVERIFY(addOrders(probe, 100000, 3, false, true));
        }
        // An earlier backup of the day, and a copy that an interrupted backup left behind.
        for (const QString &name : { BACKUP, BACKUP + ".part" }) {
            QFile stale(dir.appPath(name));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("not a database");
        }

        // The second start must purge the 5000 old uploaded orders, overwrite the stale backup
        // with a real database and remove the .part leftover, leaving the 3 waiting orders.
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(countWhere(probe, "1"), qint64(3));
        DbProbe backup(dir.appPath(BACKUP));
        QCOMPARE(backup.number("SELECT COUNT(*) FROM POS_ORDER"), qint64(5003));
        QVERIFY(!QFile::exists(dir.appPath(BACKUP + ".part")));
        // Only the day's backup and the database may remain among the *.db names.
        QCOMPARE(QDir(dir.appDir()).entryList({ "*.db" }), QStringList({ BACKUP, "pos.db" }));
    }

    void noBackupNoPurge()
    {
        TempAppDir dir;
        TestClock clock(TODAY);
        QVERIFY(preparePosDatabase());
        DbProbe probe(dir.appPath("pos.db"));
        QVERIFY(addOrders(probe, 1, 5000, true, true));
        // A folder where the backup must go.
        QVERIFY(QDir(dir.appDir()).mkdir(BACKUP));

        SQL_Table2 table("POS_ORDER");
        SQL_Table2::PurgeResult outcome = SQL_Table2::PurgeResult::Purged;
        // The call still returns true when the backup cannot be written. The outcome reports the
        // failure, and not one order is deleted.
        QVERIFY(table.purgeSyncedOrders(&outcome));
        QCOMPARE(outcome, SQL_Table2::PurgeResult::BackupFailed);
        QCOMPARE(countWhere(probe, "1"), qint64(5000));
        QVERIFY(QFileInfo(dir.appPath(BACKUP)).isDir());
        // The leftover .part copy is removed even when the backup fails.
        QVERIFY(!QFile::exists(dir.appPath(BACKUP + ".part")));
        QVERIFY(dir.logBytes().contains("备份数据库失败"));
    }
};

POS_TEST_GUILESS_MAIN(TestPurge)
#include "tst_purge.moc"
