/*
 * Keeps the schema of pos.db current and implements the table objects declared in PosTables.h.
 * Each table's list of ColumnUpgrade entries feeds addMissingColumns: the constructors run it
 * through upgradeInConstructor and only log a failure, while upgradePosTables runs every list on
 * one connection and stops at the first failure. Order numbering counts the day's orders and
 * inserts the new row inside one immediate transaction; storeNumbered does the same on a
 * connection of its own, with the process-wide busy timeout set by setStoreBusyTimeoutMs. Held
 * orders use the same pattern: a duplicate-number check and the insert share one immediate
 * transaction.
 */
#include "storage/PosTables.h"

#include "core/ids.h"
#include "core/logging.h"
#include "records/goodscolumns.h"
#include "storage/SqlTransaction.h"
#include "storage/posdbconnection.h"
#include "storage/sqlindexes.h"

#include <QJsonObject>
#include <QStringList>

#include <sqlite3.h>

namespace {

// The names of a table's columns; none when the table does not exist.
SqlResult readColumnNames(SqlConnection &db, const QString &table, QStringList *names)
{
    SqlStatement statement = db.cached(QByteArrayLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bindText(1, table);
    while (statement.next())
        names->append(statement.text(0));
    return statement.result().within(table);
}

// Constructors ignore a failed addition (it is logged): the table stays as it was and the object
// usable.
void upgradeInConstructor(SqlTable &table, const QVector<ColumnUpgrade> &upgrades)
{
    // A closed connection skips the upgrade silently: nothing is tried and nothing is logged.
    if (!table.connection().isOpen())
        return;
    // The failure is only logged; the object stays usable on the unchanged table.
    const SqlResult upgraded = addMissingColumns(table.connection(), table.tableName, upgrades);
    if (!upgraded)
        POS_LOG(QStringLiteral("升级数据表失败 ") + upgraded.text());
}

// addMissingColumns runs the entries in this order and stops at the first failure, so a failed
// entry leaves the later ones unapplied.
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

// SQLite adds a NOT NULL column to a table that already has rows only when the column has a
// non-null default, so both statements carry DEFAULT false.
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
    // Only goods columns with an upgrade statement are listed; a column whose upgrade is null is
    // never added here.
    for (const GoodsColumn &column : goodsColumns()) {
        if (column.upgrade)
            upgrades.append(
                { QString::fromLatin1(column.name), QString::fromLatin1(column.upgrade) });
    }
    return upgrades;
}

const IndexDefinition ORDER_INDEXES[] = {
    { "IDX_POS_ORDER_ID", "CREATE INDEX IF NOT EXISTS IDX_POS_ORDER_ID ON POS_ORDER (ID)" },
    // IS_SYNC beside the time lets the purge count old uploaded orders from the index alone.
    { "IDX_POS_ORDER_CREATION_TIME",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ORDER_CREATION_TIME ON POS_ORDER "
        "(CREATION_TIME, IS_SYNC)" },
    // Only the rows waiting for upload, a handful, in stored order (the index key is the same
    // for all of them), which is the order the upload queue takes them in.
    { "IDX_POS_ORDER_PENDING",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ORDER_PENDING ON POS_ORDER (IS_SYNC) "
        "WHERE IS_SYNC = 0" },
    // The order history and the sales by time read the orders of a few days, newest first: the
    // index gives them in that order without reading the rest of the history.
    { "IDX_POS_ORDER_ORDER_TIME",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ORDER_ORDER_TIME ON POS_ORDER (ORDER_TIME)" },
};

// There is no IF NOT EXISTS, so both callers run this only after they have seen that POS_GUADAN
// has no columns and that the read succeeded.
const char *const GUADAN_CREATE
    = "CREATE TABLE POS_GUADAN ( \t\t\t\tID INTEGER CONSTRAINT 'POS_GUADAN' PRIMARY KEY "
      "AUTOINCREMENT, \t\t\t\tORDER_NUMBER    BIGINT,\t\t\t\tLOGIN_USER_NAME CHAR( 50 "
      "),\t\t\t\tMEMBER_CONTENT  TEXT,\t\t\t\tTOTAL_AMOUNT    DOUBLE( 0, 5 ),\t\t\t\tTOTAL_COUNT "
      "    INTEGER,\t\t\t\tSHIFT_TYPE      CHAR( 50 )      NOT NULL,\t\t\t\tGUADAN_CONTENT  TEXT "
      "           NOT NULL\t\t\t\t);";

} // namespace

SqlResult addMissingColumns(
    SqlConnection &db, const QString &table, const QVector<ColumnUpgrade> &upgrades)
{
    QStringList present;
    // A failed column read stops the loop before any ALTER and becomes the result.
    SqlResult result = readColumnNames(db, table, &present);
    for (const ColumnUpgrade &upgrade : upgrades) {
        // The check sits at the top of the loop, so after the first failed ALTER the remaining
        // upgrades are skipped and that failure is returned.
        if (!result)
            break;
        // SQLite treats column names without regard to letter case, so the test does too: a
        // column that exists as "auth" must not be added again as "AUTH".
        if (!present.contains(upgrade.column, Qt::CaseInsensitive))
            result = db.exec(upgrade.statement).within(table + QLatin1Char('.') + upgrade.column);
    }
    return result;
}

SqlResult upgradePosTables(SqlConnection &db)
{
    QStringList guadan;
    SqlResult result = readColumnNames(db, QStringLiteral("POS_GUADAN"), &guadan);
    // The table is created only when the read succeeded and found no columns; a failed read skips
    // the creation, and the loop below is skipped as well.
    if (result && guadan.isEmpty())
        result = db.exec(QLatin1String(GUADAN_CREATE)).within(QStringLiteral("POS_GUADAN"));
    // POS_GUADAN comes last: the table just created from GUADAN_CREATE lacks IS_DELETED and
    // IS_PAY, so its own entry adds them right away.
    const QVector<QPair<QString, QVector<ColumnUpgrade>>> tables {
        { QStringLiteral("POS_ORDER"), orderUpgrades() },
        { QStringLiteral("POS_ITEM"), itemUpgrades() },
        { QStringLiteral("POS_CATEGORY"), categoryUpgrades() },
        { QStringLiteral("POS_ITEM_CATEGORY"), itemCategoryUpgrades() },
        { QStringLiteral("POS_GUADAN"), guadanUpgrades() },
    };
    for (const auto &table : tables) {
        if (result)
            result = addMissingColumns(db, table.first, table.second);
    }
    return result;
}

QStringList orderIndexNames()
{
    return indexNames(ORDER_INDEXES);
}

SqlResult createOrderIndexes(SqlConnection &db)
{
    // The failure is logged and also returned, so start-up can abort its transaction.
    const SqlResult made = createIndexes(db, ORDER_INDEXES);
    if (!made)
        POS_LOG(QStringLiteral("创建订单索引失败: ") + made.text());
    return made;
}

// ---- POS_ORDER -----------------------------------------------------------------------------

const QString PosOrderTable::COUNT_OF_DAY_SQL = QStringLiteral(
    "SELECT COUNT(*) FROM POS_ORDER WHERE CREATION_TIME >= ? AND CREATION_TIME < ?");

// EXISTS yields exactly one row holding 0 or 1, so a single next() is enough.
const QString PosOrderTable::AWAITING_UPLOAD_SQL = QStringLiteral(
    "SELECT EXISTS (SELECT 1 FROM POS_ORDER WHERE IS_SYNC = 0 AND SYNC_COUNT < ?)");

PosOrderTable::PosOrderTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_ORDER"), connection)
{
    upgradeInConstructor(*this, orderUpgrades());
}

// An empty source id returns before any query is run.
QJsonArray PosOrderTable::findBySource(const QString &sourceId, const QString &sourceType)
{
    if (sourceId.isEmpty())
        return QJsonArray();
    return sqlSelect(QStringLiteral("*"), QStringLiteral("SOURCE_ID = ? AND SOURCE_TYPE = ?"),
        QVariantList { sourceId, sourceType });
}

// *count is zeroed first, so a failed read leaves 0 rather than an old value.
SqlResult PosOrderTable::countOfDay(const QDate &day, qint64 *count)
{
    *count = 0;
    // The bounds are bound as text and compared as a half-open range, start included and end
    // excluded, so CREATION_TIME must be stored in the same text format that dayBounds produces.
    const DayBounds bounds = dayBounds(day);
    SqlStatement statement = connection().cached(COUNT_OF_DAY_SQL);
    statement.bindText(1, bounds.start).bindText(2, bounds.end);
    if (statement.next())
        *count = statement.int64(0);
    return keep(statement.result().within(QStringLiteral("统计当日订单失败")));
}

SqlResult PosOrderTable::insertNumbered(
    const QDate &day, const std::function<void(const QString &number)> &fillRow, QString *number)
{
    // Cleared first, so every failure below leaves *number empty.
    number->clear();
    SqlTransaction transaction(connection());
    // BEGIN IMMEDIATE takes the write lock before the count. A deferred begin would let two
    // connections read the same count and then make the same number.
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!result)
        return keep(result);
    qint64 count = 0;
    // countOfDay has already kept its own result, so a failure is returned as it stands.
    result = countOfDay(day, &count);
    if (!result)
        return result;
    const QString made = orderNumberFor(day, quint64(count));
    // fillRow runs before ORDER_NUMBER is set, so any ORDER_NUMBER it puts into the map is
    // overwritten. The number has eight date digits and five count digits (13 digits in all),
    // which fits in qint64.
    fillRow(made);
    setInt64(QStringLiteral("ORDER_NUMBER"), made.toLongLong());
    // Every early return here comes before commit(), so the transaction never commits a partial
    // order.
    if (sqlInsert() != 0)
        return lastResult();
    result = transaction.commit();
    if (!result)
        return keep(result);
    *number = made;
    return result;
}

