// The sales-by-time printout of the reports: a short extract of the report's rows (item number,
// name, quantity sold, as the report shows them) under the shop, the clerk and the print time, on
// the main receipt printer's settings ("mainPrint").
#pragma once

#include <QString>
#include <QVector>

// One row of the report as displayed.
struct SaleByTimeRow
{
    QString itemNumber;
    QString name;
    QString quantity;
};

// The printout is a short extract: the first rows only (the screen keeps every row).
constexpr int SALE_BY_TIME_PRINTED_ROWS = 11;

// Prints the first rows on the named printer (empty: the default printer); an empty list prints
// the head alone. False when the printer could not be opened or did not take the job (logged).
bool drawSaleByTimeReport(const QString &printerName, const QVector<SaleByTimeRow> &rows);
