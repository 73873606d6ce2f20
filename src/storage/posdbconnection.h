// The till's own database file as a connection: which file and key "pos.db" opens with, and each
// thread's one connection to it. The SqlConnection below knows no file of its own.
#pragma once

#include "storage/SqlConnection.h"

// Opens "pos.db" beside the executable on `db`, with the database key when the file is encrypted.
SqlResult openPosDb(SqlConnection &db, SqlConnection::Mode mode = SqlConnection::Mode::ReadWrite);

// The calling thread's connection to "pos.db": opened at the first call on the thread, and opened
// again when "pos.db" is another file than the one it holds (replaced, or the application
// directory changed) or after a failure that spoilt it. The GUI thread looks for a file that
// another program put in its place once per pass of its event loop; a replacement by the till
// itself (notePosDbReplaced) and a new application directory are seen at the next call. Kept for
// the thread's life; the GUI thread's is closed when the application object goes. When the file
// cannot be opened the connection stays closed and every statement on it fails with the open's
// result.
SqlConnection &posDbConnection();
// Closes the calling thread's connection; the next posDbConnection() opens it again.
void closePosDbConnection();
// The calling thread's connection when it is open, else null; nothing is opened.
SqlConnection *currentPosDbConnection();
