#include "storage/opendatabase.h"

#include "storage/sqlfunctions.h"

#include "storage/codecvfs.h"

int openDatabase(const QString &path, const QByteArray &key, sqlite3 **db, int flags)
{
    // Auto-extensions reach only the connections opened after they are registered.
    registerExtensionFunctionsOnEveryConnection();
    int rc = openWithKey(path.toUtf8().constData(), key.constData(), int(key.size()), db, flags);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(*db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // A page cache large enough for the catalogue: pages that stay cached are not read and
    // decrypted again; it grows only with the pages a connection really reads. The pragma reads
    // the schema, so a wrong key or a lock held elsewhere fails it: the open does not fail for
    // that, the first statement reports it as it would without the pragma.
    if (rc == SQLITE_OK)
        sqlite3_exec(*db, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    return rc;
}

const char *databaseErrorMessage(sqlite3 *db)
{
    if (db && sqlite3_errcode(db) == SQLITE_NOTADB)
        return "file is encrypted or is not a database";
    return sqlite3_errmsg(db);
}
