// Installation settings: what differs from one deployment to the next (cloud hosts) and the keys
// that must not be compiled into the program. They are read from "pos.ini" in the application
// directory (INI format, see README) before the database is prepared; every key has its default
// in the table in deploy.cpp, the one place where defaults live.
#pragma once

#include <QString>

namespace Deploy {

// Reads "pos.ini" from the application directory. A missing file leaves every default; a key that
// is absent from the file keeps its default. Called once at start, before the database is opened.
void load();

// The value of a key, e.g. "database/key"; the default when the file does not set it.
QString value(const QString &key);

// Overrides one key in memory (tests, and tools that point the till at a fake cloud).
void setValue(const QString &key, const QString &value);

// Forgets everything read or set; every key reads its default again. For tests.
void reset();

} // namespace Deploy

// Key text of the encrypted "pos.db", from the setting "database/key" (its default is the till's
// standard key). Deploy::load() and Deploy::setValue() keep it current.
extern QString POS_DB_KEY;
