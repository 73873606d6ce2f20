// The split receipt: in separate-line mode the second printers get the whole order with the lines
// of each separate order grouped and closed by a "分单" rule, quantities only, on the main receipt
// printer's settings ("mainPrint").
#pragma once

#include <QJsonObject>
#include <QString>

class ReceiptPrinter;

// Prints the split receipt of the record on the named printer (empty: the default printer) with
// the receipt template. With separate lines on, the record's lines are reordered (lines of a
// separate order first) for a later print. False when the printer could not be opened or did not
// take the job (logged).
bool drawSplitReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
