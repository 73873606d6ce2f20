#include "storage/opendatabase.h"

#include "storage/codecvfs.h"

int openDatabase(const QString &path, const QByteArray &key, sqlite3 **db, int flags)
{
    int rc = openWithKey(path.toUtf8().constData(), key.constData(), int(key.size()), db, flags);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return rc;
}

const char *databaseErrorMessage(sqlite3 *db)
{
    if (db && sqlite3_errcode(db) == SQLITE_NOTADB)
        return "file is encrypted or is not a database";
    return sqlite3_errmsg(db);
}
