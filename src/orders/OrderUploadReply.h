// The cloud's answer to an order upload ("api.pos.retail.posSyncOrder.create"), read in one place
// for every part of the till that uploads a stored POS_ORDER row (the checkout, the takeaway
// orders, the upload queue): an answer is the cloud's taking of the order only in its own shape.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace OrderUploadReply {

// The cloud's refusal of an order it holds already: the order is in the cloud.
extern const QString ALREADY_SYNCED; // "数据已经同步完成"

// The cloud's id of an order it took: a text of at least six characters that reads as a non-zero
// unsigned decimal number.
bool isUsableOrderId(const QJsonValue &id);

// The reply object says the cloud took the order: no "errors" entries and a usable "id". Any
// other object (an empty one, an id that is short, zero or a number) does not.
bool isTaken(const QJsonObject &reply);

} // namespace OrderUploadReply
