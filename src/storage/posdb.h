// The till's database file "pos.db" beside the executable: where it is, whether it is encrypted,
// the connection to it with the key, and its encryption at start.
//
// The file only moves one way: missing, empty or plain at one start, encrypted with the database
// key (POS_DB_KEY, from the installation setting "database/key") from that start on.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class SqlConnection;
class SqlResult;

// Platform::exeDirectory() + "/pos.db". The working directory plays no part.
QString posDbPath();

// This process put another file in the place of "pos.db" (the encryption at start): the
// connections to it look at the file again at their next use. How often that happened.
void notePosDbReplaced();
quint64 posDbReplacements();

// False when "pos.db" cannot be read, is empty, or begins with the 15 bytes "SQLite format 3";
// true for every other file, a file of 1 to 14 bytes included. Never fails.
bool isPosDbEncrypted();

// Connections to "pos.db" are SqlConnections (SqlConnection.h): openPosDb() (posdbconnection.h)
// opens the file beside the executable with POS_DB_KEY when it is encrypted.

// Work done on the encrypted copy before it replaces "pos.db" (see encryptPosDb): a failure
// refuses the copy, its text becomes the reason.
using PrepareEncryptedCopy = std::function<SqlResult(SqlConnection &copy)>;

// Encrypts the plain (or missing, or empty) "pos.db" with `key`: the database is copied page by
// page into "pos.db.encrypting" under the key, `prepare` (when given) runs on the copy, and the
// copy is flushed and renamed over "pos.db", and the directory is flushed. A crash leaves either
// the old plain file or the whole encrypted one. A missing or empty file becomes an encrypted
// database of one page. True when "pos.db" is now encrypted; on failure (disk full, a refused
// preparation; logged, the reason in *error when given) the copy is removed and "pos.db" stays
// as it was (a missing one stays missing). An empty key changes nothing (false).
bool encryptPosDb(QByteArray key, const PrepareEncryptedCopy &prepare = PrepareEncryptedCopy(),
    QString *error = nullptr);

// Removes the copy an interrupted encryption left behind. False (logged) when it cannot.
bool removeUnfinishedEncryption();

// The start-up step: removes a copy left by an interrupted encryption, then encrypts "pos.db"
// with POS_DB_KEY when isPosDbEncrypted() is false. Runs before any other connection to the file.
void encryptPosDbAtStart();

// Whether the till can write "pos.db": its folder takes new files (the journal of every write
// transaction and the copy of the encryption at start are made there), an existing file opens
// for writing, and nothing that is no file sits where the journal goes. Checked by really
// creating and opening files, so it holds for any user and any kind of mount. False with the
// reason (for the cashier) in *error.
bool isPosDbWritable(QString *error = nullptr);
