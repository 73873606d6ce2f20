// The encrypted database file on stock SQLite: a VFS ("posenc") over the default VFS that stores
// every page of a keyed database file encrypted (see pagecodec.h), and the key entry points.
//
// - A database file carries no key until sqlite3_key (or "PRAGMA key" / "PRAGMA hexkey") sets one
//   on its connection; until then its bytes pass unchanged. The key is not checked: a wrong key
//   (or none, on an encrypted file) shows as SQLITE_NOTADB (26) at the first read.
// - The rollback journal of a keyed database holds its page images encrypted with the key the
//   file had when the transaction began; a hot journal is played back on the next open with the
//   key.
// - A database that ATTACH adds takes the key of its KEY clause, or else the keys of the main
//   database: attached to an encrypted database, a file is encrypted with the same key.
// - Temporary files (temp databases, statement journals, sorter and VACUUM copies) are encrypted
//   with a random key of their own, so nothing reaches the disk in the clear even on a connection
//   that keeps them on disk. Connections of the till keep them in memory (opendatabase.h).
// - WAL journal mode is not available through this VFS.
#pragma once

struct sqlite3;

// "posenc".
const char *codecVfsName();

// Registers the VFS once per process and makes it SQLite's default, over the VFS that was the
// default at the first call; also lets "PRAGMA rekey" find its connection. True when it is
// registered. Safe to call from any thread, any number of times.
bool registerCodecVfs();

// sqlite3_open_v2 through this VFS with the key (when not empty) set on the database file before
// its first read, so that even the header SQLite reads while opening is decrypted (with
// sqlite3_key after the open, SQLite would take the page size from the encrypted header until the
// first statement reads page 1).
int openWithKey(const char *fileName, const void *key, int keyLength, sqlite3 **db, int flags);

// The key entry points (stock SQLite has none). Each acts on the main database of `db`, which
// must have been opened through this VFS; `zDbName` is ignored. They return SQLITE_MISUSE when
// the main database is a file of another VFS (it could not be encrypted).
extern "C" {
// Sets the key of the main database: the pages are read and written encrypted from now on. A
// null key or a length below 1 changes nothing. SQLITE_OK otherwise.
int sqlite3_key(sqlite3 *db, const void *pKey, int nKey);
int sqlite3_key_v2(sqlite3 *db, const char *zDbName, const void *pKey, int nKey);

// Rewrites every page of the main database under a new key (encrypts a plain database, re-keys
// an encrypted one, or decrypts it for an empty key) in one transaction. On failure the database
// keeps its previous key and the result is the failing SQLite code. The connection must not be
// inside a transaction.
int sqlite3_rekey(sqlite3 *db, const void *pKey, int nKey);
int sqlite3_rekey_v2(sqlite3 *db, const char *zDbName, const void *pKey, int nKey);
}
