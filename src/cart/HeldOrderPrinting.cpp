/*
 * Prints held-order slips through ReceiptPrinter, set up from the current PosSession with the
 * cashier's name and the terminal's bill template. printOnHold walks the lines once: each
 * unprinted goods line is printed alone as kitchen tickets on every second-ticket printer and is
 * added to a head with the shift type. After the walk, one receipt of those lines goes to the main
 * ticket printer. printReceipt only totals the lines it is given and prints that receipt. Both
 * build the head's count and amount with addToTotals.
 */
#include "cart/HeldOrderPrinting.h"

#include "config/DeviceConfig.h"
#include "printing/ReceiptPrinter.h"
#include "session/PosSession.h"

namespace {

// The cashier and the terminal's receipt template.
ReceiptPrinter heldOrderPrinter(QJsonObject *billSettings)
{
    const PosSession &session = PosSession::current();
    ReceiptPrinter receipt;
    receipt.setCashierName(session.getPassport().getUserName());
    *billSettings = session.getPosDetail().getTemplate().toJsonObject();
    return receipt;
}

void addToTotals(OrderHeadCreateRequest &head, const OrderLineCreateRequest &line)
{
    // Quantities are added as they are, so a weighed line adds its weight to the count.
    head.setTotalCount(head.getTotalCount() + line.getQuantity());
    // Each line's amount in yuan is converted to Money before it is added, so the total is summed
    // as Money.
    head.setTotalAmount(head.getTotalAmount() + Money::fromYuan(line.getAmount()));
}

} // namespace

namespace HeldOrderPrinting {

QVector<OrderLineCreateRequest> printOnHold(
    const QVector<OrderLineCreateRequest> &lines, const QString &shiftType)
{
    QJsonObject billSettings;
    ReceiptPrinter receipt = heldOrderPrinter(&billSettings);
    OrderHeadCreateRequest head;
    head.setShiftType(shiftType);
    head.setDiscountRate(1.0);
    head.setTotalCount(0);
    head.setTotalAmount(Money());
    const QStringList kitchenPrinters = secondTicketPrinterNames();
    QVector<OrderLineCreateRequest> printed;
    for (const OrderLineCreateRequest &line : lines) {
        // Lines without an item id, and lines already printed, are skipped both for the tickets
        // and for the receipt and the returned list.
        if (line.getItemId().isEmpty() || line.getIsPrinted())
            continue;
        // The printer is given one line at a time so that each kitchen ticket carries only that
        // line; the printed lines are set together again before the receipt.
        receipt.setOrderLines({ line });
        for (const QString &printer : kitchenPrinters)
            receipt.printKitchenTickets(printer, billSettings);
        addToTotals(head, line);
        printed.append(line);
    }
    receipt.setOrderHead(head);
    receipt.setOrderLines(printed);
    // Empty: the system's default printer.
    receipt.printOrderReceipt(mainTicketPrinterName(), billSettings);
    return printed;
}

bool printReceipt(const QVector<OrderLineCreateRequest> &lines)
{
    if (lines.isEmpty())
        return false;
    QJsonObject billSettings;
    ReceiptPrinter receipt = heldOrderPrinter(&billSettings);
    OrderHeadCreateRequest head;
    head.setTotalCount(0);
    head.setTotalAmount(Money());
    for (const OrderLineCreateRequest &line : lines)
        addToTotals(head, line);
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    // The receipt printer's own result is returned.
    return receipt.printOrderReceipt(mainTicketPrinterName(), billSettings);
}

} // namespace HeldOrderPrinting
