// The slips that finishing a sale, holding an order and the order history print, behind one
// interface so that tests can put a recording fake in place. Each call gets the filled record,
// the printer's name as the device catalog lists it (empty: the system's default printer) and the
// receipt template (the terminal record's "template"). False when nothing was printed; the reason
// is logged, and callers may go on without looking at the answer.
#pragma once

#include <QJsonObject>
#include <QString>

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
    // The nutrition slip of the order; nutrition is the nutrition analysis (the "data" object of
    // the nutrition service's reply).
    virtual bool printNutritionReceipt(ReceiptPrinter &receipt, const QString &printerName,
        const QJsonObject &billSettings, const QJsonObject &nutrition);

    // One shelf label of the item with the loaded label template.
    virtual bool printShelfLabel(
        const PrintLabel &label, const QJsonObject &item, const QString &printerName);

    // The slips in use: the real ones unless a test has set others.
    static SlipPrinting &current();
    // Puts an implementation in place (not owned; it must outlive its use). nullptr restores the
    // real one.
    static void setCurrent(SlipPrinting *printing);
};
