/*
 * Turns a held order's lines and member into compact JSON text and back, and parses the number
 * typed for a held order. It also keeps the last picked held-order number in one file-level
 * variable shared by the whole process. Lines are marked printed and given ids when written. Text
 * that does not parse comes back as no lines or an empty member.
 */
#include "orders/HeldOrderContent.h"

#include "core/ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

qint64 g_pickedHeldOrderNumber = 0;

} // namespace

namespace HeldOrderContent {

QString linesText(const QVector<OrderLineCreateRequest> &lines)
{
    QJsonArray array;
    // Each line is copied by the range loop, so the caller's lines keep their ids and printed
    // flags.
    for (OrderLineCreateRequest line : lines) {
        if (line.getId().isEmpty())
            line.setId(newId());
        line.setIsPrinted(true);
        array.append(line.toJsonObject());
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QVector<OrderLineCreateRequest> lines(const QString &text)
{
    QVector<OrderLineCreateRequest> result;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &value : document.array())
        result.append(OrderLineCreateRequest(value.toObject()));
    return result;
}

QString memberText(const NativeMember &member)
{
    if (member.getId().isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(member.toJsonObject()).toJson(QJsonDocument::Compact));
}

NativeMember member(const QString &text)
{
    return NativeMember(QJsonDocument::fromJson(text.toUtf8()).object());
}

std::optional<qint64> numberFromEntry(const QString &entry, qint64 picked)
{
    if (entry.isEmpty())
        return 0;
    if (entry == QLatin1String("0"))
        return picked;
    // Signs, spaces and decimal points are refused here. "00" passes and gives 0 rather than the
    // picked number.
    for (const QChar c : entry) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = entry.toLongLong(&ok);
    // toLongLong fails on values beyond qint64, such as twenty digits, which give no number.
    if (!ok)
        return std::nullopt;
    return number;
}

qint64 pickedHeldOrderNumber()
{
    return g_pickedHeldOrderNumber;
}

void setPickedHeldOrderNumber(qint64 number)
{
    g_pickedHeldOrderNumber = number;
}

} // namespace HeldOrderContent
