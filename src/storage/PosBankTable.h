// Journal of bank-card terminal transactions (sales and refunds) with the terminal's answer, in
// table POS_BANK, which the constructor creates when it is missing (a failure is logged; the
// operations then fail). Every operation returns the storage layer's SqlResult.
#pragma once

#include "storage/SQL_Table2.h"
#include "storage/posdbconnection.h"

#include <string>

class PosBankTable : public SQL_Table2
{
public:
    explicit PosBankTable(SqlConnection &connection = posDbConnection());

    // Adds one transaction; *changes receives the rows added (1). CREATION_TIME takes the local
    // time.
    SqlResult insertPayment(const std::string &payOrderId, const std::string &bankOrderId,
        const std::string &bankNumber, const std::string &payType, const std::string &amount,
        bool isPaid, bool isRefunded, const std::string &payMethod, const std::string &result,
        const std::string &remark, int *changes = nullptr);
    // Marks the transactions of a terminal reference refunded; *changes receives the rows changed
    // (0 when the reference is unknown).
    SqlResult setRefunded(const std::string &bankOrderId, int *changes = nullptr);
    // Records whether a transaction was accepted, with the terminal's answer.
    SqlResult setPaid(const std::string &bankOrderId, bool paid, const std::string &result,
        int *changes = nullptr);
};
