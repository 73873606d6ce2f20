// Journal of wallet payments (Alipay, WeChat) in table POS_WOSAI, which the constructor creates
// when it is missing: one row per payment attempt, inserted before the payment service is asked and
// updated once with the outcome; a refunded payment is marked. The service credentials are never
// written (STORE_ID, APP_ID and APP_KEY stay NULL). Failures throw CppSQLite3Exception.
#pragma once

#include "storage/SQL_Table2.h"

#include <cstdint>
#include <string>

class PosWosaiTable : public SQL_Table2
{
public:
    PosWosaiTable();

    // One attempt, not yet paid; returns the rows added (1, or 0 when a trigger ignored it).
    int insertOrder(std::uint64_t id, const std::string &subject,
        const std::string &customerStoreId, const std::string &operatorId,
        const std::string &storeOwnOrderId, const std::string &payMethod,
        const std::string &totalFee, const std::string &cardId);
    // The outcome of the attempt with that id: paid or not, the service's order number (empty
    // when there is none) and the reply; the rows changed.
    int setPaid(
        std::uint64_t id, bool paid, const std::string &wosaiOrderId, const std::string &result);
    // Marks the payments with the service's order number refunded; the rows changed. An empty
    // number marks nothing.
    int setRefunded(const std::string &wosaiOrderId);
};
