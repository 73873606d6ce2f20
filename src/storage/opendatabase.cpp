#include "storage/opendatabase.h"

#include "storage/codecvfs.h"

int openDatabase(const QString &path, const QByteArray &key, sqlite3 **db, int flags)
{
    *db = nullptr;
    if (!registerCodecVfs())
        return SQLITE_ERROR;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), db, flags, codecVfsName());
    if (rc == SQLITE_OK && !key.isEmpty())
        rc = sqlite3_key(*db, key.constData(), int(key.size()));
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return rc;
}
