// Log of every message exchanged with the takeaway aggregator over the local link, in table
// POS_FM, which the constructor creates when it is missing (a failure is logged; the insert then
// fails). Every operation returns the storage layer's SqlResult.
#pragma once

#include "storage/SQL_Table2.h"
#include "storage/posdbconnection.h"

class PosFmTable : public SQL_Table2
{
public:
    enum Direction { Send = 1, Receive = 2 };

    explicit PosFmTable(SqlConnection &connection = posDbConnection());

    // One message as sent or as received: DATA_TYPE "SEND" or "RECEIVE" (NULL for another
    // direction), FM_ID NULL when fmId is empty; CREATION_TIME takes the local time.
    SqlResult insertMessage(
        const QString &posId, const QString &data, int direction, const QString &fmId);
};
