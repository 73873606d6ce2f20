// Installation settings: what differs from one deployment to the next (cloud hosts) and the keys
// that must not be compiled into the program. They are read from "pos.ini" in the application
// directory (INI format, see docs/installation.md) before the database is prepared; every key has
// its default in the table in deploy.cpp, the one place where defaults live.
#pragma once

#include <QString>

namespace Deploy {

// Reads "pos.ini" from the application directory. A missing file leaves every default; a key that
// is absent from the file keeps its default. A file that cannot be read or is not INI also leaves
// every default. Returns what was wrong with the file: one line naming the file and the fault;
// empty when the file was read or there is none. Called once at start, before the database is
// opened; start-up writes the returned line to the daily log.
QString load();

// The value of a key, e.g. "database/key"; the default when the file does not set it.
QString value(const QString &key);

// Whether a key that holds a comma-separated list (e.g. tenant ids) names the item exactly
// (blanks around each entry aside). An empty item is never listed.
bool listContains(const QString &key, const QString &item);

// A key that holds a time in seconds (fractions allowed), in milliseconds; the key's default when
// the value is not a number above 0 and at most a day.
int milliseconds(const QString &key);

// Overrides one key in memory (tests, and tools that point the till at a fake cloud).
void setValue(const QString &key, const QString &value);

// Forgets everything read or set; every key reads its default again. For tests.
void reset();

} // namespace Deploy

// Key text of the encrypted "pos.db", from the setting "database/key" (its default is the till's
// standard key). Deploy::load() and Deploy::setValue() keep it current.
extern QString POS_DB_KEY;
