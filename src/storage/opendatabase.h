// The one way the till opens a database connection. The SQLite object wrapper, the table helpers
// and the raw queries all open their connections here, "pos.db" and any other file alike.
#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

// Opens the SQLite database at `path` (created when missing, with the default flags) through
// the encrypting VFS (codecvfs.h), then
// - sets `key` on the connection with sqlite3_key when it is not empty (the key is not checked:
//   a wrong key, or none on an encrypted file, fails the first statement that reads with
//   SQLITE_NOTADB, 26, "file is encrypted or is not a database");
// - runs "PRAGMA temp_store=MEMORY", so temporary tables, sorts, statement journals and
//   VACUUM's copy stay in memory, and "PRAGMA cache_size=-16384" (a 16 MiB page cache, so that
//   pages read once are not decrypted again).
// Returns the SQLite result code. As with sqlite3_open_v2, `*db` receives the connection even
// when a step fails (null only when SQLite could not allocate one): the caller reads
// sqlite3_errmsg from it and always closes it with sqlite3_close. No busy timeout is set.
int openDatabase(const QString &path, const QByteArray &key, sqlite3 **db,
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

// sqlite3_errmsg of the connection, except that code 26 reads "file is encrypted or is not a
// database" (stock SQLite says only "file is not a database"). For messages shown or logged.
const char *databaseErrorMessage(sqlite3 *db);
