// What local storage takes from the rest of the till: where "pos.db" lives, its key, and the
// logged-in user. Storage asks for these here only.
#pragma once

#include <QString>

// "pos.db" in the application directory.
QString posDbPath();

// The key to open "pos.db" with: empty while the file is plain. This build has no page codec, so
// every file is plain.
QString posDbKey();

// The logged-in user's id as decimal text; empty before a login.
QString loggedInUserId();
