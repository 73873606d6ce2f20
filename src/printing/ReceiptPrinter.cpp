#include "printing/ReceiptPrinter.h"

#include "printing/SlipPrinting.h"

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
