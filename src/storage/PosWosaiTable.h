// Journal of wallet payments (Alipay, WeChat) in table POS_WOSAI, which the constructor creates
// when it is missing: one row per payment attempt, inserted before the payment service is asked and
// updated once with the outcome; a refunded payment is marked. The service credentials are never
// written (STORE_ID, APP_ID and APP_KEY stay NULL). Every operation returns the storage layer's
// SqlResult; a table that could not be created is logged and makes them fail.
#pragma once

#include "storage/SQL_Table2.h"
#include "storage/posdbconnection.h"

#include <cstdint>
#include <string>

class PosWosaiTable : public SQL_Table2
{
public:
    explicit PosWosaiTable(SqlConnection &connection = posDbConnection());

    // One attempt, not yet paid; *changes receives the rows added (1, or 0 when a trigger ignored
    // it).
    SqlResult insertOrder(std::uint64_t id, const std::string &subject,
        const std::string &customerStoreId, const std::string &operatorId,
        const std::string &storeOwnOrderId, const std::string &payMethod,
        const std::string &totalFee, const std::string &cardId, int *changes = nullptr);
    // The outcome of the attempt with that id: paid or not, the service's order number (empty
    // when there is none) and the reply.
    SqlResult setPaid(std::uint64_t id, bool paid, const std::string &wosaiOrderId,
        const std::string &result, int *changes = nullptr);
    // Marks the payments with the service's order number refunded. An empty number marks
    // nothing.
    SqlResult setRefunded(const std::string &wosaiOrderId, int *changes = nullptr);
};
