// The stocktake sheet: "门店库存盘点清单" with the shop, the storeroom, the clerk and the print
// time, then one row per item (number, name, the quantity held with its unit, and an empty column
// for the counted quantity), on the main receipt printer's settings ("mainPrint").
#pragma once

#include "records/ApiObject.h"

#include <QString>
#include <QVector>

// One stock row of the cloud's item balance report.
class ItemBalanceReport : public ApiObject
{
public:
    POS_API_OBJECT(ItemBalanceReport)
    POS_TEXT_FIELD(Number, "number")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(StoreroomName, "storeroomName")
    POS_TEXT_FIELD(Uom, "uom")
    POS_NUMBER_FIELD(QuantityOnhand, "quantityOnhand")
};

// "quantity/unit" as the sheet prints it: the quantity held without decimals.
QString stockQuantityText(const ItemBalanceReport &row);

// Prints the sheet of the rows, in their order, on the named printer (empty: the default
// printer); the storeroom is the first row's. Nothing is printed for no rows. False when nothing
// was printed (a printer that cannot be opened is logged).
bool drawInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows);
