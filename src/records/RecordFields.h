// Accessor macros for the few record keys that do not fit the typed accessors of ApiObject.h:
// keys whose users want the stored JSON value itself, and the array conversions of list records.
#pragma once

#include "records/ApiObject.h"

// The stored JSON value unchanged; undefined when the key is missing.
#define POS_RAW_FIELD(Name, key)                                                                   \
    POS_VALUE_FIELD(Name, key)                                                                     \
    QJsonValue get##Name() const                                                                   \
    {                                                                                              \
        return fields().value(QStringLiteral(key));                                                \
    }

// One record per array element, in order; an element that is not an object gives an empty record.
#define POS_FROM_JSON_ARRAY(Type)                                                                  \
    static QVector<Type> fromJsonArray(const QJsonArray &array)                                    \
    {                                                                                              \
        return JsonField::recordList<Type>(array);                                                 \
    }

// Untyped access for callers that keep their own keys inside a record: the stored value
// (undefined when missing) and whether the key is there at all, null included.
#define POS_JSON_ACCESS                                                                            \
    QJsonValue jsonValue(const QString &key) const                                                 \
    {                                                                                              \
        return fields().value(key);                                                                \
    }                                                                                              \
    bool jsonContains(const QString &key) const                                                    \
    {                                                                                              \
        return fields().contains(key);                                                             \
    }
