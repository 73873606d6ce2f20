// Stored orders for the order-history tests, written as the checkout writes them: the content
// built by the till's own payload builders from a head, goods lines and payment lines given as
// short specs ("TYPE:METHOD:amount[:returnAmount[:pointUsed]]", CheckoutFixtures::makeLine).
#pragma once

#include "orders/PaymentHeadCreateRequest.h"
#include "orders/ordercontent.h"
#include "support/checkoutfixtures.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace HistoryFixtures {

// A goods line sold by count at its list price; extra keys are put on the line as they are.
inline OrderLineCreateRequest goods(const QString &itemId, const QString &name, double quantity,
    double price, const QJsonObject &extra = QJsonObject())
{
    OrderLineCreateRequest line;
    line.setItemId(itemId);
    line.setItemName(name);
    line.setItemNumber(QStringLiteral("N") + itemId);
    line.setItemUom(QStringLiteral("件"));
    line.setProductId(QStringLiteral("P") + itemId);
    line.setQuantity(quantity);
    line.setListPrice(price);
    line.setUnitPrice(price);
    line.setAmount(quantity * price);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        line.params.insert(it.key(), it.value());
    return line;
}

// A sale's stored content: number "2026121200007", stored at `time`, shift EARLY, the lines'
// amounts as its totals, paid with the payment specs; extra keys go onto the head and the payment
// head as they are ("addPoint" there, for instance), and "oddAmount" "0.00".
inline QJsonObject saleContent(const QVector<OrderLineCreateRequest> &lines,
    const QStringList &payments, const QJsonObject &headExtra = QJsonObject(),
    const QJsonObject &paymentHeadExtra = QJsonObject(),
    const QDateTime &time = QDateTime(QDate(2026, 12, 12), QTime(9, 30)))
{
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2026121200007"));
    head.setType(QStringLiteral("STANDARD"));
    head.setOrderTime(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    head.setDateId(time.toString(QStringLiteral("yyyyMMdd")));
    head.setPosId(QStringLiteral("3"));
    head.setShopId(QStringLiteral("7"));
    head.setCashierUserId(QStringLiteral("501"));
    head.setShiftType(QStringLiteral("EARLY"));
    head.setReferenceId(QStringLiteral("990001"));
    head.setIsPaid(true);
    Money total;
    for (const OrderLineCreateRequest &line : lines)
        total += Money::fromYuan(line.getAmount());
    head.setTotalAmount(total);
    head.setRevenueAmount(total);
    head.setTotalCount(lines.size());
    for (auto it = headExtra.begin(); it != headExtra.end(); ++it)
        head.params.insert(it.key(), it.value());

    PaymentHeadCreateRequest payment;
    CheckoutFixtures::addLines(payment, payments);
    for (auto it = paymentHeadExtra.begin(); it != paymentHeadExtra.end(); ++it)
        payment.paymentHead.params.insert(it.key(), it.value());

    QJsonObject content = buildOrderPayload(head, lines);
    const QJsonObject paymentPart
        = buildPaymentPayload(payment.paymentHead, payment.getPaymentLinePtrs());
    for (auto it = paymentPart.begin(); it != paymentPart.end(); ++it)
        content.insert(it.key(), it.value());
    content.insert(QStringLiteral("oddAmount"), QStringLiteral("0.00"));
    return content;
}

// The stored content with one head key replaced.
inline QJsonObject withHead(QJsonObject content, const QString &key, const QJsonValue &value)
{
    QJsonObject head = content.value(QStringLiteral("orderHeadCreateRequest")).toObject();
    if (value.isUndefined())
        head.remove(key);
    else
        head.insert(key, value);
    content.insert(QStringLiteral("orderHeadCreateRequest"), head);
    return content;
}

inline QJsonObject headOf(const QJsonObject &content)
{
    return content.value(QStringLiteral("orderHeadCreateRequest")).toObject();
}

} // namespace HistoryFixtures
