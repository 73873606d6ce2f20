// The shop's stock from the cloud without widgets: which operating units and storerooms the
// filters offer (those of the shop's own legal entity), what one stock query sends, and the texts
// of a stock row. The stock query window only reads its fields, calls these and shows the result.
#pragma once

#include "records/ReportRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

namespace StockQuery {

// The operating units the filters offer: the legal entity of the shop's own unit (the first reply
// row whose "id" is shopUnitId; empty when there is none) and the rows of every unit of that legal
// entity, in reply order. Ids are texts: an id given as a number reads as empty.
struct Units
{
    QString legalEntityId;
    QStringList ids;
    QVector<QJsonObject> rows;
};
Units unitsOfShop(const QJsonArray &result, const QString &shopUnitId);

// The storeroom rows whose "operatingUnitId" is one of unitIds, in reply order.
QVector<QJsonObject> storeroomsOf(const QJsonArray &result, const QStringList &unitIds);
// The storerooms of one unit; every one of them when unitId is empty.
QVector<QJsonObject> storeroomsOfUnit(
    const QVector<QJsonObject> &storerooms, const QString &unitId);

// The filters as the form holds them; an empty storeroom or unit id stands for "所有".
struct Filter
{
    QString itemName; // as typed
    QString itemNumber;
    QString storeroomId;
    QString unitId;
    QString legalEntityId;
    QStringList shopUnitIds; // sent when no unit is chosen
};
// One page of the filtered stock.
ItemBalanceReportFindRequest pageRequest(const Filter &filter, int pageSize, int pageNumber);
// Every filtered row in one reply: "pageSize" 0, no "pageNumber".
ItemBalanceReportFindRequest printRequest(const Filter &filter);

// The texts of columns 1 to 8 of a stock row: name, number, category, unit, quantity held with two
// decimals, operating unit, storeroom, inventory organisation.
QStringList rowTexts(const ItemBalanceReport &row);

} // namespace StockQuery
