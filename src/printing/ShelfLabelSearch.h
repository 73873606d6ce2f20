// The shelf-label dialog's search without widgets: one page of the goods whose item number and
// name contain the typed texts, as item records for the label. Its paging is the footer's.
#pragma once

#include "storage/SqlResult.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

struct ShelfLabelPage
{
    SqlResult result; // a failure: the database could not be read, the rest is empty
    qint64 total = 0; // matching goods
    int pageCount = 1;
    QVector<QJsonObject> items; // the page's goods, in list order
};

// Page `page` (from 1) of `pageSize` rows; a page size of 0 gives no rows and one page.
ShelfLabelPage findShelfLabelPage(
    const QString &numberText, const QString &nameText, int page, int pageSize);

// The item record a label prints from a POS_ITEM row (values as text): the text columns "NAME",
// "NUMBER", "UOM", "SPEC_CODE", "PLACE_OF_ORIGIN", "BRAND_NAME" (empty when NULL) and the prices
// "UNIT_PRICE", "MEMBER_PRICE1", "MEMBER_PRICE2" as numbers (0 when NULL).
QJsonObject shelfLabelItem(const QJsonObject &row);
