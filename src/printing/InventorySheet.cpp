/*
 * Prints the stocktake sheet: a title, the first row's storeroom, the clerk and the time, a
 * four-column head, then a separator and a row of number, quantity and name for each item.
 * stockQuantityText formats the quantity cell, and drawInventory turns away an empty list before
 * any printer is opened.
 */
#include "printing/InventorySheet.h"

#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "printing/PrintFrame.h"
#include "printing/SlipSections.h"

QString stockQuantityText(const ItemBalanceReport &row)
{
    // The quantity is printed without decimals and joined to its unit by a slash, so 12 held in
    // "box" prints as "12/box".
    return QStringLiteral("%1/%2").arg(decimalText(row.getQuantityOnhand(), 0), row.getUom());
}

bool drawInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows)
{
    // This check comes before the frame is made, so an empty list starts no print job and
    // rows.first() below always has a row.
    if (rows.isEmpty()) {
        POS_LOG(QStringLiteral("库存盘点清单没有商品,未打印"));
        return false;
    }
    PrintFrame frame(
        printerName, getPosConfig().getMainPrint(), QStringLiteral("门店库存盘点清单"));
    if (!frame.isActive())
        return false;

    printReportTitle(frame, QStringLiteral("门店库存盘点清单"));
    frame.nextLine(QStringLiteral("库房名称:%1").arg(rows.first().getStoreroomName()));
    printClerkAndTime(frame);

    const int width = frame.paperWidth();
    const auto heads = columnSpans(width, { 2.3, 3, 2.3, 2.3 });
    frame.row(5,
        { { heads[0], 0, QStringLiteral("货号") }, { heads[1], 0, QStringLiteral("名称") },
            { heads[2], Qt::AlignRight, QStringLiteral("系统数量") },
            { heads[3], Qt::AlignRight, QStringLiteral("实盘数量") } });
    // The rows' columns are a quarter each, so from the second on their texts sit a little left
    // of their heads; the fourth stays empty for the count written by hand.
    const auto columns = columnSpans(width, { 2.5, 2.5, 2.5, 2.5 });
    for (const ItemBalanceReport &row : rows) {
        frame.separator();
        // The cells are given out of column order, the quantity in the third column before the
        // name in the second. Unlike the head's gap of 5, the rows use a gap of 0.
        frame.row(0,
            { { columns[0], Qt::TextWrapAnywhere, row.getNumber() },
                { columns[2], Qt::TextWrapAnywhere | Qt::AlignRight, stockQuantityText(row) },
                { columns[1], Qt::TextWrapAnywhere, row.getName() } });
    }
    return frame.end();
}
