// The stocktake sheet: "门店库存盘点清单" with the shop, the storeroom, the clerk and the print
// time, then one row per item (number, name, the quantity held with its unit, and an empty column
// for the counted quantity), on the main receipt printer's settings ("mainPrint").
#pragma once

#include "records/ReportRecords.h"

#include <QString>
#include <QVector>

// "quantity/unit" as the sheet prints it: the quantity held without decimals.
QString stockQuantityText(const ItemBalanceReport &row);

// Prints the sheet of the rows, in their order, on the named printer (empty: the default
// printer); the storeroom is the first row's. Nothing is printed for no rows. False when nothing
// was printed (a printer that cannot be opened is logged).
bool drawInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows);
