/*
 * Reads catalogue and order data for the sales views from a given connection. Each reader clears
 * its output, runs one query, fills the output row by row, and returns the statement's result
 * tagged with the table name. Order queries use cached statements over a time range, newest first,
 * so a caller can list rowids and fetch contents one at a time, or stream every content through a
 * callback.
 */
#include "storage/salesqueries.h"

#include "storage/SqlConnection.h"

namespace {

// Null IDs become "0" and null names an empty string, so every row read yields a choice; a failed
// prepare or step shows in the returned result.
SqlResult readChoices(SqlConnection &db, const QString &sql, QVector<CatalogueChoice> *choices)
{
    choices->clear();
    SqlStatement select = db.prepare(sql);
    while (select.next()) {
        choices->append({ select.isNull(0) ? QStringLiteral("0") : select.text(0),
            select.isNull(1) ? QString() : select.text(1) });
    }
    return select.result();
}

} // namespace

SqlResult readItemChoices(SqlConnection &db, QVector<CatalogueChoice> *choices)
{
    return readChoices(db, QStringLiteral("SELECT ID, NAME FROM POS_ITEM"), choices)
        .within(QStringLiteral("POS_ITEM"));
}

SqlResult readCategoryChoices(SqlConnection &db, QVector<CatalogueChoice> *choices)
{
    return readChoices(db, QStringLiteral("SELECT ID, NAME FROM POS_CATEGORY"), choices)
        .within(QStringLiteral("POS_CATEGORY"));
}

SqlResult readItemCategoryNames(SqlConnection &db, QHash<QString, QString> *names)
{
    names->clear();
    SqlStatement select = db.prepare(QStringLiteral(
        "select ic.ITEM_ID as id, c.NAME as name from POS_ITEM_CATEGORY ic LEFT JOIN "
        "POS_CATEGORY c on c.ID = ic.CATEGORY_ID"));
    // An item in several categories keeps only the last row read, since insert replaces. Through
    // the LEFT JOIN, an item whose category row is missing maps to an empty name.
    while (select.next())
        names->insert(select.text(0), select.isNull(1) ? QString() : select.text(1));
    return select.result().within(QStringLiteral("POS_ITEM_CATEGORY"));
}

const QString ORDER_CONTENTS_BETWEEN_SQL
    = QStringLiteral("SELECT ORDER_CONTENT FROM POS_ORDER where ORDER_TIME >= ? and ORDER_TIME < ? "
                     "order by ORDER_TIME desc");

SqlResult forEachOrderContent(SqlConnection &db, const DayBounds &days,
    const std::function<void(const QByteArray &content)> &take)
{
    SqlStatement select = db.cached(ORDER_CONTENTS_BETWEEN_SQL);
    // ORDER_TIME is compared as text, start included and end excluded, so two adjacent ranges
    // never share an order.
    select.bindText(1, days.start).bindText(2, days.end);
    while (select.next()) {
        const char *content = select.utf8(0);
        // A null content is passed on as an empty array. bytes(0) gives the length, so the copy
        // does not stop at a zero byte.
        take(content ? QByteArray(content, select.bytes(0)) : QByteArray());
    }
    return select.result().within(QStringLiteral("POS_ORDER"));
}

const QString ORDER_ROWIDS_BETWEEN_SQL
    = QStringLiteral("SELECT rowid FROM POS_ORDER where ORDER_TIME >= ? and ORDER_TIME < ? order "
                     "by ORDER_TIME desc");

const QString ORDER_ROWIDS_OF_SALES_PERSON_BETWEEN_SQL
    = QStringLiteral("SELECT rowid FROM POS_ORDER where ORDER_TIME >= ? and ORDER_TIME < ? and "
                     "SALES_PERSON_ID = ? order by ORDER_TIME desc");

SqlResult readOrderRowids(
    SqlConnection &db, const DayBounds &days, quint64 salesPersonId, QVector<qint64> *rowids)
{
    rowids->clear();
    // A salesPersonId of 0 selects every order in the range; any other value binds a third
    // parameter.
    SqlStatement select = db.cached(
        salesPersonId == 0 ? ORDER_ROWIDS_BETWEEN_SQL : ORDER_ROWIDS_OF_SALES_PERSON_BETWEEN_SQL);
    select.bindText(1, days.start).bindText(2, days.end);
    if (salesPersonId != 0)
        select.bindInt64(3, qint64(salesPersonId));
    while (select.next())
        rowids->append(select.int64(0));
    return select.result().within(QStringLiteral("POS_ORDER"));
}

SqlResult readOrderContent(SqlConnection &db, qint64 rowid, QByteArray *content)
{
    content->clear();
    SqlStatement select
        = db.cached(QByteArrayLiteral("SELECT ORDER_CONTENT FROM POS_ORDER WHERE rowid = ?"));
    select.bindInt64(1, rowid);
    // A missing rowid or a null content leaves *content empty while the result still reports
    // success.
    if (select.next() && select.utf8(0))
        *content = QByteArray(select.utf8(0), select.bytes(0));
    return select.result().within(QStringLiteral("POS_ORDER"));
}
