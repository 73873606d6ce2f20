// The customer's receipt of a sale, a held order, a reprint or a return, drawn on the main receipt
// printer's settings ("mainPrint"): head, goods columns, totals, payments, member and number slip.
#pragma once

#include <QJsonObject>
#include <QString>

class ReceiptPrinter;

// Prints the receipt of the record on the named printer (empty: the default printer) with the
// receipt template. With separate lines on, the record's lines are reordered (lines of a separate
// order first). False when the printer could not be opened or did not take the job (logged).
bool drawOrderReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
