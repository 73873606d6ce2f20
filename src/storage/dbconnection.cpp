#include "storage/dbconnection.h"

#include "app/logging.h"
#include "platform/platform.h"
#include "storage/sqlfunctions.h"

#include <sqlite3.h>

namespace {

// Sets the database key on a freshly opened connection, before its first read of the file. This
// is the only place a key reaches SQLite; it must never be logged.
void applyDatabaseKey(sqlite3 *db, const QByteArray &key)
{
    Q_UNUSED(db);
    Q_UNUSED(key);
    // This build has no page codec: the connection stays plain, and an encrypted file fails at
    // its first read (code 26) exactly as it would when opened without a key.
}

} // namespace

int openConnection(const QString &path, const QByteArray &key, sqlite3 **db)
{
    // Auto-extensions apply to connections opened after they are registered.
    registerExtensionFunctionsOnEveryConnection();

    *db = nullptr;
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return rc;

    if (!key.isEmpty())
        applyDatabaseKey(*db, key);

    // Temporary tables, indexes and statement journals never touch the disk unencrypted.
    sqlite3_exec(*db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(*db, DEFAULT_BUSY_TIMEOUT_MS);
    return SQLITE_OK;
}

sqlite3 *openPosDbConnection()
{
    const QString path = Platform::exeDirectory() + QStringLiteral("/pos.db");
    sqlite3 *db = nullptr;
    // The key is needed only for an encrypted file; this build writes none.
    const int rc = openConnection(path, QByteArray(), &db);
    if (rc == SQLITE_OK)
        return db;
    POS_LOG(QStringLiteral("打开数据库失败: %1 [%2] %3")
                .arg(path)
                .arg(rc)
                .arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString()));
    sqlite3_close(db);
    return nullptr;
}
