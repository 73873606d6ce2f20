// The slips the order history prints from a stored order: its receipt again (reprint), the
// receipt of a return just stored, and the goods label of one line. Receipts go to the main
// receipt printer ("ticket_main_print"; the system's default printer when none is installed by
// that name) with the terminal's receipt template, the terminal shop's name and code and the name
// of the cashier logged in now; no member block, no kitchen tickets, no copies. The label goes to
// the label printer of "nativeLabelPrint". Nothing is stored.
//
// GUI thread.
#pragma once

#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QVector>

namespace StoredOrderPrinting {

// One receipt of the order. False when nothing was printed (logged).
bool printReceipt(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const PaymentHeadRecord &paymentHead, const QVector<PaymentLineCreateRequest> &paymentLines);

// The reprint of a stored order with the detail's rebuilt lines: head, payment head and payment
// lines rebuilt from the content. Nothing is printed when the terminal's receipt template has no
// "id". True when a receipt was printed.
bool reprint(const QJsonObject &order, const QVector<OrderLineCreateRequest> &lines);

// The goods label of the line on the label printer; nothing without a label-printer name (the
// label print itself leaves out lines of categories the printer is not bound to). True when the
// label was handed to the printer.
bool printLineLabel(const OrderLineCreateRequest &line);

} // namespace StoredOrderPrinting
