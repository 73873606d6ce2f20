// JSON-backed value records. Every API entity is an ApiObject over one JSON object; every request
// is an ApiRequest, which also carries its API method name. Concrete records add one accessor per
// JSON key with the POS_*_FIELD macros below, so every key follows the same rules:
//
//  - a getter never converts between JSON kinds: a missing or null key, or a value of another kind,
//    reads as "", 0, false, an empty list or an empty record;
//  - a whole-number getter also reads 0 for a number that is not whole or not a 32-bit int;
//  - an amount of money is yuan in the record and Money to its users (rounded to the fen by
//    Money::fromYuan; a setter writes the fen back as yuan);
//  - ids ("id", "...Id") are text in both directions;
//  - a setter writes the key whatever it held before; no setter removes a key or touches `text`;
//  - a presence test is hasValue(key): present and not null.
#pragma once

#include "core/Money.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

namespace JsonField {

bool has(const QJsonObject &object, const QString &key);
QString text(const QJsonObject &object, const QString &key);
double number(const QJsonObject &object, const QString &key);
int wholeNumber(const QJsonObject &object, const QString &key);
bool boolean(const QJsonObject &object, const QString &key);
// The same for a value already looked up: a value of another type gives the empty or zero value.
QString text(const QJsonValue &value);
double number(const QJsonValue &value);
int wholeNumber(const QJsonValue &value);
bool boolean(const QJsonValue &value);
QJsonObject object(const QJsonObject &object, const QString &key);
QJsonArray array(const QJsonObject &object, const QString &key);
QStringList textList(const QJsonObject &object, const QString &key);
QJsonArray fromTextList(const QStringList &texts);

// One record per array element, in order; an element that is not an object gives an empty record.
template<typename Record> QVector<Record> recordList(const QJsonArray &array)
{
    QVector<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array)
        records.append(Record(element.toObject()));
    return records;
}

template<typename Record> QJsonArray fromRecordList(const QVector<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(record.toJsonObject());
    return array;
}

} // namespace JsonField

class ApiObject
{
public:
    ApiObject(const QString &text = QString());
    ApiObject(const QJsonObject &object);

    // Compact JSON text of the current object, built anew.
    QString toJsonText() const;
    // A copy of the object (never anything but an object).
    QJsonObject toJsonObject() const;
    bool hasValue(const QString &key) const;

    QJsonObject json; // the record's data; every accessor reads and writes it
    QString text; // the JSON text the record was built from; accessors never update it

protected:
    const QJsonObject &fields() const { return json; }
    QJsonObject &fields() { return json; }
};

class ApiRequest
{
public:
    ApiRequest(const QString &text = QString());
    ApiRequest(const QJsonObject &object);

    QString toJsonText() const;
    QJsonObject toJsonObject() const;
    bool hasValue(const QString &key) const;

    QJsonObject params; // the request's parameters
    QString text;
    QString method; // API method name; the client sends it as "method", it is not a parameter

protected:
    const QJsonObject &fields() const { return params; }
    QJsonObject &fields() { return params; }
};

// Constructors that entity records forward to their base.
#define POS_API_OBJECT(Type)                                                                       \
    explicit Type(const QString &text = QString())                                                 \
        : ApiObject(text)                                                                          \
    { }                                                                                            \
    Type(const QJsonObject &object)                                                                \
        : ApiObject(object)                                                                        \
    { }

// Request records: built from empty text, then carrying their method name.
#define POS_API_REQUEST(Type, methodText)                                                          \
    Type()                                                                                         \
        : ApiRequest(QString())                                                                    \
    {                                                                                              \
        method = methodName();                                                                     \
    }                                                                                              \
    static QString methodName()                                                                    \
    {                                                                                              \
        return QStringLiteral(methodText);                                                         \
    }

#define POS_HAS_FIELD(Name, key)                                                                   \
    bool has##Name() const                                                                         \
    {                                                                                              \
        return JsonField::has(fields(), QStringLiteral(key));                                      \
    }

