#include "orders/OrderUploadReply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The cloud's id of an order it took: a text of at least six characters that reads as a non-zero
// unsigned decimal number.
bool isUsableOrderId(const QJsonValue &id)
{
    if (!id.isString())
        return false;
    const QString text = id.toString();
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    return text.size() >= 6 && ok && number != 0;
}

} // namespace

namespace OrderUploadReply {

const QString METHOD = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QString ALREADY_SYNCED = QStringLiteral("数据已经同步完成");

Judgement judge(int resultCode, const QByteArray &reply, WithoutOrderId withoutOrderId)
{
    Judgement judgement;
    // 0 and -1 are the codes of a reply that arrived; any other is the transfer's failure.
    if (resultCode != 0 && resultCode != -1)
        return judgement;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.isNull())
        return judgement;

    const QJsonObject answer = document.object(); // empty for JSON that is not an object
    const QJsonArray errors = answer.value(QStringLiteral("errors")).toArray();
    const QJsonValue code = answer.value(QStringLiteral("code"));
    const bool hasCode = !code.isNull() && !code.isUndefined();
    if (hasCode || !errors.isEmpty()) {
        const QJsonValue message = hasCode
            ? answer.value(QStringLiteral("message"))
            : errors.first().toObject().value(QStringLiteral("message"));
        judgement.message = message.toString();
        judgement.verdict
            = judgement.message == ALREADY_SYNCED ? Verdict::AlreadySynced : Verdict::Refused;
        return judgement;
    }
    // Without errors, the cloud took the order when the reply carries its usable order id.
    if (isUsableOrderId(answer.value(QStringLiteral("id")))) {
        judgement.verdict = Verdict::Accepted;
        return judgement;
    }
    judgement.withoutOrderId = true;
    judgement.verdict
        = withoutOrderId == WithoutOrderId::IsRefusal ? Verdict::Refused : Verdict::Unknown;
    return judgement;
}

} // namespace OrderUploadReply
