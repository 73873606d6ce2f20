/*
 * Turns a finished order into the nutrition service's format and posts it behind a waiting dialog.
 * lineQuantity supplies the count of each line for buildOrder. serviceUrl gates the whole post,
 * and unwrapReply turns the reply into JSON text before it is parsed. Only a reply with status "1"
 * is recorded in the cloud (without waiting) and then printed.
 */
#include "sales/NutritionPost.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "printing/ReceiptPrinter.h"

namespace NutritionPost {

namespace {

// A whole number above 0, or 0.
qint64 positiveWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // "0", a negative number, a decimal such as "1.5" and any text that is not a number all give
    // 0.
    return ok && value > 0 ? value : 0;
}

} // namespace

int lineQuantity(const OrderLineCreateRequest &line)
{
    // Quantity 2 with specName "6" gives 12. Quantity 2 with specName "瓶" and specCode "12" gives
    // 24. When neither is a whole number above 0, quantity 1.5 is rounded alone.
    qint64 factor = positiveWhole(line.getSpecName());
    if (factor == 0)
        factor = positiveWhole(line.getSpecCode());
    if (factor == 0)
        return roundToInt(line.getQuantity());
    return roundToInt(line.getQuantity() * double(factor));
}

ExternalOrder buildOrder(
    const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines)
{
    ExternalOrder order;
    order.setOrderNum(head.getOrderNumber());
    order.setOrderTime(head.getOrderTime());
    // The mobile phone is sent only when the head's member id counts as non-zero.
    if (idValue(head.getMemberId()) != 0)
        order.setMemberID(head.getMember().getMobilePhone());
    QVector<ExternalOrderLine> entries;
    for (const OrderLineCreateRequest &line : lines) {
        ExternalOrderLine entry;
        entry.setMaterialNum(line.getItemNumber());
        entry.setQuantity(lineQuantity(line));
        entries.append(entry);
    }
    order.setMList(entries);
    return order;
}

QUrl serviceUrl()
{
    QString base = Deploy::value(QStringLiteral("nutrition/baseUrl")).trimmed();
    if (base.isEmpty())
        return QUrl();
    if (!base.contains(QStringLiteral("://")))
        base.prepend(QStringLiteral("https://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/NutritionInfo/Pos"));
    // The log line carries only the configured base address, no order data.
    if (!isSecureOrLoopbackUrl(url)) {
        POS_LOG(QStringLiteral("营养数据服务地址不是https,不发送: ") + base);
        return QUrl();
    }
    return url;
}

QString unwrapReply(const QString &reply)
{
    // A reply "{\"status\":\"1\"}" in quotes loses its outer quotes and its backslashes before the
    // quotation marks, giving {"status":"1"}.
    QString text = reply.mid(1, reply.size() - 2);
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}

void post(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    const QUrl url = serviceUrl();
    if (url.isEmpty())
        return;

    const ExternalOrder order = buildOrder(head, lines);
    POS_Dlg_Http wait(QString(), QJsonObject(), QStringLiteral("营养数据分析中……"), true);
    wait.getHttp()->setApiUrl(url.toString());
    wait.getHttp()->setParams(order.toJsonObject());
    // The call's return value is not used; only the reply text decides what follows.
    wait.execPostJson(0);

    const QString replyText = wait.getHttp()->replyText();
    const QString unwrapped = unwrapReply(replyText);
    const QJsonObject answer = stringToJson(unwrapped);
    const QJsonValue status = answer.value(QStringLiteral("status"));
    // status must be the JSON string "1": a number 1, another text or a missing field counts as
    // failure.
    if (!status.isString() || status.toString() != QLatin1String("1")) {
        POS_LOG(QStringLiteral("营养数据分析失败: ") + logExcerpt(replyText));
        return;
    }

    // The cloud's record is a side note: its answer does not decide the slip, and the slip is not
    // held back for it.
    POS_Http::postWithoutWaiting(QStringLiteral("api.pos.lunda.nutrition.create"),
        QJsonObject { { QStringLiteral("data"), unwrapped },
            { QStringLiteral("orderHeadId"), head.getReferenceId() } });

    // The printer gets only the answer's "data" object, while the cloud record above takes the
    // whole unwrapped text.
    receipt.printNutritionReceipt(
        printerName, billSettings, answer.value(QStringLiteral("data")).toObject());
}

} // namespace NutritionPost
