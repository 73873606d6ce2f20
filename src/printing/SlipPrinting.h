// The slips that finishing a sale, holding an order and the order history print, behind one
// interface so that tests can put a recording fake in place. Each call gets the filled record,
// the printer's name as the device catalog lists it (empty: the system's default printer) and the
// receipt template (the terminal record's "template"). False when nothing was printed; the reason
// is logged, and callers may go on without looking at the answer.
#pragma once

#include "printing/InventorySheet.h"
#include "printing/SalesByTimeReport.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

class PrintLabel;
class ReceiptPrinter;

class SlipPrinting
{
public:
    virtual ~SlipPrinting() = default;

    // The customer's receipt (sale, held order, reprint, return).
    virtual bool printOrderReceipt(
        ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
    // The separate-line slip of the record's lines for a second printer.
    virtual bool printSplitReceipt(
        ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
    // Kitchen tickets of the lines whose goods category is bound to that printer.
    virtual bool printKitchenTickets(
        ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
    // One goods label for the record's first order line, on the label printer's settings.
    virtual bool printOrderLineLabel(
        ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
    // The recharge slip of the record's member (the recharge keys of its member record).
    virtual bool printRechargeReceipt(
        ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
    // The nutrition slip of the order; nutrition is the nutrition analysis (the "data" object of
    // the nutrition service's reply).
    virtual bool printNutritionReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings, const QJsonObject &nutrition);

    // Reports of no order, on the named printer.
    // The day-turnover summary of the reports ("orderTime", "orderCount", the amounts in yuan).
    virtual bool printDayTurnover(const QString &printerName, const QJsonObject &summary);
    // The first rows of the sales-by-time report as it shows them.
    virtual bool printSaleByTimeReport(
        const QString &printerName, const QVector<SaleByTimeRow> &rows);
    // The stocktake sheet of the stock rows; nothing for no rows.
    virtual bool printInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows);

    // One shelf label of the item with the loaded label template.
    virtual bool printShelfLabel(
        const PrintLabel &label, const QJsonObject &item, const QString &printerName);

    // The slips in use: the real ones unless a test has set others.
    static SlipPrinting &current();
    // Puts an implementation in place (not owned; it must outlive its use). nullptr restores the
    // real one.
    static void setCurrent(SlipPrinting *printing);
};
