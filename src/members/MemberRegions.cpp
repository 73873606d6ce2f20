/*
 * Reads the region resource once into a cached list of objects and answers each query with a
 * linear filter over it. Provinces are filtered by type alone; children are filtered by type and
 * by a "pid" naming the parent's "id".
 */
#include "members/MemberRegions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace MemberRegions {

namespace {

const QVector<QJsonObject> &records()
{
    // The list is built on first use and kept for the process. An unreadable or unparsable file
    // leaves it empty for good, and array values that are not objects become empty records that
    // match no type.
    static const QVector<QJsonObject> all = [] {
        QVector<QJsonObject> list;
        QFile file(QStringLiteral(":/POS/Resource/location.json"));
        if (!file.open(QIODevice::ReadOnly))
            return list;
        const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
        list.reserve(array.size());
        for (const QJsonValue &value : array)
            list.append(value.toObject());
        return list;
    }();
    return all;
}

QVector<QJsonObject> ofType(
    const QString &type, const std::function<bool(const QJsonObject &)> &keep)
{
    QVector<QJsonObject> list;
    for (const QJsonObject &record : records()) {
        if (record.value(QStringLiteral("type")).toString() == type && keep(record))
            list.append(record);
    }
    return list;
}

} // namespace

qint64 idOf(const QJsonObject &record)
{
    return qint64(record.value(QStringLiteral("id")).toDouble());
}

QVector<QJsonObject> provinces()
{
    return ofType(QStringLiteral("province"), [](const QJsonObject &) { return true; });
}

QVector<QJsonObject> children(const QJsonObject &parent, const QString &type)
{
    const qint64 parentId = idOf(parent);
    return ofType(type, [parentId](const QJsonObject &record) {
        bool ok = false;
        // The parent's id is read as a JSON number but a child's "pid" as a string parsed in base
        // 10, so a pid stored as a number, or one that is not all digits, never matches.
        const qint64 pid = record.value(QStringLiteral("pid")).toString().toLongLong(&ok, 10);
        return ok && pid == parentId;
    });
}

} // namespace MemberRegions
