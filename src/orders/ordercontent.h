// The order content: the one JSON object every finished order (sale, return, takeaway order) is
// stored as in POS_ORDER.ORDER_CONTENT and uploaded as. Writers build its four parts with
// buildOrderPayload and buildPaymentPayload and add "oddAmount" and "pos_version" themselves;
// readers rebuild typed records from the stored parts with the *FromJson functions.
//
// The builders write a fixed set of keys in fixed formats, amounts as decimal text:
//   F0/F2/F3/F5  fixed decimals, correctly rounded, ties to even ("12.50000");
//   MS           "orderTime" as milliseconds since the epoch of the local "yyyy-MM-dd hh:mm:ss";
// with "promotionObjectAmount" the only number and the flags JSON booleans. Any other key of the
// records stays out.
//
// The rebuilders serve reprints, the day turnover and returns, and take back only each record's
// own facts. The order head: ids, number, time, type, cashier, amounts, discount rate, member id
// and name, shift, summary, return type; the member block, channel, promotion, point, sales-person
// and original-order keys belong to the sale. A line: goods, quantity, prices, amount, discount,
// spec code, promotion mark and name; its points, gift mark, promotion ids, category and
// requirements belong to the sale. The payment head: the totals by kind and the points, not the
// delivery platform's share. A return built from them must not upload the sale's points and
// promotion again. A payment line always has "returnAmount" (0 when none was stored). Two more
// changes:
//   - a line's pricing method is not stored; a line whose quantity was written with decimals
//     comes back as "WEIGHT", any other as "QUANTITY";
//   - a line discount rate from 0.995 up to 0.999 is stored as "1.00" and comes back as 1
//     (no discount), which is then written as "1".
// Pure; any thread.
#pragma once

#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QVector>

// "orderHeadCreateRequest" and "orderLineCreateRequestList" (one object per line, in order).
QJsonObject buildOrderPayload(
    OrderHeadCreateRequest orderHead, QVector<OrderLineCreateRequest> orderLines);

// "paymentHeadCreateRequest" and "paymentLineCreateRequestList". The lines belong to the caller;
// null pointers are skipped.
QJsonObject buildPaymentPayload(
    PaymentHeadRecord paymentHead, const QVector<PaymentLineCreateRequest *> &paymentLines);

// The content as it is uploaded ("data" of "api.pos.retail.posSyncOrder.create"): the stored
// content without the member's card number, points and balance, which stay on the till.
QJsonObject orderContentForUpload(QJsonObject content);

// Records rebuilt from the stored parts. Amounts stored as text become numbers; a missing or
// malformed key gives the empty value of its kind. The source is not changed.
OrderHeadCreateRequest orderHeadFromJson(QJsonObject storedHead);
// A new line (fresh line id) with the stored line's keys.
OrderLineCreateRequest orderLineFromJson(QJsonObject storedLine);
PaymentHeadRecord paymentHeadFromJson(QJsonObject storedHead);
PaymentLineCreateRequest paymentLineFromJson(QJsonObject storedLine);

// The pricing method of a stored line by how its quantity was written: "WEIGHT" for a quantity
// with decimals, else "QUANTITY" (the content does not keep the method itself).
QString storedPricingMethod(const QJsonValue &quantity);

// The number under the key: a JSON number as it is, a JSON string read as a decimal number (0
// when it is none), 0 for a missing key or any other value.
double jsonNumber(const QJsonObject &object, const QString &key);
