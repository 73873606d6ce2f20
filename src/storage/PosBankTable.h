// Journal of bank-card terminal transactions (sales and refunds) with the terminal's answer, in
// table POS_BANK, which the constructor creates when it is missing. Failures throw
// CppSQLite3Exception.
#pragma once

#include "storage/SQL_Table2.h"

#include <string>

class PosBankTable : public SQL_Table2
{
public:
    PosBankTable();

    // Adds one transaction; returns the rows added (1). CREATION_TIME takes the local time.
    int insertPayment(const std::string &payOrderId, const std::string &bankOrderId,
        const std::string &bankNumber, const std::string &payType, const std::string &amount,
        bool isPaid, bool isRefunded, const std::string &payMethod, const std::string &result,
        const std::string &remark);
    // Marks the transactions of a terminal reference refunded; the rows changed (0 when unknown).
    int setRefunded(const std::string &bankOrderId);
    // Records whether a transaction was accepted, with the terminal's answer; the rows changed.
    int setPaid(const std::string &bankOrderId, bool paid, const std::string &result);
};
