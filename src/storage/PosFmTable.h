// Log of every message exchanged with the takeaway aggregator over the local link, in table
// POS_FM, which the constructor creates when it is missing. Failures throw CppSQLite3Exception.
#pragma once

#include "storage/SQL_Table2.h"

#include <QString>

class PosFmTable : public SQL_Table2
{
public:
    enum Direction { Send = 1, Receive = 2 };

    PosFmTable();
    ~PosFmTable() override;

    // Logs one message: DATA_TYPE "SEND" for direction 1, "RECEIVE" for 2 (NULL otherwise);
    // FM_ID NULL when the aggregator's order id is empty. Returns the rows added (1).
    int insertMessage(
        const QString &posId, const QString &data, int direction, const QString &fmId);
};
