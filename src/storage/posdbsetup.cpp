#include "storage/posdbsetup.h"
#include "storage/posdb.h"

#include "core/deploy.h"
#include "core/logging.h"
#include "storage/PosTables.h"
#include "storage/SQL_Table2.h"
#include "storage/SqlTransaction.h"
#include "storage/dbconnection.h"
#include "storage/goodsqueries.h"
#include "storage/opendatabase.h"
#include "storage/storagelinks.h"

#include <functional>
#include <memory>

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

bool runScript(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = QStringLiteral("[%1] ").arg(rc)
            + QString::fromUtf8(
                rc == SQLITE_NOTADB || !message ? databaseErrorMessage(db) : message);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Every table and column the till needs, in one transaction on `db`: the installed tables when
// missing, the columns and the held-order table of the table objects, and AUTH of POS_USER.
// Either all of it is stored or nothing (one commit, not one per column).
// The goods indexes only make the goods queries fast: a goods table that cannot take them (a
// layout the till does not know) still starts, without them, and the failure is logged.
bool addGoodsIndexes(sqlite3 *db)
{
    if (sqlite3_exec(db, "SAVEPOINT goods_indexes;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (!createGoodsIndexes(db))
        sqlite3_exec(db, "ROLLBACK TO goods_indexes;", nullptr, nullptr, nullptr);
    return sqlite3_exec(db, "RELEASE goods_indexes;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool upgradeSchema(sqlite3 *db, QString *error)
{
    QString reason;
    SqlTransaction transaction(db);
    const bool done = transaction.begin(SqlTransaction::Mode::Immediate, &reason)
        && runScript(db, INSTALLED_TABLES, &reason) && upgradePosTables(db, &reason)
        && addGoodsIndexes(db)
        && addMissingColumns(db, QStringLiteral("POS_USER"),
            { { QStringLiteral("AUTH"),
                QStringLiteral("alter table POS_USER add column [AUTH] CHAR(1024);") } },
            &reason)
        && transaction.commit(&reason);
    if (!done && error)
        *error = TABLES_FAILED + QStringLiteral(": ") + reason;
    return done;
}

// The copy of a plain file is checked before it replaces the file: a damaged file is refused,
// not encrypted and built upon.
bool checkIntegrity(sqlite3 *db, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        verdict
            = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        verdict = QStringLiteral("[%1] ").arg(rc) + QString::fromUtf8(databaseErrorMessage(db));
    sqlite3_finalize(statement);
    if (verdict == QLatin1String("ok"))
        return true;
    if (error)
        *error = TABLES_FAILED + QStringLiteral(": 数据库文件已损坏: ") + verdict;
    return false;
}

bool prepareEncryptedCopy(sqlite3 *copy, QString *error)
{
    return checkIntegrity(copy, error) && upgradeSchema(copy, error);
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
    const auto attempt = [&](const QString &what, const std::function<void()> &step) {
        try {
            step();
        } catch (const CppSQLite3Exception &e) {
            failed(what + QStringLiteral(": ") + QString::fromUtf8(e.errorMessage()));
        }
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
        sqlite3 *db = nullptr;
        int rc = openConnection(posDbPath(), posDbKey().toUtf8(), &db);
        const bool upgraded = rc == SQLITE_OK && upgradeSchema(db, &error);
        if (rc != SQLITE_OK)
            error = TABLES_FAILED + QStringLiteral(": [%1] ").arg(rc)
                + QString::fromUtf8(db ? databaseErrorMessage(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        if (!upgraded) {
            failed(error);
            return false;
        }
    }

    // The table objects find their tables up to date; they stay open, idle, while the purge runs
    // and close after it.
    PosOrderTable orders;
    PosItemTable items;
    PosCategoryTable categories;
    PosItemCategoryTable itemCategories;
    PosGuadanTable heldOrders;
    std::unique_ptr<SQL_Table2> table;
    attempt(QStringLiteral("打开数据库失败"),
        [&table] { table = std::make_unique<SQL_Table2>("POS_ORDER"); });
    if (table)
        attempt(QStringLiteral("清理已同步订单失败"), [&table] { table->purgeSyncedOrders(); });
    table.reset();
    return ok;
}
