// The key/value table POS_SETTING: records that must survive a restart, one row per key, the
// value a JSON text. 'posDetail' holds the terminal record (offline login needs it), 'sync_item'
// the progress of the goods download, 'remarks' the preset goods remarks.
#pragma once

#include "records/TerminalRecords.h"
#include "storage/SqlTable.h"
#include "storage/posdbconnection.h"
#include "storage/storagelinks.h"

#include <QJsonArray>
#include <QJsonObject>

class PosSettingTable : public SqlTable
{
public:
    explicit PosSettingTable(SqlConnection &connection = posDbConnection());

    // The value of a key as a JSON object; empty when the key has no row, more than one row, an
    // empty value or a value that is not a JSON object (lastResult() tells a failed read).
    QJsonObject getValue(const QString &key);
    // The same for a value that is a JSON array.
    QJsonArray getArray(const QString &key);
    // The terminal record kept under 'posDetail'; an empty record when there is none.
    PosDetail getPosDetail();
    // Replaces the row of the key: its old rows are deleted and the new one inserted in one
    // transaction, so that a failure keeps the old row. createdBy is a user id as decimal text
    // (anything else stores 0).
    SqlResult setValue(const QString &key, const QString &value, const QString &createdBy);

private:
    // The VALUE text of the key's only row; empty when there is not exactly one.
    QString singleValue(const QString &key);
};

// Progress of the goods download under 'sync_item': the counts as decimal texts and the data
// version, with a new record id, the logged-in user and the time. The row is replaced in one
// transaction (inside the caller's, when the connection is in one), so a failure keeps the old
// progress. Without a connection: the calling thread's. The creator is the logged-in user unless
// given (a download on a thread of its own gives the user it started for).
SqlResult saveItemSyncProgress(SqlConnection &db, quint64 totalCount, quint64 pageNumber,
    quint64 pageSize, const QString &dataVersion, const QString &createdBy = loggedInUserId());
SqlResult saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QString &dataVersion);
inline SqlResult saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QByteArray &dataVersion)
{
    return saveItemSyncProgress(totalCount, pageNumber, pageSize, QString::fromUtf8(dataVersion));
}
// The saved progress into *progress: an empty object when there is none or it is not a JSON
// object. A failed read is the result (and *progress is empty).
SqlResult loadItemSyncProgress(QJsonObject *progress);
