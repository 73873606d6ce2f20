/*
 * Implements JsonField's strict readers, which return an empty or zero value instead of converting
 * between JSON kinds. Also implements the two record bases, each holding a JSON object together
 * with the text it was built from. The field macros reach these readers through fields(), so every
 * generated getter shares their rules.
 */
#include "records/ApiObject.h"

#include "core/helpers.h"

#include <QJsonDocument>
#include <cmath>

namespace JsonField {

bool has(const QJsonObject &object, const QString &key)
{
    return jsonHasValue(object, key);
}

QString text(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

double number(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : 0.0;
}

// Rejects fractions and values beyond 32-bit range: 3.0 gives 3, while 3.5, 3e9 and NaN each give
// 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (std::trunc(d) != d || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return int(d);
}

bool boolean(const QJsonValue &value)
{
    // Only a true JSON boolean counts; the number 1 and the text "true" both read false.
    return value.isBool() && value.toBool();
}

QString text(const QJsonObject &object, const QString &key)
{
    return text(object.value(key));
}

double number(const QJsonObject &object, const QString &key)
{
    return number(object.value(key));
}

int wholeNumber(const QJsonObject &object, const QString &key)
{
    return wholeNumber(object.value(key));
}

bool boolean(const QJsonObject &object, const QString &key)
{
    return boolean(object.value(key));
}

QJsonObject object(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QJsonArray array(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

QStringList textList(const QJsonObject &object, const QString &key)
{
    QStringList texts;
    const QJsonArray elements = object.value(key).toArray();
    // Non-text elements keep their place as empty strings, so indexes match the array: ["a", 5]
    // gives ["a", ""].
    for (const QJsonValue &element : elements)
        texts.append(element.isString() ? element.toString() : QString());
    return texts;
}

QJsonArray fromTextList(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace JsonField

namespace {
QJsonObject objectFromText(const QString &text)
{
    // Empty text skips parsing and gives an empty object; any other text goes to stringToJson.
    return text.isEmpty() ? QJsonObject() : stringToJson(text);
}
} // namespace

ApiObject::ApiObject(const QString &text)
    : json(objectFromText(text))
    , text(text)
{ }

// text is set once here from the object, while toJsonText() rebuilds from json on each call, so
// the two differ after a setter has run.
ApiObject::ApiObject(const QJsonObject &object)
    : json(object)
    , text(jsonToString(object))
{ }

QString ApiObject::toJsonText() const
{
    return jsonToString(json);
}

QJsonObject ApiObject::toJsonObject() const
{
    return json;
}

bool ApiObject::hasValue(const QString &key) const
{
    return jsonHasValue(json, key);
}

// Mirrors ApiObject over params; method stays empty unless it is assigned, as the POS_API_REQUEST
// constructor does.
ApiRequest::ApiRequest(const QString &text)
    : params(objectFromText(text))
    , text(text)
{ }

ApiRequest::ApiRequest(const QJsonObject &object)
    : params(object)
    , text(jsonToString(object))
{ }

QString ApiRequest::toJsonText() const
{
    return jsonToString(params);
}

QJsonObject ApiRequest::toJsonObject() const
{
    return params;
}

bool ApiRequest::hasValue(const QString &key) const
{
    return jsonHasValue(params, key);
}
