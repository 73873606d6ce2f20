/*
 * Counts the goods matching both search texts, then reads one page of them and turns each row into
 * the item record a label prints. A failed count or read ends the search and returns what was
 * gathered so far.
 */
#include "printing/ShelfLabelSearch.h"

#include "core/helpers.h"
#include "storage/goodsqueries.h"

#include <QJsonArray>

#include <climits>

ShelfLabelPage findShelfLabelPage(
    const QString &numberText, const QString &nameText, int page, int pageSize)
{
    ShelfLabelPage found;
    found.result = countLabelGoods(numberText, nameText, &found.total);
    if (!found.result) {
        found.total = 0;
        return found;
    }
    // The total is clamped to INT_MAX before paging, so a count beyond an int cannot wrap.
    found.pageCount = pageCount(int(qMin<qint64>(found.total, INT_MAX)), pageSize);
    QJsonArray rows;
    found.result = findLabelGoods(
        numberText, nameText, qint64(pageSize) * (page - 1), qint64(pageSize), &rows);
    if (!found.result)
        return found;
    for (const QJsonValue &row : qAsConst(rows))
        found.items.append(shelfLabelItem(row.toObject()));
    return found;
}

QJsonObject shelfLabelItem(const QJsonObject &row)
{
    QJsonObject item;
    for (const char *key :
        { "NAME", "NUMBER", "UOM", "SPEC_CODE", "PLACE_OF_ORIGIN", "BRAND_NAME" })
        item.insert(QLatin1String(key), row.value(QLatin1String(key)).toString());
    for (const char *key : { "UNIT_PRICE", "MEMBER_PRICE1", "MEMBER_PRICE2" })
        item.insert(QLatin1String(key), row.value(QLatin1String(key)).toString().toDouble());
    return item;
}
