/*
 * Checks a login reply's passport before building one from it: both ids must be non-blank strings.
 */
#include "api/LoginReply.h"

namespace {

// A number, null or whitespace-only text fails, so {"id": 5} counts as missing.
bool filledText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() && !value.toString().trimmed().isEmpty();
}

} // namespace

bool usableLoginPassport(const QJsonObject &reply, Passport *passport)
{
    const QJsonValue value = reply.value(QStringLiteral("passport"));
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    if (!filledText(object, QStringLiteral("id")) || !filledText(object, QStringLiteral("userId")))
        return false;
    *passport = Passport(object);
    return true;
}
