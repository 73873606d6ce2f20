#include "storage/PosBankTable.h"

PosBankTable::PosBankTable()
    : SQL_Table2("POS_BANK")
{
    if (!tableExists())
        db.execute("CREATE TABLE [POS_BANK] ( [PAY_ORDER_ID] CHAR(32), [BANK_ORDER_ID] CHAR(32), "
                   "[BANK_NUMBER] CHAR(32), [PAY_TYPE] CHAR(16), [AMOUNT] CHAR(16), [IS_PAID] "
                   "BOOLEAN DEFAULT 0, [IS_REFUNDED] BOOLEAN DEFAULT 0, [PAY_METHOD] CHAR(32), "
                   "[RESULT] CHAR(256), [REMARK] CHAR(256), [CREATION_TIME] DATETIME DEFAULT "
                   "(datetime('now', 'localtime')));");
}

int PosBankTable::insertPayment(const std::string &payOrderId, const std::string &bankOrderId,
    const std::string &bankNumber, const std::string &payType, const std::string &amount,
    bool isPaid, bool isRefunded, const std::string &payMethod, const std::string &result,
    const std::string &remark)
{
    CppSQLite3Statement statement
        = db.prepare("INSERT INTO POS_BANK (PAY_ORDER_ID, BANK_ORDER_ID, BANK_NUMBER, PAY_TYPE, "
                     "AMOUNT, IS_PAID, IS_REFUNDED, PAY_METHOD, RESULT, REMARK) VALUES(?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?)");
    statement.bindText(1, payOrderId.c_str());
    statement.bindText(2, bankOrderId.c_str());
    statement.bindText(3, bankNumber.c_str());
    statement.bindText(4, payType.c_str());
    statement.bindText(5, amount.c_str());
    statement.bindInt(6, isPaid ? 1 : 0);
    statement.bindInt(7, isRefunded ? 1 : 0);
    statement.bindText(8, payMethod.c_str());
    statement.bindText(9, result.c_str());
    statement.bindText(10, remark.c_str());
    return statement.execute();
}

int PosBankTable::setRefunded(const std::string &bankOrderId)
{
    CppSQLite3Statement statement
        = db.prepare("UPDATE POS_BANK SET IS_REFUNDED = ? WHERE BANK_ORDER_ID = ?");
    statement.bindInt(1, 1);
    statement.bindText(2, bankOrderId.c_str());
    return statement.execute();
}

int PosBankTable::setPaid(const std::string &bankOrderId, bool paid, const std::string &result)
{
    CppSQLite3Statement statement
        = db.prepare("UPDATE POS_BANK SET IS_PAID = ?, RESULT = ? WHERE BANK_ORDER_ID = ?");
    statement.bindInt(1, paid ? 1 : 0);
    statement.bindText(2, result.c_str());
    statement.bindText(3, bankOrderId.c_str());
    return statement.execute();
}
