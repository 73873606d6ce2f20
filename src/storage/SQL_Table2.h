// The table base of the journal tables (bank-card transactions, wallet payments) and of the
// start-up maintenance: a table name and a borrowed connection (SqlConnection.h), by default the
// calling thread's connection to "pos.db". Nothing here throws: every operation returns the
// storage layer's SqlResult.
#pragma once

#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"

#include <QString>

#include <string>

class SQL_Table2
{
public:
    explicit SQL_Table2(const QString &tableName, SqlConnection &connection = posDbConnection());
    explicit SQL_Table2(const char *tableName);
    explicit SQL_Table2(const std::string &tableName);
    virtual ~SQL_Table2();
    SQL_Table2(const SQL_Table2 &) = delete;
    SQL_Table2 &operator=(const SQL_Table2 &) = delete;

    // Whether a table of this object's name exists, ignoring letter case.
    SqlResult tableExists(bool *exists);
    // Creates this object's table with `createStatement` when it does not exist. The test and the
    // creation are one write transaction, so two connections doing it at once cannot both
    // create it (the second finds the table).
    SqlResult createWhenMissing(const QString &createStatement);

    // Adds column `column` with `type` (its declaration, constraints included) to `table` when
    // the table has no column of that name. SQLite compares column names without regard to
    // case, and so does this test. Fails when the table is missing or the ALTER fails.
    SqlResult upgradeTableColumns(const QString &table, const QString &column, const QString &type);

    enum class PurgeResult {
        NotNeeded, // fewer uploaded orders older than a week than the threshold
        Purged, // backed up, deleted, compacted
        BackupFailed, // nothing deleted
        NotCompacted, // backed up and deleted; the VACUUM failed (logged), the file is intact
    };
    // Orders uploaded more than a week ago are deleted once there are many of them: first the
    // whole file is backed up beside it as "yyyyMMdd.db" (today's date), then they are deleted
    // and the file compacted. Without a backup nothing is deleted. Orders not yet uploaded are
    // never touched. A failure of the count or the DELETE is the result. A failed VACUUM (a full
    // disk, say) is rolled back by SQLite and leaves the file as the DELETE left it, so it is
    // logged and not a failure. *outcome tells what was done.
    SqlResult purgeSyncedOrders(PurgeResult *outcome = nullptr);

    // Whether purgeSyncedOrders can run on this connection's POS_ORDER: a table (not a view),
    // with IS_SYNC holding whole numbers only, and the purge's count runs. Start-up asks it on
    // the copy it prepares, so that a file the purge would refuse is refused before it changes.
    SqlResult checkPurgeable();

    // How many old uploaded orders make a purge worth it.
    static constexpr int PURGE_THRESHOLD = 5000;
    // The rows the purge counts and deletes: " FROM POS_ORDER WHERE ..." (after "SELECT COUNT(*)"
    // or "DELETE").
    static const QString PURGED_ORDERS;

    const QString tableName;
    SqlConnection &db;

protected:
    // A text of the journals' callers as it came, for SqlStatement::bindUtf8 (an empty one stays
    // an empty text, not NULL).
    static QByteArray utf8(const std::string &text) { return QByteArray::fromStdString(text); }
};
