// The kitchen ticket: what a preparation station (kitchen, bar) is to make, on its own printer,
// with the print settings of that printer ("secondPrintsList"). The ticket lists the order lines
// whose goods category is bound to the printer (every line when none is bound), ordered by
// catalogue category, then the number slip.
#pragma once

#include "config/PrintConfig.h"
#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

class ReceiptPrinter;

// The ticket settings of the printer: the last entry of "secondPrintsList" with its name (an
// empty record when none has it), with the point size 15 when held orders print tickets and 8.5
// otherwise where the entry sets none.
PrintConfig kitchenTicketConfig(
    const QVector<PrintConfig> &secondPrints, const QString &printerName, bool heldOrderTickets);

// Whether the ticket is printed at all: no category bound, no lines, or a line of a bound
// category (its own "categoryId", compared exactly).
bool hasKitchenWork(
    const QStringList &boundCategories, const QVector<OrderLineCreateRequest> &lines);

// The order of the ticket's lines: the larger catalogue category ("category_id" as an unsigned
// decimal number; anything else counts 0) first.
bool lineCategoryGreater(const OrderLineCreateRequest &first, const OrderLineCreateRequest &second);

// Gives every line its catalogue category ("category_id") and sorts the lines by it. When the
// catalogue cannot be read the lines keep their order (logged) and false is answered.
bool sortByCatalogueCategory(QVector<OrderLineCreateRequest> &lines);

// Prints the ticket of the record on the named printer with the receipt template ("itemNameType"
// names the lines). The record's lines are left sorted for a later print. False when nothing was
// printed: no line for this printer, or a printer that cannot be opened (logged with the order
// number).
bool drawKitchenTickets(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);