const QString PosOrderTable::ORDERS_BETWEEN_SQL = QStringLiteral(
    "SELECT * FROM POS_ORDER WHERE ORDER_TIME >= ? and ORDER_TIME < ? order by ORDER_TIME desc");

const QString PosOrderTable::ORDERS_OF_SALES_PERSON_BETWEEN_SQL
    = QStringLiteral("SELECT * FROM POS_ORDER WHERE ORDER_TIME >= ? and ORDER_TIME < ? and "
                     "SALES_PERSON_ID = ? order by ORDER_TIME desc");

namespace {

// A process-wide setting read by every later storeNumbered call; 0 means the connection keeps its
// default busy timeout.
int g_storeBusyTimeoutMs = 0;

} // namespace

void PosOrderTable::setStoreBusyTimeoutMs(int ms)
{
    // Negative values are clamped: -5 becomes 0, so the default is kept.
    g_storeBusyTimeoutMs = qMax(0, ms);
}

SqlResult PosOrderTable::storeNumbered(const QDate &day,
    const std::function<void(PosOrderTable &orders, const QString &number)> &fillRow,
    QString *number)
{
    number->clear();
    // A fresh connection for each call, destroyed on return; the busy timeout is applied before
    // the database is opened.
    SqlConnection connection;
    if (g_storeBusyTimeoutMs > 0)
        connection.setBusyTimeout(g_storeBusyTimeoutMs);
    const SqlResult opened = openPosDb(connection);
    if (!opened)
        return opened;
    PosOrderTable orders(connection);
    // The lambda hands fillRow the same object that insertNumbered fills and inserts through, so
    // the columns fillRow sets go into the stored row.
    return orders.insertNumbered(
        day, [&](const QString &made) { fillRow(orders, made); }, number);
}

