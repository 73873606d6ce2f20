// What local storage takes from the rest of the till: the key of "pos.db" and the logged-in user.
// Storage asks for these here only.
#pragma once

#include <QString>

// The key to open "pos.db" with: the database key when the file is encrypted, empty while it is
// plain.
QString posDbKey();

// The logged-in user's id as decimal text; empty before a login.
QString loggedInUserId();
