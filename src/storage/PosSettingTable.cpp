#include "storage/PosSettingTable.h"
#include "storage/posdb.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"

namespace {

// A user or record id text as a number; 0 for text that is not a decimal id.
qint64 idNumber(const QString &text)
{
    return qint64(text.toULongLong());
}

} // namespace

PosSettingTable::PosSettingTable()
    : SqlTable(QStringLiteral("POS_SETTING"))
{ }

QString PosSettingTable::singleValue(const QString &key)
{
    const QJsonArray rows = sqlSelect(QStringLiteral("*"), QStringLiteral("KEY = ?"), { key });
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

bool PosSettingTable::setValue(const QString &key, const QString &value, const QString &createdBy)
{
    if (!connection() || runStatement(QStringLiteral("BEGIN IMMEDIATE")) != 0)
        return false;
    bool done = deleteWhere(QStringLiteral("KEY = ?"), { key }) >= 0;
    if (done) {
        setText(QStringLiteral("ID"), newId());
        setInt64(createdByColumn, idNumber(createdBy));
        setText(QStringLiteral("KEY"), key);
        setText(QStringLiteral("VALUE"), value);
        done = sqlInsert() == 0;
    }
    if (done)
        done = runStatement(QStringLiteral("COMMIT")) == 0;
    if (!done)
        runStatement(QStringLiteral("ROLLBACK"));
    return done;
}

void saveItemSyncProgress(
    quint64 totalCount, quint64 pageNumber, quint64 pageSize, const QString &dataVersion)
{
    QJsonObject progress;
    progress.insert(QStringLiteral("totalCount"), QString::number(totalCount));
    progress.insert(QStringLiteral("pageNumber"), QString::number(pageNumber));
    progress.insert(QStringLiteral("pageSize"), QString::number(pageSize));
    progress.insert(QStringLiteral("dataVersion"), dataVersion);

    CppSQLite3DB db;
    db.open(posDbPath(), posDbKey());
    db.execute("BEGIN IMMEDIATE");
    try {
        db.execute("DELETE FROM POS_SETTING WHERE key = 'sync_item'");
        CppSQLite3Statement insert = db.prepare("INSERT INTO POS_SETTING (KEY, VALUE, ID, "
                                                "CREATED_BY, CREATION_TIME) VALUES('sync_item', "
                                                "?, ?, ?, ?)");
        insert.bindText(1, jsonToString(progress).toUtf8().constData());
        insert.bindInt64(2, idNumber(newId()));
        insert.bindInt64(3, idNumber(loggedInUserId()));
        insert.bindText(4,
            PosClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().constData());
        insert.execute();
        insert.finalize();
        db.execute("COMMIT");
    } catch (const CppSQLite3Exception &) {
        try {
            db.execute("ROLLBACK");
        } catch (const CppSQLite3Exception &) {
            // Closing the connection rolls back as well.
        }
        throw;
    }
}

QJsonObject loadItemSyncProgress()
{
    CppSQLite3DB db;
    db.open(posDbPath(), posDbKey());
    CppSQLite3Statement select = db.prepare("SELECT * FROM POS_SETTING WHERE key = 'sync_item'");
    CppSQLite3Query query = select.query();
    if (query.atEnd())
        return QJsonObject();
    return stringToJson(QString::fromUtf8(query.textValue("VALUE", "")));
}
