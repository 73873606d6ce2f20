// Returning a whole stored order: the RETURN order built from the sale's stored content (negated
// lines, the money paid back by the kinds that pay back, the sale's member), its refund lines
// (collected in the refund checkout when the terminal's "enableMoreTypeReturnAmount" is on,
// otherwise one cash line on the shop's cash account), storing, the return receipt and the
// upload. The sale's own row is never touched, so an order may be returned more than once; each
// return is a row of its own.
//
// GUI thread.
#pragma once

#include "orders/PaymentHeadCreateRequest.h"
#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace WholeOrderReturn {

extern const QString COUPON_REFUSAL; // a line paid with a coupon
extern const QString NO_CASH_ACCOUNT; // no "CASH" payment method for the cash refund

// The return as built from the stored content, before any refund line.
struct Draft
{
    OrderHeadCreateRequest head; // "RETURN" "ALL", amounts, member, summary, sale's count
    QVector<OrderLineCreateRequest> lines; // negated
    QVector<PaymentLineCreateRequest> salePayments; // the sale's payment lines, in order
    double saleAddPoint = 0; // the points the sale earned
    QString refusal; // COUPON_REFUSAL when a line carries a coupon; nothing else is then built
};

// The return of the stored order (its ORDER_CONTENT object) with the remarks typed in the detail:
// they become the return's summary unless blank or the sale's own.
Draft build(const QJsonObject &order, const QString &remarks);

// The one cash refund line of the whole revenue (negative) on the terminal's "CASH" payment
// method. NO_CASH_ACCOUNT, and nothing added, when the shop has none.
QString addCashRefund(PaymentHeadCreateRequest &payment, Money revenueAmount);

// A sale that earned points takes them back: the head's "addPoint" is minus the sale's, set after
// the last line. Nothing for a sale that earned none.
void takeBackPoints(PaymentHeadCreateRequest &payment, double saleAddPoint);

// Stores the return (head, lines and refund lines as built) and prints its receipt. False, after
// the storage error's message, when nothing was stored: then nothing is printed either.
bool storeAndPrint(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const PaymentHeadCreateRequest &payment);

// What the detail's Return button does: the right "pos.client.order_return", the draft, the
// refund lines, storing, the receipt and the upload. True when the return is stored (the detail
// closes); false when refused, left or not stored, after the message that says why (none for a
// left refund checkout or a refused right, whose prompt said it).
bool run(const QJsonObject &order, const QString &remarks);

} // namespace WholeOrderReturn
