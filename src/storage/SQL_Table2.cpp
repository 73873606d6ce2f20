/*
 * Gives the journal tables their shared SQLite plumbing on a borrowed SqlConnection: existence
 * tests and creation, column additions, and the purge of old uploaded orders from POS_ORDER.
 * Creation and column addition each make their test again inside an immediate transaction, so
 * another writer cannot come between the test and the change. The purge counts the rows selected
 * by PURGED_ORDERS. Only at PURGE_THRESHOLD or above does it copy the whole database with
 * backupPosDb, then delete and vacuum. checkPurgeable runs the same count and the column-type
 * checks beforehand, without changing anything.
 */
#include "storage/SQL_Table2.h"

#include "core/clock.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "storage/SqlTransaction.h"
#include "storage/opendatabase.h"
#include "storage/posdb.h"
#include "storage/storagelinks.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Copies the whole of "pos.db" into `target` through SQLite's backup interface, so that the copy
// is a consistent database written with the same key as the original. The copy is made under a
// temporary name and renamed at the end: an earlier backup of the same name is replaced only by a
// complete one.
bool backupPosDb(const QString &target)
{
    // The copy is written to "<target>.part". A leftover from an earlier run is removed first, so
    // the backup starts on a new file.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    const QByteArray key = posDbKey().toUtf8();

    // Two connections of its own, separate from the borrowed one, each opened with the same key so
    // the copy can be read like the original.
    SqlConnection source;
    SqlConnection copy;
    SqlResult result = source.open(posDbPath(), key);
    if (result)
        result = copy.open(partial, key);
    if (result) {
        sqlite3_backup *backup
            = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        int rc = SQLITE_OK;
        if (backup) {
            // A page count of -1 copies every page in a single step, and the step answers
            // SQLITE_DONE when the copy is complete.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            // After a complete step, the code from finish is kept, which is SQLITE_OK unless
            // finish failed. Any other step code is kept as it is, so a busy or I/O error from the
            // step is the one reported.
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            // sqlite3_backup_init leaves its error on the destination handle, so the code is read
            // there.
            rc = sqlite3_errcode(copy.handle());
        }
        if (rc != SQLITE_OK)
            result = SqlResult(rc, copy.errorMessage());
    }
    if (!result)
        POS_LOG(QStringLiteral("备份数据库失败: ") + result.text());
    // Both handles are closed before the rename, so the finished copy is no longer open when it is
    // moved into place.
    copy.close();
    source.close();

    if (result) {
        // QFile::rename does not overwrite an existing file, so the old backup of that name is
        // removed first. This happens only after the copy is complete.
        QFile::remove(target);
        if (QFile::rename(partial, target))
            return true;
        POS_LOG(QStringLiteral("备份数据库失败: 无法写入 %1").arg(target));
    }
    QFile::remove(partial);
    return false;
}

} // namespace

SQL_Table2::SQL_Table2(const QString &tableName, SqlConnection &connection)
    : tableName(tableName)
    , db(connection)
{ }

SQL_Table2::SQL_Table2(const char *tableName)
    : SQL_Table2(QString::fromUtf8(tableName))
{ }

SQL_Table2::SQL_Table2(const std::string &tableName)
    : SQL_Table2(QString::fromStdString(tableName))
{ }

SQL_Table2::~SQL_Table2() = default;

SqlResult SQL_Table2::tableExists(bool *exists)
{
    *exists = false;
    // count(*) always yields one row. lower() on both sides lets "pos_wosai" match "POS_WOSAI".
    SqlStatement statement = db.prepare(QStringLiteral(
        "select count(*) from sqlite_master where type='table' and lower(name)=lower(?)"));
    statement.bindText(1, tableName);
    if (statement.next())
        *exists = statement.int64(0) > 0;
    return statement.result();
}

SqlResult SQL_Table2::createWhenMissing(const QString &createStatement)
{
    bool exists = false;
    // The first test runs outside any transaction, so no write lock is taken when the table
    // already exists.
    SqlResult result = tableExists(&exists);
    if (!result || exists)
        return result;
    SqlTransaction transaction(db);
    // Immediate mode takes the write lock at once. The second test, made under that lock, sees a
    // table that another connection created in the meantime.
    result = transaction.begin(SqlTransaction::Mode::Immediate);
    if (result)
        result = tableExists(&exists);
    if (result && !exists)
        result = db.exec(createStatement);
    if (result)
        result = transaction.commit();
    return result;
}

SqlResult SQL_Table2::upgradeTableColumns(
    const QString &table, const QString &column, const QString &type)
{
    // The test and the addition in one write transaction: another till process cannot add the
    // column in between.
    SqlTransaction transaction(db);
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!result)
        return result;
    bool present = false;
    {
        // The table name is written into the text rather than bound. A missing table gives no
        // rows, so present stays false and the ALTER is what fails.
        SqlStatement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (!present && info.next())
            present = column.compare(info.text(info.columnIndex("name")), Qt::CaseInsensitive) == 0;
        result = info.result();
    }
    if (result && !present)
        result = db.exec(
            QStringLiteral("alter table %1 add column [%2] %3;").arg(table, column, type));
    if (result)
        result = transaction.commit();
    return result;
}

// Text comparison: CREATION_TIME is local "yyyy-MM-dd hh:mm:ss", the bound a date.
const QString SQL_Table2::PURGED_ORDERS = QStringLiteral(
    " FROM POS_ORDER WHERE IS_SYNC = 1 and  CREATION_TIME <  date('now','-7 day')");