QJsonArray PosOrderTable::ordersBetween(const DayBounds &days, quint64 salesPersonId)
{
    // A salesPersonId of 0 selects the statement without the sales-person filter; otherwise the id
    // is bound as qint64.
    if (salesPersonId == 0)
        return selectRows(ORDERS_BETWEEN_SQL.toUtf8(), { days.start, days.end });
    return selectRows(ORDERS_OF_SALES_PERSON_BETWEEN_SQL.toUtf8(),
        { days.start, days.end, static_cast<qint64>(salesPersonId) });
}

SqlResult PosOrderTable::hasAwaitingUpload(int attempts, bool *awaiting)
{
    *awaiting = false;
    SqlStatement statement = connection().cached(AWAITING_UPLOAD_SQL);
    // Orders with SYNC_COUNT >= attempts no longer count. With attempts 3, an order that failed
    // three times does not wait.
    statement.bindInt64(1, attempts);
    if (statement.next())
        *awaiting = statement.int64(0) != 0;
    return keep(statement.result());
}

SqlResult PosOrderTable::recordUploadRefusal(const QVariant &id, const QString &reply)
{
    // The increment happens in SQL, so it builds on the stored count rather than on a value read
    // earlier.
    return keep(connection().exec(
        QStringLiteral(
            "UPDATE POS_ORDER SET SYNC_ERROR = ?, SYNC_COUNT = SYNC_COUNT + 1 WHERE ID = ?"),
        { reply, id }));
}

SqlResult PosOrderTable::markUploadResultUnknown(qint64 id, const QString &text, int attempts)
{
    // Setting SYNC_COUNT to attempts removes the order from hasAwaitingUpload when that method is
    // given the same number, because SYNC_COUNT < attempts is then false. The IS_SYNC = 0 guard
    // leaves an order that was uploaded in the meantime untouched.
    return keep(connection().exec(QStringLiteral("UPDATE POS_ORDER SET SYNC_ERROR = ?, "
                                                 "SYNC_COUNT = ? WHERE ID = ? AND IS_SYNC = 0"),
        { text, attempts, id }));
}

// ---- the other tables ----------------------------------------------------------------------

PosItemTable::PosItemTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_ITEM"), connection)
{
    upgradeInConstructor(*this, itemUpgrades());
}

SqlResult PosItemTable::getItemCategoryId(const QString &itemId, QString *categoryId)
{
    categoryId->clear();
    SqlStatement statement = connection().cached(
        QStringLiteral("select CATEGORY_ID from POS_ITEM_CATEGORY where ITEM_ID = ?"));
    statement.bindInt64(1, qint64(idValue(itemId)));
    // Only the first row the query returns is read, so an item with several category rows reports
    // just one of them.
    if (statement.next())
        *categoryId = statement.text(0);
    return keep(statement.result());
}

