#include "storage/PosTables.h"

#include "core/logging.h"
#include "records/goodscolumns.h"

#include <QJsonObject>

namespace {

struct ColumnUpgrade
{
    QString column;
    QString statement; // run when the column is missing
};

// SQLite treats column names without regard to letter case, so the test does too: a column that
// exists as "auth" must not be added again as "AUTH".
bool hasColumn(const QJsonArray &columns, const QString &name)
{
    for (const QJsonValue &column : columns) {
        if (column.toObject()
                .value(QLatin1String("name"))
                .toString()
                .compare(name, Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

// The columns are read once, before any ALTER. A failing ALTER is logged by the table helper and
// otherwise ignored: the table stays as it was and the object stays usable.
void addMissingColumns(
    SqlTable &table, const QJsonArray &columns, const QVector<ColumnUpgrade> &upgrades)
{
    for (const ColumnUpgrade &upgrade : upgrades) {
        if (!hasColumn(columns, upgrade.column))
            table.runStatement(upgrade.statement);
    }
}

void addMissingColumns(SqlTable &table, const QVector<ColumnUpgrade> &upgrades)
{
    addMissingColumns(table, table.tableInfo(), upgrades);
}

// The goods columns that later versions added, from the one list of goods columns.
QVector<ColumnUpgrade> itemUpgrades()
{
    QVector<ColumnUpgrade> upgrades;
    for (const GoodsColumn &column : goodsColumns()) {
        if (column.upgrade)
            upgrades.append(
                { QString::fromLatin1(column.name), QString::fromLatin1(column.upgrade) });
    }
    return upgrades;
}

const char *const GUADAN_CREATE
    = "CREATE TABLE POS_GUADAN ( \t\t\t\tID INTEGER CONSTRAINT 'POS_GUADAN' PRIMARY KEY "
      "AUTOINCREMENT, \t\t\t\tORDER_NUMBER    BIGINT,\t\t\t\tLOGIN_USER_NAME CHAR( 50 "
      "),\t\t\t\tMEMBER_CONTENT  TEXT,\t\t\t\tTOTAL_AMOUNT    DOUBLE( 0, 5 ),\t\t\t\tTOTAL_COUNT "
      "    INTEGER,\t\t\t\tSHIFT_TYPE      CHAR( 50 )      NOT NULL,\t\t\t\tGUADAN_CONTENT  TEXT "
      "           NOT NULL\t\t\t\t);";

} // namespace

PosOrderTable::PosOrderTable()
    : SqlTable(QStringLiteral("POS_ORDER"))
{
    // SOURCE_TYPE is written with every takeaway order.
    addMissingColumns(*this,
        {
            { "SYNC_ERROR", "alter table POS_ORDER add column SYNC_ERROR CHAR(500);" },
            { "SYNC_COUNT", "alter table POS_ORDER add column SYNC_COUNT INT DEFAULT 0;" },
            { "IS_LOG", "alter table POS_ORDER add column IS_LOG BOOLEAN DEFAULT 0;" },
            { "SOURCE_ID", "alter table POS_ORDER add column SOURCE_ID CHAR(32);" },
            { "SOURCE_TYPE", "alter table POS_ORDER add column SOURCE_TYPE CHAR(32);" },
        });
}

PosItemTable::PosItemTable()
    : SqlTable(QStringLiteral("POS_ITEM"))
{
    try {
        m_table2 = std::make_unique<SQL_Table2>("POS_ITEM");
    } catch (const CppSQLite3Exception &e) {
        POS_LOG(QStringLiteral("打开商品表失败: ") + QString::fromUtf8(e.errorMessage()));
    }
    addMissingColumns(*this, itemUpgrades());
}

PosItemTable::~PosItemTable() = default;

CppSQLite3DB &PosItemTable::wrapperConnection()
{
    if (!m_table2)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
    return m_table2->db;
}

QString PosItemTable::getItemCategoryIds(const QString &itemId)
{
    CppSQLite3Statement statement
        = wrapperConnection().prepare("select * from POS_ITEM_CATEGORY where ITEM_ID = ?");
    statement.bindInt64(1, qint64(itemId.toULongLong()));
    CppSQLite3Query query = statement.query();
    if (query.atEnd())
        return QString();
    return QString::number(query.int64Value("CATEGORY_ID", 0));
}

QStringList PosItemTable::getItemIdsByIds(const QString &idList)
{
    QVector<qint64> ids;
    for (const QString &entry : idList.split(QLatin1Char(','))) {
        bool ok = false;
        const qulonglong id = entry.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(qint64(id));
    }
    QStringList result;
    if (ids.isEmpty())
        return result;

    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < ids.size(); ++i)
        placeholders += QStringLiteral(",?");
    QString sql = ITEM_NAMES_BY_IDS_SQL;
    sql.replace(QStringLiteral("#str_id_list#"), placeholders);
    CppSQLite3Statement statement = wrapperConnection().prepare(sql.toUtf8().constData());
    for (int i = 0; i < ids.size(); ++i)
        statement.bindInt64(i + 1, ids.at(i));
    for (CppSQLite3Query query = statement.query(); !query.atEnd(); query.next())
        result.append(QString::number(query.int64Value("ID", 0)));
    return result;
}

PosCategoryTable::PosCategoryTable()
    : SqlTable(QStringLiteral("POS_CATEGORY"))
{
    addMissingColumns(
        *this, { { "ORDER_INDEX", "alter table POS_CATEGORY add column ORDER_INDEX BIGINT ;" } });
}

PosItemCategoryTable::PosItemCategoryTable()
    : SqlTable(QStringLiteral("POS_ITEM_CATEGORY"))
{
    addMissingColumns(*this,
        { { "ORDER_INDEX", "alter table POS_ITEM_CATEGORY add column ORDER_INDEX BIGINT ;" } });
}

PosGuadanTable::PosGuadanTable()
    : SqlTable(QStringLiteral("POS_GUADAN"))
{
    const QJsonArray columns = tableInfo();
    if (columns.isEmpty())
        runStatement(QLatin1String(GUADAN_CREATE));
    addMissingColumns(*this, columns,
        {
            { "IS_DELETED",
                "alter table POS_GUADAN add column IS_DELETED BOOLEAN NOT NULL DEFAULT false;" },
            { "IS_PAY",
                "alter table POS_GUADAN add column IS_PAY BOOLEAN NOT NULL DEFAULT false;" },
        });
}

PosSalesPersonTable::PosSalesPersonTable()
    : SqlTable(QStringLiteral("POS_SALES_PERSON"))
{ }

const QString ITEM_NAMES_BY_IDS_SQL = QStringLiteral(
    "select i.ID, i.NAME from POS_ITEM i left join POS_ITEM_CATEGORY ic on i.ID = ic.ITEM_ID "
    "left join POS_CATEGORY c on ic.CATEGORY_ID = c.ID where i.ID in (#str_id_list#) GROUP BY "
    "i.NAME ORDER BY c.ID");
