/*
 * Appends the messages of the takeaway link to POS_FM, creating the table when it is missing and
 * logging a failure to do so.
 */
#include "storage/PosFmTable.h"

#include "core/logging.h"

PosFmTable::PosFmTable(SqlConnection &connection)
    : SQL_Table2(QStringLiteral("POS_FM"), connection)
{
    const SqlResult created = createWhenMissing(
        QStringLiteral("CREATE TABLE [POS_FM] ( [ID] BIGINT, [FM_ID] CHAR(32), [POS_ID] CHAR(32), "
                       "[DATA] TEXT, [DATA_TYPE] CHAR(16), [CREATION_TIME] DATETIME DEFAULT "
                       "(datetime('now', 'localtime')));"));
    if (!created)
        POS_LOG(QStringLiteral("创建外卖消息记录表失败: ") + created.text());
}

SqlResult PosFmTable::insertMessage(
    const QString &posId, const QString &data, int direction, const QString &fmId)
{
    SqlStatement statement = db.prepare(
        QStringLiteral("INSERT INTO POS_FM (POS_ID, DATA, DATA_TYPE, FM_ID) VALUES(?, ?, ?, ?)"));
    // Texts as they came: an empty message is an empty DATA, not NULL.
    statement.bindUtf8(1, posId.toUtf8()).bindUtf8(2, data.toUtf8());
    // Only the two enum values name a direction. Any other int, such as 0, leaves DATA_TYPE NULL.
    if (direction == Send)
        statement.bindText(3, QStringLiteral("SEND"));
    else if (direction == Receive)
        statement.bindText(3, QStringLiteral("RECEIVE"));
    else
        statement.bindNull(3);
    // Unlike an empty message, an empty fmId is stored as NULL.
    if (fmId.isEmpty())
        statement.bindNull(4);
    else
        statement.bindText(4, fmId);
    return statement.run();
}
