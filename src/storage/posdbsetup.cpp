#include "storage/posdbsetup.h"
#include "storage/posdb.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "storage/PosTables.h"
#include "storage/SQL_Table2.h"
#include "storage/SqlTransaction.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"

namespace {

// The tables of an installed "pos.db" with the columns it comes with. Columns that later versions
// added are not here: the table objects add them to new and old files alike.
const char *const INSTALLED_TABLES = R"(
CREATE TABLE IF NOT EXISTS POS_ITEM (ID BIGINT, NAME TEXT, NUMBER TEXT, SHORT_NAME TEXT,
  UNIT_PRICE DOUBLE, IS_ACTIVE INTEGER DEFAULT 1, PICTURE_URL TEXT, SPECIFICATION TEXT,
  IS_DELETED INTEGER DEFAULT 0, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_CATEGORY (ID BIGINT, NAME TEXT, DESCRIPTION TEXT,
  PARENT_ID BIGINT, IS_DELETED INTEGER DEFAULT 0, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_ITEM_CATEGORY (ID BIGINT, ITEM_ID BIGINT, CATEGORY_ID BIGINT,
  IS_DELETED INTEGER DEFAULT 0, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_ORDER (ID BIGINT, ORDER_NUMBER BIGINT, TYPE TEXT,
  ORDER_TIME TEXT, DATE_ID TEXT, CASHIER_USER_ID BIGINT, SALES_PERSON_ID BIGINT,
  MEMBER_ID BIGINT, MEMBER_NAME TEXT, TOTAL_AMOUNT DOUBLE, REVENUE_AMOUNT DOUBLE,
  TOTAL_COUNT NUMERIC, IS_PAID INTEGER, ORDER_CONTENT TEXT, IS_SYNC INTEGER DEFAULT 0,
  CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_USER (ID TEXT, ACCOUNT TEXT, LOGIN_PASSWORD TEXT,
  LOGIN_SALT TEXT, NAME TEXT, LAST_UPDATE_TIME TEXT, LOCK_SIGN TEXT, CREATED_BY TEXT,
  CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_SETTING (ID TEXT, [KEY] TEXT, VALUE TEXT, CREATED_BY BIGINT,
  CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_SHIFT (ID BIGINT, POS_ID BIGINT, DATE_ID BIGINT,
  SHIFT_TYPE TEXT, OPEN_USER_ID BIGINT, OPEN_TIME TEXT, CREATED_BY BIGINT, CREATION_TIME TEXT);
CREATE TABLE IF NOT EXISTS POS_SALES_PERSON (ID BIGINT, NAME TEXT, CREATED_BY BIGINT,
  CREATION_TIME TEXT);
)";

const QString TABLES_FAILED = QStringLiteral("创建数据表失败");

// The indexes only make look-ups fast: a table that cannot take them (a layout the till does not
// know) still starts, without them; `create` logs the failure.
SqlResult addIndexes(SqlConnection &db, SqlResult (*create)(SqlConnection &))
{
    SqlTransaction indexes(db); // a savepoint of the schema's transaction
    const SqlResult begun = indexes.begin();
    if (!begun)
        return begun;
    if (create(db))
        return indexes.commit();
    indexes.rollback(); // the till starts without them
    return SqlResult();
}

// Every table and column the till needs, in one transaction on `db`: the installed tables when
// missing, the columns and the held-order table of the table objects, and AUTH of POS_USER.
// Either all of it is stored or nothing (one commit, not one per column).
SqlResult upgradeSchema(SqlConnection &db)
{
    SqlTransaction transaction(db);
    SqlResult result = transaction.begin(SqlTransaction::Mode::Immediate);
    if (result)
        result = db.exec(QLatin1String(INSTALLED_TABLES));
    if (result)
        result = upgradePosTables(db);
    if (result)
        result = addIndexes(db, createGoodsIndexes);
    if (result)
        result = addIndexes(db, createOrderIndexes);
    if (result)
        result = addMissingColumns(db, QStringLiteral("POS_USER"),
            { { QStringLiteral("AUTH"),
                QStringLiteral("alter table POS_USER add column [AUTH] CHAR(1024);") } });
    // The purge that follows must not refuse the file after it was changed: what it needs is
    // checked here, before the commit (on the copy of a plain file, before it replaces it).
    if (result)
        result = SQL_Table2(QStringLiteral("POS_ORDER"), db).checkPurgeable();
    if (result)
        result = transaction.commit();
    return result.within(TABLES_FAILED);
}

// The copy of a plain file is checked before it replaces the file: a damaged file is refused,
// not encrypted and built upon.
SqlResult checkIntegrity(SqlConnection &db)
{
    SqlStatement check = db.prepare(QStringLiteral("PRAGMA quick_check(1)"));
    const QString verdict = check.next() ? check.text(0) : QString();
    if (!check.result())
        return check.result().within(TABLES_FAILED + QStringLiteral(": 数据库文件已损坏"));
    if (verdict == QLatin1String("ok"))
        return SqlResult();
    return SqlResult(11, TABLES_FAILED + QStringLiteral(": 数据库文件已损坏: ") + verdict);
}

SqlResult prepareEncryptedCopy(SqlConnection &copy)
{
    SqlResult result = checkIntegrity(copy);
    if (result)
        result = upgradeSchema(copy);
    return result;
}

} // namespace

bool preparePosDatabase(QString *errorText)
{
    if (errorText)
        errorText->clear();
    bool ok = true;
    const auto failed = [&](const QString &text) {
        POS_LOG(text);
        if (errorText && ok)
            *errorText = text;
        ok = false;
    };
    QString error;
    if (!isPosDbWritable(&error)) {
        failed(error);
        return false;
    }
    removeUnfinishedEncryption();
    if (!isPosDbEncrypted()) {
        // A missing, empty or plain file: its encrypted copy is brought up to date and replaces it
        // only when all of that succeeded, so a file the till refuses (disk full, a table it cannot
        // extend, a damaged file) is left exactly as it was.
        if (!encryptPosDb(POS_DB_KEY.toUtf8(), prepareEncryptedCopy, &error)) {
            failed(error.startsWith(TABLES_FAILED) ? error
                                                   : QStringLiteral("数据库加密失败: ") + error);
            return false;
        }
    } else {
        // A connection of its own for this unit of work, closed when it is done.
        SqlConnection db;
        SqlResult result = openPosDb(db).within(TABLES_FAILED);
        if (result)
            result = upgradeSchema(db);
        if (!result) {
            failed(result.message());
            return false;
        }
    }

    // The table objects find their tables up to date; the purge runs on the connection they
    // borrow.
    PosOrderTable orders;
    PosItemTable items;
    PosCategoryTable categories;
    PosItemCategoryTable itemCategories;
    PosGuadanTable heldOrders;
    SQL_Table2 table(QStringLiteral("POS_ORDER"));
    if (!table.db.isOpen()) {
        failed(QStringLiteral("打开数据库失败: ") + table.db.notOpenResult().text());
    } else {
        const SqlResult purged = table.purgeSyncedOrders();
        if (!purged)
            failed(QStringLiteral("清理已同步订单失败: ") + purged.text());
    }
    return ok;
}
