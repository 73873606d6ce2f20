#include "orders/OrderUploadReply.h"

#include <QJsonArray>

namespace OrderUploadReply {

const QString ALREADY_SYNCED = QStringLiteral("数据已经同步完成");

bool isUsableOrderId(const QJsonValue &id)
{
    if (!id.isString())
        return false;
    const QString text = id.toString();
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    return text.size() >= 6 && ok && number != 0;
}

bool isTaken(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("errors")).toArray().isEmpty()
        && isUsableOrderId(reply.value(QStringLiteral("id")));
}

} // namespace OrderUploadReply
