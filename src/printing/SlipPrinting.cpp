/*
 * Forwards each slip to its drawing function unchanged, so these virtual methods are the seam a
 * test fake overrides. current() returns the fake stored by setCurrent(), or else one real
 * instance built on first use.
 */
#include "printing/SlipPrinting.h"

#include "printing/DayTurnover.h"
#include "printing/KitchenTicket.h"
#include "printing/NutritionSlip.h"
#include "printing/OrderLineLabel.h"
#include "printing/OrderReceipt.h"
#include "printing/PrintLabel.h"
#include "printing/RechargeSlip.h"
#include "printing/SplitReceipt.h"

namespace {

// Not owned: it holds whatever setCurrent() last stored, and null selects the real implementation.
SlipPrinting *currentPrinting = nullptr;

} // namespace

bool SlipPrinting::printOrderReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawOrderReceipt(receipt, printerName, billSettings);
}

bool SlipPrinting::printSplitReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawSplitReceipt(receipt, printerName, billSettings);
}

bool SlipPrinting::printKitchenTickets(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawKitchenTickets(receipt, printerName, billSettings);
}

bool SlipPrinting::printOrderLineLabel(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawOrderLineLabel(receipt, printerName, billSettings);
}

bool SlipPrinting::printRechargeReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawRechargeReceipt(receipt, printerName, billSettings);
}

// The receipt template is not passed on; the nutrition slip draws only from the record and the
// analysis.
bool SlipPrinting::printNutritionReceipt(ReceiptPrinter &receipt, const QString &printerName,
    const QJsonObject &, const QJsonObject &nutrition)
{
    return drawNutritionReceipt(receipt, printerName, nutrition);
}

bool SlipPrinting::printDayTurnover(const QString &printerName, const QJsonObject &summary)
{
    return drawDayTurnover(printerName, summary);
}

bool SlipPrinting::printSaleByTimeReport(
    const QString &printerName, const QVector<SaleByTimeRow> &rows)
{
    return drawSaleByTimeReport(printerName, rows);
}

bool SlipPrinting::printInventory(
    const QString &printerName, const QVector<ItemBalanceReport> &rows)
{
    return drawInventory(printerName, rows);
}

// Only the label's layout reaches the drawing, and drawShelfLabel returns false without printing
// when that layout did not load.
bool SlipPrinting::printShelfLabel(
    const PrintLabel &label, const QJsonObject &item, const QString &printerName)
{
    return drawShelfLabel(label.layout(), item, printerName);
}

SlipPrinting &SlipPrinting::current()
{
    // A function-local static is created on the first call and shared by every later caller; it
    // serves whenever no fake is set.
    static SlipPrinting real;
    return currentPrinting ? *currentPrinting : real;
}

// Nothing is checked or taken over here, so the caller must keep the object alive until it sets
// nullptr back.
void SlipPrinting::setCurrent(SlipPrinting *printing)
{
    currentPrinting = printing;
}
