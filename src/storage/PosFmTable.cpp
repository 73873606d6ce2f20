#include "storage/PosFmTable.h"

PosFmTable::PosFmTable()
    : SQL_Table2("POS_FM")
{
    if (!tableExists())
        db.execute("CREATE TABLE [POS_FM] ( [ID] BIGINT, [FM_ID] CHAR(32), [POS_ID] CHAR(32), "
                   "[DATA] TEXT, [DATA_TYPE] CHAR(16), [CREATION_TIME] DATETIME DEFAULT "
                   "(datetime('now', 'localtime')));");
}

PosFmTable::~PosFmTable() = default;

int PosFmTable::insertMessage(
    const QString &posId, const QString &data, int direction, const QString &fmId)
{
    CppSQLite3Statement statement
        = db.prepare("INSERT INTO POS_FM (POS_ID, DATA, DATA_TYPE, FM_ID) VALUES(?, ?, ?, ?)");
    statement.bindText(1, posId.toUtf8().constData());
    statement.bindText(2, data.toUtf8().constData());
    if (direction == Send)
        statement.bindText(3, "SEND");
    else if (direction == Receive)
        statement.bindText(3, "RECEIVE");
    if (fmId.isEmpty())
        statement.bindNull(4);
    else
        statement.bindText(4, fmId.toUtf8().constData());
    return statement.execute();
}