#define POS_TEXT_FIELD(Name, key)                                                                  \
    POS_HAS_FIELD(Name, key)                                                                       \
    QString get##Name() const                                                                      \
    {                                                                                              \
        return JsonField::text(fields(), QStringLiteral(key));                                     \
    }                                                                                              \
    void set##Name(const QString &value)                                                           \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value);                                               \
    }

#define POS_NUMBER_FIELD(Name, key)                                                                \
    POS_HAS_FIELD(Name, key)                                                                       \
    double get##Name() const                                                                       \
    {                                                                                              \
        return JsonField::number(fields(), QStringLiteral(key));                                   \
    }                                                                                              \
    void set##Name(double value)                                                                   \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value);                                               \
    }

// An amount of money: yuan as a JSON number in the record, Money (whole fen) to its users.
#define POS_MONEY_FIELD(Name, key)                                                                 \
    POS_HAS_FIELD(Name, key)                                                                       \
    Money get##Name() const                                                                        \
    {                                                                                              \
        return Money::fromJson(fields().value(QStringLiteral(key)));                               \
    }                                                                                              \
    void set##Name(Money value)                                                                    \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value.toJson());                                      \
    }

#define POS_INT_FIELD(Name, key)                                                                   \
    POS_HAS_FIELD(Name, key)                                                                       \
    int get##Name() const                                                                          \
    {                                                                                              \
        return JsonField::wholeNumber(fields(), QStringLiteral(key));                              \
    }                                                                                              \
    void set##Name(int value)                                                                      \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value);                                               \
    }

// A switch whose getter has its own name (e.g. "isEnableCameraPay" rather than "get...").
#define POS_BOOL_FIELD_GETTER(Name, getter, key)                                                   \
    POS_HAS_FIELD(Name, key)                                                                       \
    bool getter() const                                                                            \
    {                                                                                              \
        return JsonField::boolean(fields(), QStringLiteral(key));                                  \
    }                                                                                              \
    void set##Name(bool value)                                                                     \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value);                                               \
    }

#define POS_BOOL_FIELD(Name, key) POS_BOOL_FIELD_GETTER(Name, get##Name, key)

// Setter only: stores any JSON value unchanged.
#define POS_VALUE_FIELD(Name, key)                                                                 \
    POS_HAS_FIELD(Name, key)                                                                       \
    void set##Name(const QJsonValue &value)                                                        \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value);                                               \
    }

#define POS_RECORD_FIELD(Type, Name, key)                                                          \
    POS_HAS_FIELD(Name, key)                                                                       \
    Type get##Name() const                                                                         \
    {                                                                                              \
        return Type(JsonField::object(fields(), QStringLiteral(key)));                             \
    }                                                                                              \
    void set##Name(const Type &value)                                                              \
    {                                                                                              \
        fields().insert(QStringLiteral(key), value.toJsonObject());                                \
    }

#define POS_RECORD_LIST_FIELD(Type, Name, key)                                                     \
    POS_HAS_FIELD(Name, key)                                                                       \
    QVector<Type> get##Name() const                                                                \
    {                                                                                              \
        return JsonField::recordList<Type>(JsonField::array(fields(), QStringLiteral(key)));       \
    }                                                                                              \
    void set##Name(const QVector<Type> &value)                                                     \
    {                                                                                              \
        fields().insert(QStringLiteral(key), JsonField::fromRecordList(value));                    \
    }

#define POS_TEXT_LIST_FIELD(Name, key)                                                             \
    POS_HAS_FIELD(Name, key)                                                                       \
    QStringList get##Name() const                                                                  \
    {                                                                                              \
        return JsonField::textList(fields(), QStringLiteral(key));                                 \
    }                                                                                              \
    void set##Name(const QStringList &value)                                                       \
    {                                                                                              \
        fields().insert(QStringLiteral(key), JsonField::fromTextList(value));                      \
    }
