#include "storage/SQL_Table2.h"
#include "storage/SqlTransaction.h"
#include "storage/opendatabase.h"
#include "storage/posdb.h"

#include "core/clock.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "storage/dbconnection.h"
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
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    const QByteArray key = posDbKey().toUtf8();

    sqlite3 *source = nullptr;
    sqlite3 *copy = nullptr;
    int rc = openConnection(posDbPath(), key, &source);
    if (rc == SQLITE_OK)
        rc = openConnection(partial, key, &copy);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK)
        POS_LOG(QStringLiteral("备份数据库失败: [%1] %2")
                    .arg(rc)
                    .arg(QString::fromUtf8(databaseErrorMessage(copy ? copy : source))));
    sqlite3_close(copy);
    sqlite3_close(source);

    if (rc == SQLITE_OK) {
        QFile::remove(target);
        if (QFile::rename(partial, target))
            return true;
        POS_LOG(QStringLiteral("备份数据库失败: 无法写入 %1").arg(target));
    }
    QFile::remove(partial);
    return false;
}

} // namespace

SQL_Table2::SQL_Table2(const QString &tableName)
    : tableName(tableName)
{
    db.setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
    db.open(posDbPath(), posDbKey());
}

SQL_Table2::SQL_Table2(const char *tableName)
    : SQL_Table2(QString::fromUtf8(tableName))
{ }

SQL_Table2::SQL_Table2(const std::string &tableName)
    : SQL_Table2(QString::fromStdString(tableName))
{ }

SQL_Table2::~SQL_Table2() = default;

bool SQL_Table2::tableExists()
{
    return db.tableExists(tableName.toUtf8().constData());
}

void SQL_Table2::upgradeTableColumns(
    const QString &table, const QString &column, const QString &type)
{
    // The test and the addition in one write transaction: another till process cannot add the
    // column in between.
    SqlTransaction transaction(db.handle());
    QString error;
    if (!transaction.begin(SqlTransaction::Mode::Immediate, &error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
    {
        CppSQLite3Query info
            = db.execQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8().constData());
        for (; !info.atEnd(); info.next()) {
            if (column.compare(QString::fromUtf8(info.textValue("name", "")), Qt::CaseInsensitive)
                == 0)
                return;
        }
    }
    db.execute(QStringLiteral("alter table %1 add column [%2] %3;")
                   .arg(table, column, type)
                   .toUtf8()
                   .constData());
    if (!transaction.commit(&error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
}

SQL_Table2::PurgeResult SQL_Table2::purgeSyncedOrders()
{
    const QString backupName = PosClock::now().toString(QStringLiteral("yyyyMMdd")) + ".db";
    // Text comparison: CREATION_TIME is local "yyyy-MM-dd hh:mm:ss", the bound a date.
    static const char *const oldUploaded
        = " FROM POS_ORDER WHERE IS_SYNC = 1 and  CREATION_TIME <  date('now','-7 day')";

    const int count = db.queryInt((std::string("SELECT COUNT(*)") + oldUploaded).c_str(), 0);
    if (count < PURGE_THRESHOLD)
        return PurgeResult::NotNeeded;

    if (!backupPosDb(Platform::exeDirectory() + QLatin1Char('/') + backupName)) {
        POS_LOG(QStringLiteral("未清理已同步订单: 没有备份"));
        return PurgeResult::BackupFailed;
    }
    db.execute((std::string("DELETE") + oldUploaded).c_str());
    db.execute("VACUUM");
    return PurgeResult::Purged;
}
