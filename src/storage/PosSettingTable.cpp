/*
 * Reads and writes the key-value rows of POS_SETTING, whose VALUE is often JSON text.
 * PosSettingTable uses its SqlTable base to look up a key and to replace it. The free functions
 * keep the download's 'sync_item' progress row with statements of their own: they replace it
 * inside an immediate transaction and read it back as a JSON object.
 */
#include "storage/PosSettingTable.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbconnection.h"

namespace {

// A user or record id text as a number; 0 for text that is not a decimal id.
qint64 idNumber(const QString &text)
{
    // toULongLong yields 0 when the text is not a whole decimal number, such as "abc" or "12a".
    return qint64(text.toULongLong());
}

} // namespace

PosSettingTable::PosSettingTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_SETTING"), connection)
{ }

QString PosSettingTable::singleValue(const QString &key)
{
    const QJsonArray rows = sqlSelect(QStringLiteral("*"), QStringLiteral("KEY = ?"), { key });
    // A missing key and a key stored more than once both read as an empty text.
    if (rows.size() != 1)
        return QString();
    return rows.at(0).toObject().value(QLatin1String("VALUE")).toString();
}

QJsonObject PosSettingTable::getValue(const QString &key)
{
    return stringToJson(singleValue(key));
}

QJsonArray PosSettingTable::getArray(const QString &key)
{
    return stringToJsonArray(singleValue(key));
}

PosDetail PosSettingTable::getPosDetail()
{
    return PosDetail(singleValue(QStringLiteral("posDetail")));
}

SqlResult PosSettingTable::setValue(
    const QString &key, const QString &value, const QString &createdBy)
{
    SqlTransaction transaction(connection());
    // Immediate mode asks for the write lock when the transaction begins, rather than at its first
    // write.
    const SqlResult begun = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!begun)
        return keep(begun);
    // The delete comes first so that each key keeps at most one row, which singleValue needs in
    // order to find it.
    if (deleteWhere(QStringLiteral("KEY = ?"), { key }) < 0)
        return lastResult();
    setText(QStringLiteral("ID"), newId());
    // A createdBy that is not a decimal id is stored as 0.
    setInt64(createdByColumn, idNumber(createdBy));
    setText(QStringLiteral("KEY"), key);
    setText(QStringLiteral("VALUE"), value);
    if (sqlInsert() != 0)
        return lastResult();
    return keep(transaction.commit());
}

SqlResult saveItemSyncProgress(SqlConnection &db, quint64 totalCount, quint64 pageNumber,
    quint64 pageSize, const QString &dataVersion, const QString &createdBy)
{
    QJsonObject progress;
    // The counts are stored as decimal texts inside the JSON, so a totalCount of 1200 becomes
    // "1200".
    progress.insert(QStringLiteral("totalCount"), QString::number(totalCount));
    progress.insert(QStringLiteral("pageNumber"), QString::number(pageNumber));
    progress.insert(QStringLiteral("pageSize"), QString::number(pageSize));
    progress.insert(QStringLiteral("dataVersion"), dataVersion);

    SqlTransaction transaction(db);
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    // Each step runs only when every step before it succeeded. result therefore holds the first
    // failure, or else the outcome of the commit.
    if (result) {
        SqlStatement erase
            = db.cached(QByteArrayLiteral("DELETE FROM POS_SETTING WHERE key = 'sync_item'"));
        result = erase.run();
    }
    if (result) {
        SqlStatement insert
            = db.cached(QByteArrayLiteral("INSERT INTO POS_SETTING (KEY, VALUE, ID, CREATED_BY, "
                                          "CREATION_TIME) VALUES('sync_item', ?, ?, ?, ?)"));
        // CREATION_TIME comes from PosClock, formatted as year-month-day hours:minutes:seconds.
        insert.bindText(1, jsonToString(progress))
            .bindInt64(2, idNumber(newId()))
            .bindInt64(3, idNumber(createdBy))
            .bindText(4, PosClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        result = insert.run();
    }
    if (result)
        result = transaction.commit();
    return result.within(QStringLiteral("POS_SETTING"));
}

SqlResult saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QString &dataVersion)
{
    // Performs the same save on posDbConnection(), with createdBy left to its default.
    return saveItemSyncProgress(posDbConnection(), totalCount, pageNumber, pageSize, dataVersion);
}

SqlResult loadItemSyncProgress(QJsonObject *progress)
{
    *progress = QJsonObject();
    SqlStatement select = posDbConnection().prepare(
        QStringLiteral("SELECT * FROM POS_SETTING WHERE key = 'sync_item'"));
    // Only the first matching row is read. When there is no VALUE column, the text parsed is
    // empty.
    if (select.next()) {
        const int value = select.columnIndex("VALUE");
        *progress = stringToJson(value < 0 ? QString() : select.text(value));
    }
    return select.result();
}
