// The goods label of one order line (a made-to-order drink or meal): the item's name, its unit
// price and the customer's requirements, at the positions the label designer stored, on the label
// printer. Not the shelf label, which prints catalogue goods with the label template.
#pragma once

#include <QJsonObject>
#include <QString>

class ReceiptPrinter;

// Prints the label of the record's first order line on the named printer (empty: the default
// printer) with the label settings ("nativeLabelPrint"). A line whose category is not among the
// settings' "categoryIdList" (when that is not empty) gets no label; nor does a record without
// lines. False when nothing was printed; a printer that cannot be opened or did not take the job
// is logged.
bool drawOrderLineLabel(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &labelSettings);
