// The table base of the classes that work on "pos.db" through the object wrapper: a table name
// and one open connection for the object's lifetime. Database failures throw CppSQLite3Exception.
#pragma once

#include "storage/CppSQLite3.h"

#include <QString>

#include <string>

class SQL_Table2
{
public:
    // Opens "pos.db" beside the executable (with the database key when the file is encrypted).
    // Throws CppSQLite3Exception when the file cannot be opened.
    explicit SQL_Table2(const QString &tableName);
    explicit SQL_Table2(const char *tableName);
    explicit SQL_Table2(const std::string &tableName);
    virtual ~SQL_Table2();
    SQL_Table2(const SQL_Table2 &) = delete;
    SQL_Table2 &operator=(const SQL_Table2 &) = delete;

    // Whether a table of this object's name exists, ignoring letter case.
    bool tableExists();

    // Adds column `column` with `type` (its declaration, constraints included) to `table` when
    // the table has no column of that name. SQLite compares column names without regard to
    // case, and so does this test. Throws when the table is missing or the ALTER fails.
    void upgradeTableColumns(const QString &table, const QString &column, const QString &type);

    enum class PurgeResult {
        NotNeeded, // fewer uploaded orders older than a week than the threshold
        Purged, // backed up, deleted, compacted
        BackupFailed, // nothing deleted
    };
    // Orders uploaded more than a week ago are deleted once there are many of them: first the
    // whole file is backed up beside it as "yyyyMMdd.db" (today's date), then they are deleted
    // and the file compacted. Without a backup nothing is deleted. Orders not yet uploaded are
    // never touched. Throws when the count, the DELETE or the VACUUM fails.
    PurgeResult purgeSyncedOrders();

    // How many old uploaded orders make a purge worth it.
    static constexpr int PURGE_THRESHOLD = 5000;

    QString tableName;
    CppSQLite3DB db;
};
