// Pins of the JSON key names of records. Each row names one key of a record's stored or sent form,
// a typical value, and the accessors that must use exactly that key:
//  - a getter, given a record built from a JSON object that holds only that key, returns the value
//    (and returns something else for a record without the key, so a row cannot pass by accident);
//  - a setter, called on a new record, adds exactly that key with the value and changes nothing
//    else;
//  - a presence test answers true for the record holding the key and false when it holds null.
// A test fills a table in its _data function with KeyPins::Rows and runs KeyPins::check in the
// test function:
//
//     void orderHead_data()
//     {
//         KeyPins::columns();
//         KeyPins::Rows<OrderHeadCreateRequest> rows("head");
//         rows.gsh("orderNumber", "2026030600012", &OrderHeadCreateRequest::getOrderNumber,
//             &OrderHeadCreateRequest::setOrderNumber, &OrderHeadCreateRequest::hasOrderNumber);
//     }
//     void orderHead() { KeyPins::check(); }
#pragma once

#include "records/ApiObject.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QtTest>

#include <functional>
#include <type_traits>

namespace KeyPins {

// One row: the checks it runs return an empty text when they hold, else what went wrong.
struct Row
{
    std::function<QString()> check;
};

} // namespace KeyPins

Q_DECLARE_METATYPE(KeyPins::Row)

namespace KeyPins {

// The JSON form of what a getter returns.
inline QJsonValue toJson(const QString &value)
{
    return value;
}
inline QJsonValue toJson(double value)
{
    return value;
}
inline QJsonValue toJson(int value)
{
    return value;
}
inline QJsonValue toJson(bool value)
{
    return value;
}
inline QJsonValue toJson(const QStringList &value)
{
    return QJsonArray::fromStringList(value);
}
inline QJsonValue toJson(const QJsonValue &value)
{
    return value;
}
inline QJsonValue toJson(Money value)
{
    return value.toJson();
}
template<typename Record>
auto toJson(const Record &record) -> decltype(QJsonValue(record.toJsonObject()))
{
    return record.toJsonObject();
}
template<typename Record> QJsonValue toJson(const QVector<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records)
        array.append(toJson(record));
    return array;
}

template<typename T> struct IsVector : std::false_type
{
};
template<typename T> struct IsVector<QVector<T>> : std::true_type
{
};

// The value a setter takes, from its JSON form.
template<typename T> T fromJson(const QJsonValue &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, double>) {
        return value.toDouble();
    } else if constexpr (std::is_same_v<T, int>) {
        return value.toInt();
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.toBool();
    } else if constexpr (std::is_same_v<T, QStringList>) {
        QStringList texts;
        for (const QJsonValue &element : value.toArray())
            texts.append(element.toString());
        return texts;
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, Money>) {
        return Money::fromJson(value);
    } else if constexpr (IsVector<T>::value) {
        return JsonField::recordList<typename T::value_type>(value.toArray());
    } else {
        return T(value.toObject());
    }
}

// A record over the object: entity records take it in their constructor, requests as their
// parameters.
template<typename Record> Record recordFrom(const QJsonObject &object)
{
    if constexpr (std::is_constructible_v<Record, QJsonObject>) {
        return Record(object);
    } else {
        Record record;
        record.params = object;
        return record;
    }
}

