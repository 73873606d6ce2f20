/*
 * Opens the till's SQLite connections: openConnection opens the file with its key through
 * openDatabase, then sets the busy timeout; openPosDbConnection does this for the pos database and
 * logs any failure.
 */
#include "storage/dbconnection.h"

#include "core/logging.h"
#include "storage/opendatabase.h"
#include "storage/posdb.h"
#include "storage/storagelinks.h"

#include <sqlite3.h>

int openConnection(const QString &path, const QByteArray &key, sqlite3 **db)
{
    *db = nullptr;
    const int rc = openDatabase(path, key, db);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_busy_timeout(*db, DEFAULT_BUSY_TIMEOUT_MS);
    return SQLITE_OK;
}

sqlite3 *openPosDbConnection()
{
    const QString path = posDbPath();
    sqlite3 *db = nullptr;
    const int rc = openConnection(path, posDbKey().toUtf8(), &db);
    if (rc == SQLITE_OK)
        return db;
    POS_LOG(QStringLiteral("打开数据库失败: %1 [%2] %3")
                .arg(path)
                .arg(rc)
                .arg(db ? QString::fromUtf8(databaseErrorMessage(db)) : QString()));
    // A failed open may still leave a handle, so it is closed here; sqlite3_close on null does
    // nothing.
    sqlite3_close(db);
    return nullptr;
}
