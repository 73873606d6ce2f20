#include "printing/SlipPrinting.h"

#include "printing/OrderLineLabel.h"
#include "printing/OrderReceipt.h"
#include "printing/PrintLabel.h"

#include <QDebug>

namespace {

SlipPrinting *currentPrinting = nullptr;

bool unavailable(const QString &slip, const QString &printerName)
{
    qCritical().noquote() << QStringLiteral("%1在此版本中不可用,未在打印机 %2 上打印")
                                 .arg(slip,
                                     printerName.isEmpty() ? QStringLiteral("(默认)")
                                                           : printerName);
    return false;
}

} // namespace

bool SlipPrinting::printOrderReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawOrderReceipt(receipt, printerName, billSettings);
}

bool SlipPrinting::printSplitReceipt(
    ReceiptPrinter &, const QString &printerName, const QJsonObject &)
{
    return unavailable(QStringLiteral("分单小票"), printerName);
}

bool SlipPrinting::printKitchenTickets(
    ReceiptPrinter &, const QString &printerName, const QJsonObject &)
{
    return unavailable(QStringLiteral("厨打小票"), printerName);
}

bool SlipPrinting::printOrderLineLabel(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    return drawOrderLineLabel(receipt, printerName, billSettings);
}

bool SlipPrinting::printNutritionReceipt(
    ReceiptPrinter &, const QString &printerName, const QJsonObject &, const QJsonObject &)
{
    return unavailable(QStringLiteral("营养小票"), printerName);
}

bool SlipPrinting::printShelfLabel(
    const PrintLabel &label, const QJsonObject &item, const QString &printerName)
{
    return drawShelfLabel(label, item, printerName);
}

SlipPrinting &SlipPrinting::current()
{
    static SlipPrinting real;
    return currentPrinting ? *currentPrinting : real;
}

void SlipPrinting::setCurrent(SlipPrinting *printing)
{
    currentPrinting = printing;
}
