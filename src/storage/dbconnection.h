// The one place where the till opens SQLite connections. The object wrapper and the table helper
// both come through here, so every connection gets the same set-up: the SQL extension functions,
// temporary tables and indexes in memory, a busy timeout, and the database key.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// How long a statement waits for another connection's lock before it gives up with SQLITE_BUSY.
// A finished sale must not be lost because the goods sync or a report held the file for a while.
constexpr int DEFAULT_BUSY_TIMEOUT_MS = 60000;

// Opens (and creates when missing) the database file at path, read-write, through the encrypting
// file layer (openDatabase), and gives the connection the busy timeout; ":memory:" gives a
// private in-memory database. A non-empty key is set on the new connection before anything reads
// the file. Returns SQLite's result code of the open; *db receives the handle, which may be set
// even when the open failed (the caller closes it with sqlite3_close).
int openConnection(const QString &path, const QByteArray &key, sqlite3 **db);

// Opens "pos.db" beside the executable with the database key when the file is encrypted. Returns
// the handle, or null when the file could not be opened (the failure is logged).
sqlite3 *openPosDbConnection();
