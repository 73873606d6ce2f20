/*
 * Prints receipts and goods labels of stored orders through ReceiptPrinter. The shop, cashier and
 * template come from the current PosSession. reprint rebuilds the head, payment head and payment
 * lines from the stored JSON and hands them, with the given lines, to printReceipt. printReceipt
 * is also called directly for a return just stored. printLineLabel stands apart and uses the label
 * printer from the POS configuration.
 */
#include "history/StoredOrderPrinting.h"

#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/logging.h"
#include "orders/ordercontent.h"
#include "printing/ReceiptPrinter.h"
#include "session/PosSession.h"

#include <QJsonArray>

namespace StoredOrderPrinting {

bool printReceipt(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const PaymentHeadRecord &paymentHead, const QVector<PaymentLineCreateRequest> &paymentLines)
{
    const PosSession &session = PosSession::current();
    const PosDetail detail = session.getPosDetail();
    ReceiptPrinter receipt;
    receipt.setOrderHead(head);
    receipt.setOrderLines(lines);
    receipt.setPaymentHead(paymentHead);
    receipt.setPaymentLines(paymentLines);
    receipt.setShopName(detail.getShop().getName());
    receipt.setShopCode(detail.getShop().getCode());
    receipt.setCashierName(session.getPassport().getUserName());
    // Empty: the system's default printer.
    if (receipt.printOrderReceipt(mainTicketPrinterName(), detail.getTemplate().toJsonObject()))
        return true;
    // Only a failed receipt print is logged, with the order number so the missing slip can be
    // traced.
    POS_LOG(QStringLiteral("小票未打印: 订单 ") + head.getOrderNumber());
    return false;
}

bool reprint(const QJsonObject &order, const QVector<OrderLineCreateRequest> &lines)
{
    const PosSession &session = PosSession::current();
    // The template check runs before anything is rebuilt, so a terminal without a template does no
    // work.
    if (!session.getPosDetail().getTemplate().hasValue(QStringLiteral("id")))
        return false;
    QVector<PaymentLineCreateRequest> paymentLines;
    // Payment lines are rebuilt in their stored order.
    for (const QJsonValue &line :
        JsonField::array(order, QStringLiteral("paymentLineCreateRequestList")))
        paymentLines.append(paymentLineFromJson(line.toObject()));
    return printReceipt(
        orderHeadFromJson(JsonField::object(order, QStringLiteral("orderHeadCreateRequest"))),
        lines,
        paymentHeadFromJson(JsonField::object(order, QStringLiteral("paymentHeadCreateRequest"))),
        paymentLines);
}

bool printLineLabel(const OrderLineCreateRequest &line)
{
    const LabelPrintConfig labelPrinter = getPosConfig().getNativeLabelPrint();
    const QString name = labelPrinter.getName();
    // Without a printer name no printer object is made at all.
    if (name.isEmpty())
        return false;
    ReceiptPrinter label;
    // The printer gets a one-line list, so only this line's label is made.
    label.setOrderLines({ line });
    label.printOrderLineLabel(name, labelPrinter.toJsonObject());
    return true;
}

} // namespace StoredOrderPrinting
