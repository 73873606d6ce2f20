#include "storage/PosSettingTable.h"
#include "storage/posdb.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "storage/SqlTransaction.h"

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
    SqlTransaction transaction(connection());
    QString error;
    if (!transaction.begin(SqlTransaction::Mode::Immediate, &error)) {
        POS_LOG(QStringLiteral("保存设置失败: ") + error);
        return false;
    }
    if (deleteWhere(QStringLiteral("KEY = ?"), { key }) < 0)
        return false;
    setText(QStringLiteral("ID"), newId());
    setInt64(createdByColumn, idNumber(createdBy));
    setText(QStringLiteral("KEY"), key);
    setText(QStringLiteral("VALUE"), value);
    if (sqlInsert() != 0)
        return false;
    if (!transaction.commit(&error)) {
        POS_LOG(QStringLiteral("保存设置失败: ") + error);
        return false;
    }
    return true;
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
    // Rolled back by its destructor when a statement below throws.
    SqlTransaction transaction(db.handle());
    QString error;
    if (!transaction.begin(SqlTransaction::Mode::Immediate, &error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
    db.execute("DELETE FROM POS_SETTING WHERE key = 'sync_item'");
    {
        CppSQLite3Statement insert = db.prepare("INSERT INTO POS_SETTING (KEY, VALUE, ID, "
                                                "CREATED_BY, CREATION_TIME) VALUES('sync_item', "
                                                "?, ?, ?, ?)");
        insert.bindText(1, jsonToString(progress).toUtf8().constData());
        insert.bindInt64(2, idNumber(newId()));
        insert.bindInt64(3, idNumber(loggedInUserId()));
        insert.bindText(4,
            PosClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().constData());
        insert.execute();
    }
    if (!transaction.commit(&error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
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
