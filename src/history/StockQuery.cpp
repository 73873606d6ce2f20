/*
 * Works on the JSON rows of cloud replies and on the stock-query filter. unitsOfShop finds the
 * shop's legal entity and every unit under it, and storeroomsOf keeps the storerooms of those
 * units. storeroomsOfUnit then narrows them to one chosen unit. printRequest turns the filter into
 * a request, and pageRequest reuses it, so the two requests differ only in page size and page
 * number. rowTexts formats one returned stock row for the table.
 */
#include "history/StockQuery.h"

#include "core/helpers.h"

namespace {

QString text(const QJsonObject &row, const char *key)
{
    // A missing key or a non-string value reads as an empty string.
    return row.value(QLatin1String(key)).toString();
}

} // namespace

namespace StockQuery {

Units unitsOfShop(const QJsonArray &result, const QString &shopUnitId)
{
    Units units;
    for (const QJsonValue &element : result) {
        const QJsonObject row = element.toObject();
        if (text(row, "id") == shopUnitId) {
            units.legalEntityId = text(row, "legalEntityId");
            break;
        }
    }
    for (const QJsonValue &element : result) {
        const QJsonObject row = element.toObject();
        if (text(row, "legalEntityId") == units.legalEntityId) {
            units.ids.append(text(row, "id"));
            units.rows.append(row);
        }
    }
    return units;
}

QVector<QJsonObject> storeroomsOf(const QJsonArray &result, const QStringList &unitIds)
{
    QVector<QJsonObject> storerooms;
    for (const QJsonValue &element : result) {
        const QJsonObject row = element.toObject();
        // Ids are compared as whole, case-sensitive strings.
        if (unitIds.contains(text(row, "operatingUnitId")))
            storerooms.append(row);
    }
    return storerooms;
}

QVector<QJsonObject> storeroomsOfUnit(const QVector<QJsonObject> &storerooms, const QString &unitId)
{
    if (unitId.isEmpty())
        return storerooms;
    QVector<QJsonObject> ofUnit;
    for (const QJsonObject &row : storerooms) {
        if (text(row, "operatingUnitId") == unitId)
            ofUnit.append(row);
    }
    return ofUnit;
}

ItemBalanceReportFindRequest printRequest(const Filter &filter)
{
    ItemBalanceReportFindRequest request;
    // Empty filter fields are left unset rather than sent as empty texts.
    if (!filter.storeroomId.isEmpty())
        request.setStoreroomId(filter.storeroomId);
    if (!filter.legalEntityId.isEmpty())
        request.setInventoryOrgId(filter.legalEntityId);
    // A chosen unit narrows the query to that unit alone. With unitId "" and shopUnitIds
    // {"a","b"}, both "a" and "b" are sent.
    request.setOperatingUnitIds(
        filter.unitId.isEmpty() ? filter.shopUnitIds : QStringList { filter.unitId });
    if (!filter.itemName.isEmpty())
        request.setItemName(filter.itemName);
    if (!filter.itemNumber.isEmpty())
        request.setItemNumber(filter.itemNumber);
    // pageRequest overwrites this 0 with its own size and adds the page number.
    request.setPageSize(0);
    return request;
}

ItemBalanceReportFindRequest pageRequest(const Filter &filter, int pageSize, int pageNumber)
{
    ItemBalanceReportFindRequest request = printRequest(filter);
    request.setPageSize(pageSize);
    request.setPageNumber(pageNumber);
    return request;
}

QStringList rowTexts(const ItemBalanceReport &row)
{
    // The order must match table columns 1 to 8. The quantity always has two decimals, e.g. 3
    // becomes "3.00".
    return { row.getName(), row.getNumber(), row.getCategoryName(), row.getUom(),
        QString::number(row.getQuantityOnhand(), 'f', 2), row.getOperatingUnitName(),
        row.getStoreroomName(), row.getInventoryOrgName() };
}

} // namespace StockQuery
