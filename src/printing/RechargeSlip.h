// The recharge slip: after a member's stored value was topped up (or a new member registered with
// a first recharge), the shop and cashier block of the receipt template, the member, the amount
// recharged, the points given, the new balance and points and the way of payment, on the main
// receipt printer's settings ("mainPrint"), from the paper's edge.
#pragma once

#include <QJsonObject>
#include <QString>

class ReceiptPrinter;

// Prints the recharge slip of the record's member on the named printer (empty: the default
// printer) with the receipt template. A member key that is missing leaves its line out. False when
// the printer could not be opened or did not take the job (logged).
bool drawRechargeReceipt(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