namespace {

// Uses the same WHERE text as the DELETE, so the count and the deletion select the same rows.
// *count is left unchanged when the query fails.
SqlResult countOldUploaded(SqlConnection &db, qint64 *count)
{
    SqlStatement counting
        = db.prepare(QStringLiteral("SELECT COUNT(*)") + SQL_Table2::PURGED_ORDERS);
    if (counting.next())
        *count = counting.int64(0);
    return counting.result();
}

} // namespace

SqlResult SQL_Table2::checkPurgeable()
{
    // Each refusal below is built from this text.
    const QString refused = QStringLiteral("POS_ORDER 无法清理");
    {
        SqlStatement kind = db.prepare(QStringLiteral(
            "SELECT type FROM sqlite_master WHERE name = 'POS_ORDER' COLLATE NOCASE"));
        // An empty type means nothing named POS_ORDER exists, and a view gives "view". Both are
        // refused below.
        const QString type = kind.next() ? kind.text(0) : QString();
        if (!kind.result())
            return kind.result().within(refused);
        if (type != QLatin1String("table"))
            return SqlResult(
                SQLITE_MISMATCH, refused + QStringLiteral(": 不是数据表 (%1)").arg(type));
    }
    qint64 count = 0;
    // The purge's own count is run here, so a query the purge would fail on is refused now.
    SqlResult result = countOldUploaded(db, &count).within(refused);
    if (!result)
        return result;
    // "IS_SYNC = 1" finds the uploaded orders only when the column holds numbers: a column that
    // keeps texts would have the purge skip them and the upload send them again.
    bool numeric = false;
    {
        SqlStatement info = db.prepare(QStringLiteral("PRAGMA table_info(POS_ORDER)"));
        while (info.next()) {
            if (info.text(info.columnIndex("name"))
                    .compare(QLatin1String("IS_SYNC"), Qt::CaseInsensitive)
                != 0)
                continue;
            // For example, "BOOLEAN" has no INT and none of the other listed words, so it counts
            // as numeric. "VARCHAR" contains CHAR and does not. An empty declared type gives BLOB
            // affinity and also does not count.
            const QString type = info.text(info.columnIndex("type")).toUpper();
            // SQLite's rules of column affinity: INT gives integer, these numeric.
            numeric = type.contains(QLatin1String("INT"))
                || (!type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("CLOB"))
                    && !type.contains(QLatin1String("TEXT"))
                    && !type.contains(QLatin1String("BLOB"))
                    && !type.contains(QLatin1String("REAL"))
                    && !type.contains(QLatin1String("FLOA"))
                    && !type.contains(QLatin1String("DOUB")) && !type.isEmpty());
        }
        if (!info.result())
            return info.result().within(refused);
    }
    if (!numeric)
        return SqlResult(SQLITE_MISMATCH, refused + QStringLiteral(": IS_SYNC 不是整数列"));
    // Even a numeric column keeps a value such as 'yes' as text, or 1.5 as real; those are counted
    // here.
    SqlStatement values = db.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM POS_ORDER WHERE typeof(IS_SYNC) NOT IN ('integer', 'null')"));
    // COUNT(*) returns a row on success. The 0 is only used when the step fails, and the result
    // check that follows catches that case.
    const qint64 other = values.next() ? values.int64(0) : 0;
    if (!values.result())
        return values.result().within(refused);
    if (other > 0)
        return SqlResult(
            SQLITE_MISMATCH, refused + QStringLiteral(": %1 个订单的 IS_SYNC 不是整数").arg(other));
    return SqlResult();
}

SqlResult SQL_Table2::purgeSyncedOrders(PurgeResult *outcome)
{
    if (outcome)
        *outcome = PurgeResult::NotNeeded;
    // The name is eight digits of the PosClock date (year, month, day) followed by ".db".
    const QString backupName = PosClock::now().toString(QStringLiteral("yyyyMMdd")) + ".db";

    qint64 count = 0;
    const SqlResult counted = countOldUploaded(db, &count);
    if (!counted)
        return counted;
    // With the threshold of 5000, 4999 old uploaded orders give success and NotNeeded, while 5000
    // go on to the backup.
    if (count < PURGE_THRESHOLD)
        return SqlResult();

    // The backup goes beside the program, and a backup made earlier on the same day is replaced.
    if (!backupPosDb(Platform::exeDirectory() + QLatin1Char('/') + backupName)) {
        POS_LOG(QStringLiteral("未清理已同步订单: 没有备份"));
        if (outcome)
            *outcome = PurgeResult::BackupFailed;
        // A missing backup is reported through *outcome and the log, not as a failed SqlResult.
        return SqlResult();
    }
    // Runs on the borrowed connection after both backup connections have closed, so the backup
    // file already holds the rows deleted here.
    const SqlResult deleted = db.exec(QStringLiteral("DELETE") + PURGED_ORDERS);
    if (!deleted)
        return deleted;
    PurgeResult done = PurgeResult::Purged;
    // VACUUM rewrites the file to give back the freed pages. SQLite refuses it inside an open
    // transaction, which then ends as NotCompacted.
    const SqlResult vacuumed = db.exec(QStringLiteral("VACUUM"));
    if (!vacuumed) {
        POS_LOG(QStringLiteral("已同步订单已清理, 数据库压缩失败: ") + vacuumed.text());
        done = PurgeResult::NotCompacted;
    }
    if (outcome)
        *outcome = done;
    return SqlResult();
}