inline QString jsonText(const QJsonValue &value)
{
    if (value.isUndefined())
        return QStringLiteral("<undefined>");
    return QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

inline QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

template<typename T> struct SetterArgument;
template<typename Class, typename Argument> struct SetterArgument<void (Class::*)(Argument)>
{
    using type = std::decay_t<Argument>;
};

// The column of a table of rows; call once at the start of the _data function.
inline void columns()
{
    QTest::addColumn<KeyPins::Row>("row");
}

// Adds the rows of one record type, named "<record name> \"<key>\"", to the current _data table.
template<typename Record> class Rows
{
public:
    explicit Rows(const QString &recordName)
        : m_name(recordName)
    { }

    // Getter, setter and presence test; each may be left out by the shorter forms below. The
    // getter may also be any callable that takes the record.
    template<typename Get, typename Set, typename Has>
    Rows &gsh(const char *key, const QJsonValue &value, Get get, Set set, Has has)
    {
        add(key, getCheck(key, value, get), setCheck(key, value, set), hasCheck(key, value, has));
        return *this;
    }
    template<typename Get, typename Set>
    Rows &gs(const char *key, const QJsonValue &value, Get get, Set set)
    {
        add(key, getCheck(key, value, get), setCheck(key, value, set), {});
        return *this;
    }
    template<typename Get, typename Has>
    Rows &gh(const char *key, const QJsonValue &value, Get get, Has has)
    {
        add(key, getCheck(key, value, get), {}, hasCheck(key, value, has));
        return *this;
    }
    template<typename Set, typename Has>
    Rows &sh(const char *key, const QJsonValue &value, Set set, Has has)
    {
        add(key, {}, setCheck(key, value, set), hasCheck(key, value, has));
        return *this;
    }
    template<typename Get> Rows &g(const char *key, const QJsonValue &value, Get get)
    {
        add(key, getCheck(key, value, get), {}, {});
        return *this;
    }
    template<typename Set> Rows &s(const char *key, const QJsonValue &value, Set set)
    {
        add(key, {}, setCheck(key, value, set), {});
        return *this;
    }
    template<typename Has> Rows &h(const char *key, const QJsonValue &value, Has has)
    {
        add(key, {}, {}, hasCheck(key, value, has));
        return *this;
    }

private:
    using Check = std::function<QString()>;

    template<typename Get>
    static Check getCheck(const QString &key, const QJsonValue &value, Get get)
    {
        return [key, value, get]() -> QString {
            const QJsonValue read
                = toJson(std::invoke(get, recordFrom<Record>({ { key, value } })));
            if (read != value)
                return QStringLiteral("getter read %1 from \"%2\": %3")
                    .arg(jsonText(read), key, jsonText(value));
            const QJsonValue without = toJson(std::invoke(get, recordFrom<Record>({})));
            if (without == value)
                return QStringLiteral("the value %1 is also what the getter reads without \"%2\"")
                    .arg(jsonText(value), key);
            return QString();
        };
    }

    template<typename Set>
    static Check setCheck(const QString &key, const QJsonValue &value, Set set)
    {
        return [key, value, set]() -> QString {
            Record record;
            QJsonObject expected = record.toJsonObject();
            if (expected.value(key) == value)
                return QStringLiteral("a new record already holds \"%1\": %2")
                    .arg(key, jsonText(value));
            std::invoke(set, record, fromJson<typename SetterArgument<Set>::type>(value));
            expected.insert(key, value);
            if (record.toJsonObject() != expected)
                return QStringLiteral("setter wrote %1, expected %2")
                    .arg(jsonText(record.toJsonObject()), jsonText(expected));
            return QString();
        };
    }

    template<typename Has>
    static Check hasCheck(const QString &key, const QJsonValue &value, Has has)
    {
        return [key, value, has]() -> QString {
            if (!std::invoke(has, recordFrom<Record>({ { key, value } })))
                return QStringLiteral("presence test is false for a record holding \"%1\"")
                    .arg(key);
            if (std::invoke(has, recordFrom<Record>({ { key, QJsonValue::Null } })))
                return QStringLiteral("presence test is true for \"%1\": null").arg(key);
            return QString();
        };
    }

    void add(const char *key, Check get, Check set, Check has)
    {
        Row row;
        row.check = [get, set, has]() -> QString {
            for (const Check &check : { get, set, has }) {
                if (!check)
                    continue;
                const QString failure = check();
                if (!failure.isEmpty())
                    return failure;
            }
            return QString();
        };
        QTest::newRow(qPrintable(m_name + QStringLiteral(" \"") + QLatin1String(key) + '"')) << row;
    }

    QString m_name;
};

// Runs the row of the current data tag.
inline void check()
{
    QFETCH(KeyPins::Row, row);
    const QString failure = row.check();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

} // namespace KeyPins
