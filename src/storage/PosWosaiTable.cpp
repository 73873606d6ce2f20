#include "storage/PosWosaiTable.h"

#include "storage/SqlTransaction.h"

namespace {

const char *const CREATE_POS_WOSAI
    = "CREATE TABLE [POS_WOSAI] ( [ID] BIGINT, [STORE_ID] CHAR(256), [APP_ID] CHAR(256), "
      "[APP_KEY] CHAR(256), [SUBJECT] CHAR(256), [CUSTOM_STORE_ID] CHAR(256), [OPERATOR] "
      "CHAR(256), [STORE_OWN_ORDER_ID] CHAR(256), [PAY_METHOD] CHAR(256), [TOTAL_FEE] CHAR(256), "
      "[CARD_ID] CHAR(256), [IS_PAID] BOOLEAN DEFAULT 0, [IS_REFUNDED] BOOLEAN DEFAULT 0, "
      "[RESULT] CHAR(256), [WOSAI_ORDER_ID] CHAR(256), [CREATION_TIME] DATETIME DEFAULT "
      "(datetime('now', 'localtime')));";

} // namespace

PosWosaiTable::PosWosaiTable()
    : SQL_Table2("POS_WOSAI")
{
    if (tableExists())
        return;
    // Payments and the manual confirmation may open the table at the same moment on two
    // connections; the write lock makes the test and the creation one step, so the second one
    // finds the table instead of failing on "already exists".
    SqlTransaction transaction(db.handle());
    QString error;
    if (!transaction.begin(SqlTransaction::Mode::Immediate, &error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
    if (!tableExists())
        db.execute(CREATE_POS_WOSAI);
    if (!transaction.commit(&error))
        throw CppSQLite3Exception(transaction.errorCode(), error.toUtf8().constData());
}

int PosWosaiTable::insertOrder(std::uint64_t id, const std::string &subject,
    const std::string &customerStoreId, const std::string &operatorId,
    const std::string &storeOwnOrderId, const std::string &payMethod, const std::string &totalFee,
    const std::string &cardId)
{
    CppSQLite3Statement statement
        = db.prepare("INSERT INTO POS_WOSAI (SUBJECT, CUSTOM_STORE_ID, OPERATOR, "
                     "STORE_OWN_ORDER_ID, PAY_METHOD, TOTAL_FEE, CARD_ID, ID) VALUES(?, ?, ?, ?, "
                     "?, ?, ?, ?)");
    statement.bindText(1, subject.c_str());
    statement.bindText(2, customerStoreId.c_str());
    statement.bindText(3, operatorId.c_str());
    statement.bindText(4, storeOwnOrderId.c_str());
    statement.bindText(5, payMethod.c_str());
    statement.bindText(6, totalFee.c_str());
    statement.bindText(7, cardId.c_str());
    statement.bindInt64(8, static_cast<std::int64_t>(id));
    return statement.execute();
}

int PosWosaiTable::setPaid(
    std::uint64_t id, bool paid, const std::string &wosaiOrderId, const std::string &result)
{
    CppSQLite3Statement statement = db.prepare(
        "UPDATE POS_WOSAI SET IS_PAID = ?,  WOSAI_ORDER_ID = ?, RESULT = ? WHERE ID = ?");
    statement.bindInt(1, paid ? 1 : 0);
    statement.bindText(2, wosaiOrderId.c_str());
    statement.bindText(3, result.c_str());
    statement.bindInt64(4, static_cast<std::int64_t>(id));
    return statement.execute();
}

int PosWosaiTable::setRefunded(const std::string &wosaiOrderId)
{
    // Failed attempts carry an empty order number; none of them was paid, none is refunded.
    if (wosaiOrderId.empty())
        return 0;
    CppSQLite3Statement statement
        = db.prepare("UPDATE POS_WOSAI SET IS_REFUNDED = ? WHERE WOSAI_ORDER_ID = ?");
    statement.bindInt(1, 1);
    statement.bindText(2, wosaiOrderId.c_str());
    return statement.execute();
}
