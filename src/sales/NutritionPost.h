// The nutrition post after a sale: the finished order goes to the outside nutrition-analysis
// service (its address is the installation setting "nutrition/baseUrl"), whose answer is recorded
// in the cloud ("api.pos.lunda.nutrition.create") and printed as the nutrition slip. Nothing here
// stops the sale: a failure is logged and the print sequence goes on. The member's phone number
// goes only to the service, never into the log.
#pragma once

#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QVector>

class ReceiptPrinter;

namespace NutritionPost {

// "Quantity" of a line: quantity x the line's "specName" when that is a whole number above 0,
// else quantity x its "specCode" when that is, else the quantity; rounded to a whole number.
int lineQuantity(const OrderLineCreateRequest &line);

// The order as the service takes it. "MemberID" (the member's mobile phone) only for an order
// with a member; "MList" only when there are lines.
ExternalOrder buildOrder(
    const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines);

// The service's address with its path; an empty address when none is set up or the setting is
// not https (plain http only to a loopback host). A bare host name means https.
QUrl serviceUrl();

// The service answers its JSON object wrapped in a JSON string: the text without its first and
// last character, with every \" made a plain quotation mark.
QString unwrapReply(const QString &reply);

// Posts the order behind a waiting dialog and, on the service's "status" "1", records the answer
// in the cloud and prints the nutrition slip on the printer (empty: the system's default).
// Without a service address nothing is sent.
void post(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings);

} // namespace NutritionPost
