/*
 * Forwards each ReceiptPrinter print operation to the slips in use, SlipPrinting::current(). The
 * order-bound slips get the record itself (*this), while the static reports get only the printer
 * name and their report data. Only the sales-by-time report converts its input first: it copies
 * the tree's top-level rows into SaleByTimeRow values.
 */
#include "printing/ReceiptPrinter.h"

#include "printing/SlipPrinting.h"

#include <QTreeWidget>

bool ReceiptPrinter::printOrderReceipt(const QString &printerName, const QJsonObject &billSettings)
{
    return SlipPrinting::current().printOrderReceipt(*this, printerName, billSettings);
}

bool ReceiptPrinter::printSplitReceipt(const QString &printerName, const QJsonObject &billSettings)
{
    return SlipPrinting::current().printSplitReceipt(*this, printerName, billSettings);
}

bool ReceiptPrinter::printKitchenTickets(
    const QString &printerName, const QJsonObject &billSettings)
{
    return SlipPrinting::current().printKitchenTickets(*this, printerName, billSettings);
}

bool ReceiptPrinter::printOrderLineLabel(
    const QString &printerName, const QJsonObject &billSettings)
{
    return SlipPrinting::current().printOrderLineLabel(*this, printerName, billSettings);
}

bool ReceiptPrinter::printRechargeReceipt(
    const QString &printerName, const QJsonObject &billSettings)
{
    return SlipPrinting::current().printRechargeReceipt(*this, printerName, billSettings);
}

bool ReceiptPrinter::printNutritionReceipt(
    const QString &printerName, const QJsonObject &billSettings, const QJsonObject &nutrition)
{
    return SlipPrinting::current().printNutritionReceipt(
        *this, printerName, billSettings, nutrition);
}

bool ReceiptPrinter::printDayTurnover(const QString &printerName, const QJsonObject &summary)
{
    // Being static, there is no record to pass here, so only the printer name and the dialog's
    // summary go on.
    return SlipPrinting::current().printDayTurnover(printerName, summary);
}

bool ReceiptPrinter::printSaleByTimeReport(const QString &printerName, const QTreeWidget *tree)
{
    QVector<SaleByTimeRow> rows;
    // The tree check sits in the loop condition, so a null tree leaves rows empty instead of being
    // dereferenced.
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        // Column 0 becomes the item number, 1 the name and 2 the quantity, in the order
        // SaleByTimeRow declares them; any further columns are ignored.
        rows.append({ item->text(0), item->text(1), item->text(2) });
    }
    return SlipPrinting::current().printSaleByTimeReport(printerName, rows);
}

bool ReceiptPrinter::printInventory(
    const QString &printerName, const QVector<ItemBalanceReport> &rows)
{
    return SlipPrinting::current().printInventory(printerName, rows);
}
