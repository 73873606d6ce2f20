/*
 * Keeps the POS_BANK journal of card-terminal transactions. The constructor creates the table when
 * it is missing and logs a failure to do so. Each operation prepares its statement anew, binds its
 * values by position and returns the run's SqlResult, passing changes on so the caller can learn
 * how many rows were touched.
 */
#include "storage/PosBankTable.h"

#include "core/logging.h"

PosBankTable::PosBankTable(SqlConnection &connection)
    : SQL_Table2(QStringLiteral("POS_BANK"), connection)
{
    const SqlResult created = createWhenMissing(
        QStringLiteral("CREATE TABLE [POS_BANK] ( [PAY_ORDER_ID] CHAR(32), [BANK_ORDER_ID] "
                       "CHAR(32), [BANK_NUMBER] CHAR(32), [PAY_TYPE] CHAR(16), [AMOUNT] "
                       "CHAR(16), [IS_PAID] BOOLEAN DEFAULT 0, [IS_REFUNDED] BOOLEAN DEFAULT "
                       "0, [PAY_METHOD] CHAR(32), [RESULT] CHAR(256), [REMARK] CHAR(256), "
                       "[CREATION_TIME] DATETIME DEFAULT (datetime('now', 'localtime')));"));
    if (!created)
        POS_LOG(QStringLiteral("创建银行卡交易记录表失败: ") + created.text());
}

SqlResult PosBankTable::insertPayment(const std::string &payOrderId, const std::string &bankOrderId,
    const std::string &bankNumber, const std::string &payType, const std::string &amount,
    bool isPaid, bool isRefunded, const std::string &payMethod, const std::string &result,
    const std::string &remark, int *changes)
{
    // Parameter order follows the column list. The two flags are bound as the integers 1 or 0, and
    // AMOUNT is stored as text.
    SqlStatement statement = db.prepare(
        QStringLiteral("INSERT INTO POS_BANK (PAY_ORDER_ID, BANK_ORDER_ID, BANK_NUMBER, PAY_TYPE, "
                       "AMOUNT, IS_PAID, IS_REFUNDED, PAY_METHOD, RESULT, REMARK) VALUES(?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?)"));
    statement.bindUtf8(1, utf8(payOrderId))
        .bindUtf8(2, utf8(bankOrderId))
        .bindUtf8(3, utf8(bankNumber))
        .bindUtf8(4, utf8(payType))
        .bindUtf8(5, utf8(amount))
        .bindInt64(6, isPaid ? 1 : 0)
        .bindInt64(7, isRefunded ? 1 : 0)
        .bindUtf8(8, utf8(payMethod))
        .bindUtf8(9, utf8(result))
        .bindUtf8(10, utf8(remark));
    return statement.run(changes);
}

SqlResult PosBankTable::setRefunded(const std::string &bankOrderId, int *changes)
{
    SqlStatement statement
        = db.prepare(QStringLiteral("UPDATE POS_BANK SET IS_REFUNDED = ? WHERE BANK_ORDER_ID = ?"));
    // The flag is always set to 1. Every row carrying that terminal reference is changed, so two
    // rows stored under one reference both change and *changes reports 2.
    statement.bindInt64(1, 1).bindUtf8(2, utf8(bankOrderId));
    return statement.run(changes);
}

SqlResult PosBankTable::setPaid(
    const std::string &bankOrderId, bool paid, const std::string &result, int *changes)
{
    SqlStatement statement = db.prepare(
        QStringLiteral("UPDATE POS_BANK SET IS_PAID = ?, RESULT = ? WHERE BANK_ORDER_ID = ?"));
    // When paid is false, IS_PAID is set to 0 and RESULT is still overwritten with the terminal's
    // answer.
    statement.bindInt64(1, paid ? 1 : 0).bindUtf8(2, utf8(result)).bindUtf8(3, utf8(bankOrderId));
    return statement.run(changes);
}
