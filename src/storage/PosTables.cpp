#include "storage/PosTables.h"

#include "core/logging.h"
#include "storage/opendatabase.h"
#include "records/goodscolumns.h"

#include <QJsonObject>

namespace {

// The names of a table's columns; empty when the table does not exist.
bool readColumnNames(sqlite3 *db, const QString &table, QStringList *names, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT name FROM pragma_table_info(?)", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            names->append(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK && error)
        *error = table + QStringLiteral(": [%1] ").arg(rc) + QString::fromUtf8(databaseErrorMessage(db));
    return rc == SQLITE_OK;
}

// Constructors ignore a failed addition (it is logged): the table stays as it was and the object
// usable.
void upgradeInConstructor(SqlTable &table, const QVector<ColumnUpgrade> &upgrades)
{
    QString error;
    if (table.connection() && !addMissingColumns(table.connection(), table.tableName, upgrades, &error))
        POS_LOG(QStringLiteral("升级数据表失败 ") + error);
}

QVector<ColumnUpgrade> orderUpgrades()
{
    // SOURCE_TYPE is written with every takeaway order.
    return {
        { "SYNC_ERROR", "alter table POS_ORDER add column SYNC_ERROR CHAR(500);" },
        { "SYNC_COUNT", "alter table POS_ORDER add column SYNC_COUNT INT DEFAULT 0;" },
        { "IS_LOG", "alter table POS_ORDER add column IS_LOG BOOLEAN DEFAULT 0;" },
        { "SOURCE_ID", "alter table POS_ORDER add column SOURCE_ID CHAR(32);" },
        { "SOURCE_TYPE", "alter table POS_ORDER add column SOURCE_TYPE CHAR(32);" },
    };
}

QVector<ColumnUpgrade> categoryUpgrades()
{
    return { { "ORDER_INDEX", "alter table POS_CATEGORY add column ORDER_INDEX BIGINT ;" } };
}

QVector<ColumnUpgrade> itemCategoryUpgrades()
{
    return { { "ORDER_INDEX", "alter table POS_ITEM_CATEGORY add column ORDER_INDEX BIGINT ;" } };
}

QVector<ColumnUpgrade> guadanUpgrades()
{
    return {
        { "IS_DELETED",
            "alter table POS_GUADAN add column IS_DELETED BOOLEAN NOT NULL DEFAULT false;" },
        { "IS_PAY", "alter table POS_GUADAN add column IS_PAY BOOLEAN NOT NULL DEFAULT false;" },
    };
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
    upgradeInConstructor(*this, orderUpgrades());
}

PosItemTable::PosItemTable()
    : SqlTable(QStringLiteral("POS_ITEM"))
{
    try {
        m_table2 = std::make_unique<SQL_Table2>("POS_ITEM");
    } catch (const CppSQLite3Exception &e) {
        POS_LOG(QStringLiteral("打开商品表失败: ") + QString::fromUtf8(e.errorMessage()));
    }
    upgradeInConstructor(*this, itemUpgrades());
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
    upgradeInConstructor(*this, categoryUpgrades());
}

PosItemCategoryTable::PosItemCategoryTable()
    : SqlTable(QStringLiteral("POS_ITEM_CATEGORY"))
{
    upgradeInConstructor(*this, itemCategoryUpgrades());
}

PosGuadanTable::PosGuadanTable()
    : SqlTable(QStringLiteral("POS_GUADAN"))
{
    if (tableInfo().isEmpty())
        runStatement(QLatin1String(GUADAN_CREATE));
    upgradeInConstructor(*this, guadanUpgrades());
}

int PosGuadanTable::countHeld(const QString &shiftType, const QString &userId)
{
    const QJsonArray rows = sqlSelect(QStringLiteral("COUNT(*) AS HELD"),
        QStringLiteral("SHIFT_TYPE = ? and LOGIN_USER_NAME = ?"), { shiftType, userId });
    if (rows.isEmpty())
        return -1;
    return rows.first().toObject().value(QStringLiteral("HELD")).toString().toInt();
}

PosSalesPersonTable::PosSalesPersonTable()
    : SqlTable(QStringLiteral("POS_SALES_PERSON"))
{ }

bool addMissingColumns(
    sqlite3 *db, const QString &table, const QVector<ColumnUpgrade> &upgrades, QString *error)
{
    QStringList present;
    if (!readColumnNames(db, table, &present, error))
        return false;
    for (const ColumnUpgrade &upgrade : upgrades) {
        // SQLite treats column names without regard to letter case, so the test does too: a
        // column that exists as "auth" must not be added again as "AUTH".
        if (present.contains(upgrade.column, Qt::CaseInsensitive))
            continue;
        char *message = nullptr;
        const int rc
            = sqlite3_exec(db, upgrade.statement.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error)
            *error = table + QStringLiteral(".") + upgrade.column + QStringLiteral(": [%1] ").arg(rc)
                + QString::fromUtf8(rc == SQLITE_NOTADB || !message ? databaseErrorMessage(db)
                                                                     : message);
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

bool upgradePosTables(sqlite3 *db, QString *error)
{
    QStringList guadan;
    if (!readColumnNames(db, QStringLiteral("POS_GUADAN"), &guadan, error))
        return false;
    if (guadan.isEmpty()) {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, GUADAN_CREATE, nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error)
            *error = QStringLiteral("POS_GUADAN: [%1] ").arg(rc)
                + QString::fromUtf8(message ? message : databaseErrorMessage(db));
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            return false;
    }
    return addMissingColumns(db, QStringLiteral("POS_ORDER"), orderUpgrades(), error)
        && addMissingColumns(db, QStringLiteral("POS_ITEM"), itemUpgrades(), error)
        && addMissingColumns(db, QStringLiteral("POS_CATEGORY"), categoryUpgrades(), error)
        && addMissingColumns(db, QStringLiteral("POS_ITEM_CATEGORY"), itemCategoryUpgrades(), error)
        && addMissingColumns(db, QStringLiteral("POS_GUADAN"), guadanUpgrades(), error);
}

const QString ITEM_NAMES_BY_IDS_SQL = QStringLiteral(
    "select i.ID, i.NAME from POS_ITEM i left join POS_ITEM_CATEGORY ic on i.ID = ic.ITEM_ID "
    "left join POS_CATEGORY c on ic.CATEGORY_ID = c.ID where i.ID in (#str_id_list#) GROUP BY "
    "i.NAME ORDER BY c.ID");
