/*
 * Prints the sales-by-time extract on a PrintFrame. It prints the title, the clerk and time, and a
 * three-column header, then at most SALE_BY_TIME_PRINTED_ROWS rows, each under a separator, and
 * ends with the shop location.
 */
#include "printing/SalesByTimeReport.h"

#include "config/PosConfig.h"
#include "printing/PrintFrame.h"
#include "printing/SlipSections.h"

bool drawSaleByTimeReport(const QString &printerName, const QVector<SaleByTimeRow> &rows)
{
    PrintFrame frame(printerName, getPosConfig().getMainPrint(), QStringLiteral("零售销售情况"));
    if (!frame.isActive())
        return false;

    printReportTitle(frame, QStringLiteral("零售销售情况"));
    printClerkAndTime(frame);

    const auto columns = columnSpans(frame.paperWidth(), 3.2, 3.2, 3);
    frame.row(5,
        { { columns[0], 0, QStringLiteral("货号") }, { columns[1], 0, QStringLiteral("名称") },
            { columns[2], Qt::AlignRight, QStringLiteral("数量") } });
    // rows.size() is cast to int because qMin needs both arguments of the same type; with 20 rows,
    // only 11 print.
    const int printed = qMin(int(rows.size()), SALE_BY_TIME_PRINTED_ROWS);
    for (int i = 0; i < printed; ++i) {
        const SaleByTimeRow &row = rows.at(i);
        frame.separator();
        frame.row(0,
            { { columns[0], Qt::TextWrapAnywhere, row.itemNumber },
                { columns[2], Qt::TextWrapAnywhere | Qt::AlignRight, row.quantity },
                { columns[1], Qt::TextWrapAnywhere, row.name } });
    }
    frame.shopLocation();
    return frame.end();
}
