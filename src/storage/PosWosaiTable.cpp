/*
 * Creates the POS_WOSAI journal on construction and writes to it with three prepared statements,
 * each bound by position and run once. insertOrder adds a row under the caller's id, with IS_PAID
 * and IS_REFUNDED left at their default 0. setPaid later finds that row by the same id and stores
 * the outcome. setRefunded matches by the service's order number instead, so one call can mark
 * every row carrying that number. Texts are bound as UTF-8 bytes through utf8(), so an empty
 * string is stored as an empty text and never as NULL.
 */
#include "storage/PosWosaiTable.h"

#include "core/logging.h"

namespace {

const char *const CREATE_POS_WOSAI
    = "CREATE TABLE [POS_WOSAI] ( [ID] BIGINT, [STORE_ID] CHAR(256), [APP_ID] CHAR(256), "
      "[APP_KEY] CHAR(256), [SUBJECT] CHAR(256), [CUSTOM_STORE_ID] CHAR(256), [OPERATOR] "
      "CHAR(256), [STORE_OWN_ORDER_ID] CHAR(256), [PAY_METHOD] CHAR(256), [TOTAL_FEE] CHAR(256), "
      "[CARD_ID] CHAR(256), [IS_PAID] BOOLEAN DEFAULT 0, [IS_REFUNDED] BOOLEAN DEFAULT 0, "
      "[RESULT] CHAR(256), [WOSAI_ORDER_ID] CHAR(256), [CREATION_TIME] DATETIME DEFAULT "
      "(datetime('now', 'localtime')));";

} // namespace

PosWosaiTable::PosWosaiTable(SqlConnection &connection)
    : SQL_Table2(QStringLiteral("POS_WOSAI"), connection)
{
    // Payments and the manual confirmation may open the table at the same moment on two
    // connections.
    const SqlResult created = createWhenMissing(QLatin1String(CREATE_POS_WOSAI));
    // A failure is only logged and the object is still built. Later statements on the missing
    // table then fail at prepare, and each returns that failure as its SqlResult.
    if (!created)
        POS_LOG(QStringLiteral("创建钱包支付记录表失败: ") + created.text());
}

SqlResult PosWosaiTable::insertOrder(std::uint64_t id, const std::string &subject,
    const std::string &customerStoreId, const std::string &operatorId,
    const std::string &storeOwnOrderId, const std::string &payMethod, const std::string &totalFee,
    const std::string &cardId, int *changes)
{
    SqlStatement statement
        = db.prepare(QStringLiteral("INSERT INTO POS_WOSAI (SUBJECT, CUSTOM_STORE_ID, OPERATOR, "
                                    "STORE_OWN_ORDER_ID, PAY_METHOD, TOTAL_FEE, CARD_ID, ID) "
                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    // The bind indexes follow the column order written in the INSERT, so ID is the eighth
    // placeholder even though it is the table's first column.
    statement.bindUtf8(1, utf8(subject))
        .bindUtf8(2, utf8(customerStoreId))
        .bindUtf8(3, utf8(operatorId))
        .bindUtf8(4, utf8(storeOwnOrderId))
        .bindUtf8(5, utf8(payMethod))
        .bindUtf8(6, utf8(totalFee))
        .bindUtf8(7, utf8(cardId))
        .bindInt64(8, static_cast<qint64>(id));
    // *changes comes from run(), which compares the connection's total change count before and
    // after the step.
    return statement.run(changes);
}

SqlResult PosWosaiTable::setPaid(std::uint64_t id, bool paid, const std::string &wosaiOrderId,
    const std::string &result, int *changes)
{
    SqlStatement statement = db.prepare(QStringLiteral(
        "UPDATE POS_WOSAI SET IS_PAID = ?,  WOSAI_ORDER_ID = ?, RESULT = ? WHERE ID = ?"));
    // IS_PAID is written as 1 or 0, the same values its BOOLEAN DEFAULT 0 gives to a row not yet
    // paid.
    statement.bindInt64(1, paid ? 1 : 0)
        .bindUtf8(2, utf8(wosaiOrderId))
        .bindUtf8(3, utf8(result))
        .bindInt64(4, static_cast<qint64>(id));
    // When no row has that id, the UPDATE still succeeds and *changes is 0.
    return statement.run(changes);
}

SqlResult PosWosaiTable::setRefunded(const std::string &wosaiOrderId, int *changes)
{
    // Zeroed first, so that the early return for an empty number also reports no change.
    if (changes)
        *changes = 0;
    // Failed attempts carry an empty order number; none of them was paid, none is refunded.
    if (wosaiOrderId.empty())
        return SqlResult();
    SqlStatement statement = db.prepare(
        QStringLiteral("UPDATE POS_WOSAI SET IS_REFUNDED = ? WHERE WOSAI_ORDER_ID = ?"));
    // Every row holding that order number is marked, so *changes can be more than 1.
    statement.bindInt64(1, 1).bindUtf8(2, utf8(wosaiOrderId));
    return statement.run(changes);
}
