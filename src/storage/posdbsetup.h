// Bringing "pos.db" up to date before the till uses it.
#pragma once

#include <QString>

// Everything the database needs before the first window opens, in this order:
//  0. "pos.db" and its folder must be writable (the till must be able to store a sale);
//  1. the tables that an installed "pos.db" holds are created when missing (a new machine has no
//     file at all), the table objects' columns and the held-order table are added, and POS_USER
//     gets AUTH, all in one transaction; a missing, empty or plain file is encrypted with the
//     database key, and this is done on the encrypted copy, which replaces the file only when
//     everything succeeded: a file the till refuses is left exactly as it was;
//  2. the table objects are made (they find nothing to add);
//  3. old uploaded orders are purged (with a dated backup first).
// Steps 0 and 1 use connections of their own, closed again on return; steps 2 and 3 the calling
// thread's connection (SqlConnection.h). Nothing throws: on failure the error is logged,
// its text is put into *errorText (when given) and the result is false. Steps 0 and 1 stop at
// their first failure; a failed purge is reported after the steps that follow it.
bool preparePosDatabase(QString *errorText = nullptr);
