// Bringing "pos.db" up to date before the till uses it.
#pragma once

#include <QString>

// Everything the database needs before the first window opens, in this order:
//  0. a missing, empty or plain file is encrypted with the database key;
//  1. the tables that an installed "pos.db" holds are created when missing (a new machine has no
//     file at all); tables that exist are left as they are;
//  2. the table objects add the columns later versions need and create the held-order table;
//  3. old uploaded orders are purged (with a dated backup first), and POS_USER gets AUTH.
// Every connection is closed again on return. Nothing throws: on failure the error is logged,
// its text is put into *errorText (when given) and the result is false. A failed purge or AUTH
// column does not stop the steps after it; a failure to create the tables does.
bool preparePosDatabase(QString *errorText = nullptr);
