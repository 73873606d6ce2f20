// Extra SQL functions on every connection of the till: mathematics, text functions that count
// characters (not bytes) and statistics aggregates. Where SQLite has a built-in function of the
// same name and argument count, ours replaces it on the connection (log is the natural logarithm).
#pragma once

struct sqlite3;

// Registers every extra function on one connection. Returns 0.
int registerExtensionFunctions(sqlite3 *db);

// Makes every connection opened after this call carry the extra functions. Safe to call any number
// of times from any thread; the registration happens once.
void registerExtensionFunctionsOnEveryConnection();
