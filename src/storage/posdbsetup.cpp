#include "storage/posdbsetup.h"
#include "storage/posdb.h"

#include "core/logging.h"
#include "storage/PosTables.h"
#include "storage/SQL_Table2.h"
#include "storage/goodsqueries.h"
#include "storage/storagelinks.h"

#include <functional>
#include <memory>

namespace {

// The tables of an installed "pos.db" with the columns it comes with. Columns that later versions
// added are not here: the table objects add them to new and old files alike.
const char *const INSTALLED_TABLES = R"(
BEGIN IMMEDIATE;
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
COMMIT;
)";

} // namespace

bool preparePosDatabase(QString *errorText)
{
    if (errorText)
        errorText->clear();
    bool ok = true;
    const auto attempt = [&](const QString &what, const std::function<void()> &step) {
        try {
            step();
        } catch (const CppSQLite3Exception &e) {
            POS_LOG(what + QStringLiteral(": ") + QString::fromUtf8(e.errorMessage()));
            if (errorText && ok)
                *errorText = what + QStringLiteral(": ") + QString::fromUtf8(e.errorMessage());
            ok = false;
        }
    };

    // A missing, empty or plain file is encrypted before any connection reads it.
    encryptPosDbAtStart();

    attempt(QStringLiteral("创建数据表失败"), [] {
        CppSQLite3DB db;
        db.open(posDbPath(), posDbKey());
        db.execute(INSTALLED_TABLES);
    });
    if (!ok)
        return false;

    // The table objects stay open, idle, while the purge runs; they close after it.
    PosOrderTable orders;
    PosItemTable items;
    PosCategoryTable categories;
    PosItemCategoryTable itemCategories;
    PosGuadanTable heldOrders;
    ensureGoodsIndexes(); // a failure is logged; the goods queries still work, only slower
    std::unique_ptr<SQL_Table2> table;
    attempt(QStringLiteral("打开数据库失败"),
        [&table] { table = std::make_unique<SQL_Table2>("POS_ORDER"); });
    if (table) {
        attempt(QStringLiteral("清理已同步订单失败"), [&table] { table->purgeSyncedOrders(); });
        attempt(QStringLiteral("升级用户表失败"), [&table] {
            table->upgradeTableColumns(
                QStringLiteral("POS_USER"), QStringLiteral("AUTH"), QStringLiteral("CHAR(1024)"));
        });
    }
    table.reset();
    return ok;
}