QJsonArray PosItemTable::findById(const QString &itemId)
{
    bool numeric = false;
    // Surrounding blanks are allowed: " 12 " reads as 12, while "12a" fails and returns empty
    // without a query.
    const qint64 id = itemId.trimmed().toLongLong(&numeric);
    if (!numeric)
        return QJsonArray();
    // ID is selected a second time under the name ITEM_ID, next to all columns.
    return sqlSelect(
        QStringLiteral("ID AS ITEM_ID, *"), QStringLiteral("ID = ?"), QVariantList { id });
}

QJsonArray PosItemTable::allItems()
{
    return sqlSelect(QStringLiteral("*"), QString());
}

PosCategoryTable::PosCategoryTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_CATEGORY"), connection)
{
    upgradeInConstructor(*this, categoryUpgrades());
}

PosItemCategoryTable::PosItemCategoryTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_ITEM_CATEGORY"), connection)
{
    upgradeInConstructor(*this, itemCategoryUpgrades());
}

PosGuadanTable::PosGuadanTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_GUADAN"), connection)
{
    // An empty tableInfo together with a successful lastResult means the table is missing rather
    // than unreadable; the upgrades that follow then add the columns that GUADAN_CREATE lacks.
    if (connection.isOpen() && tableInfo().isEmpty() && lastResult())
        runStatement(QLatin1String(GUADAN_CREATE));
    upgradeInConstructor(*this, guadanUpgrades());
}

int PosGuadanTable::countHeld(const QString &shiftType, const QString &userId)
{
    const QJsonArray rows = sqlSelect(QStringLiteral("COUNT(*) AS HELD"),
        QStringLiteral("SHIFT_TYPE = ? and LOGIN_USER_NAME = ?"), { shiftType, userId });
    // COUNT(*) always yields one row, so no rows means the select failed. The count arrives as
    // text, hence the toString() before the toInt().
    if (rows.isEmpty())
        return -1;
    return rows.first().toObject().value(QStringLiteral("HELD")).toString().toInt();
}

QJsonArray PosGuadanTable::heldOrders(const QString &shiftType, const QString &userId)
{
    return sqlSelect(QStringLiteral("*"), QStringLiteral("SHIFT_TYPE = ? and LOGIN_USER_NAME = ?"),
        { shiftType, userId }, QStringLiteral("order by ORDER_NUMBER ASC"));
}

QJsonArray PosGuadanTable::heldOrder(quint64 id)
{
    return sqlSelect(QStringLiteral("*"), QStringLiteral("ID = ?"), { qint64(id) });
}

int PosGuadanTable::removeHeld(quint64 id)
{
    // deleteWhere returns the number of rows deleted, or -1 on failure.
    return deleteWhere(QStringLiteral("ID = ?"), { qint64(id) });
}

SqlResult PosGuadanTable::insertHeld(const HeldOrderRow &row, bool *numberUsed)
{
    *numberUsed = false;
    SqlTransaction transaction(connection());
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    if (!result)
        return keep(result);
    const QJsonArray same = sqlSelect(QStringLiteral("COUNT(*) AS HELD"),
        QStringLiteral("SHIFT_TYPE = ? and LOGIN_USER_NAME = ? and ORDER_NUMBER = ?"),
        { row.shiftType, row.userId, row.orderNumber });
    // A failed duplicate check aborts before any value is put into the map.
    if (!lastResult())
        return lastResult();
    // When the number is taken, the successful begin result is returned with nothing written and
    // no commit.
    if (!same.isEmpty()
        && same.first().toObject().value(QStringLiteral("HELD")).toString().toLongLong() > 0) {
        *numberUsed = true;
        return result;
    }
    setInt64(QStringLiteral("ORDER_NUMBER"), row.orderNumber);
    setText(QStringLiteral("LOGIN_USER_NAME"), row.userId);
    // A null memberContent leaves the column out of the map, so NULL is stored; an empty text that
    // is not null stores an empty text.
    if (!row.memberContent.isNull())
        setText(QStringLiteral("MEMBER_CONTENT"), row.memberContent);
    setDouble(QStringLiteral("TOTAL_AMOUNT"), row.totalAmount);
    setInt64(QStringLiteral("TOTAL_COUNT"), row.totalCount);
    setText(QStringLiteral("SHIFT_TYPE"), row.shiftType);
    setText(QStringLiteral("GUADAN_CONTENT"), row.content);
    if (sqlInsert() != 0)
        return lastResult();
    return keep(transaction.commit());
}

PosSalesPersonTable::PosSalesPersonTable(SqlConnection &connection)
    : SqlTable(QStringLiteral("POS_SALES_PERSON"), connection)
{ }
