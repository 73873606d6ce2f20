// The key/value table POS_SETTING: records that must survive a restart, one row per key, the
// value a JSON text. 'posDetail' holds the terminal record (offline login needs it), 'sync_item'
// the progress of the goods download, 'remarks' the preset goods remarks.
#pragma once

#include "records/TerminalRecords.h"
#include "storage/CppSQLite3.h"
#include "storage/SqlTable.h"
#include "storage/storagelinks.h"

#include <QJsonArray>
#include <QJsonObject>

class PosSettingTable : public SqlTable
{
public:
    PosSettingTable();

    // The value of a key as a JSON object; empty when the key has no row, more than one row, an
    // empty value or a value that is not a JSON object.
    QJsonObject getValue(const QString &key);
    // The same for a value that is a JSON array.
    QJsonArray getArray(const QString &key);
    // The terminal record kept under 'posDetail'; an empty record when there is none.
    PosDetail getPosDetail();
    // Replaces the row of the key: its old rows are deleted and the new one inserted in one
    // transaction, so that a failure keeps the old row. createdBy is a user id as decimal text
    // (anything else stores 0). False when nothing was changed.
    bool setValue(const QString &key, const QString &value, const QString &createdBy);

private:
    // The VALUE text of the key's only row; empty when there is not exactly one.
    QString singleValue(const QString &key);
};

// Progress of the goods download under 'sync_item': the counts as decimal texts and the data
// version. Saving replaces the row in one transaction. Both open their own connection and throw
// CppSQLite3Exception on a database failure.
void saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QString &dataVersion);
inline void saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QByteArray &dataVersion)
{
    saveItemSyncProgress(totalCount, pageNumber, pageSize, QString::fromUtf8(dataVersion));
}
// The saved progress; an empty object when there is none or it is not a JSON object.
QJsonObject loadItemSyncProgress();
