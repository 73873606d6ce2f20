// Slips of held orders, on the printers of "pos.config" with the terminal's receipt template and
// the logged-in user as cashier; through the slip printing in use. A printer that fails is logged
// by the slips; nothing here stops a hold or the list.
#pragma once

#include "records/OrderRecords.h"

#include <QString>
#include <QVector>

namespace HeldOrderPrinting {

// When an order is held: each line with goods that was not printed yet, alone, as kitchen tickets
// on every second printer in turn; then one receipt of those lines (none when all were printed)
// on the main receipt printer (the system's default printer when none is set), under a head of
// the shift with their count and amount. Returns the lines it printed.
QVector<OrderLineCreateRequest> printOnHold(
    const QVector<OrderLineCreateRequest> &lines, const QString &shiftType);

// The receipt of a held order's lines on the main receipt printer, with their count and amount;
// nothing for no lines. False when nothing was printed.
bool printReceipt(const QVector<OrderLineCreateRequest> &lines);

} // namespace HeldOrderPrinting
