/*
 * Exercises the JSON record base through small records declared with its field macros. It covers
 * how records come from nothing, from text and from objects, and how getters refuse values of the
 * wrong JSON kind and fall back to empty, zero or false. It also covers how presence differs from
 * having a value, how nested records and lists are read and written, and how requests keep their
 * method name apart from their parameters. Each test builds its own records, so no state passes
 * between them.
 */
#include "records/ApiObject.h"
#include "support/guilesssetup.h"

#include <QtTest>

namespace {

// A one-field record, used as Sample's nested record and as its list element.
class Inner : public ApiObject
{
public:
    POS_API_OBJECT(Inner)
    POS_TEXT_FIELD(Name, "name")
};

// One field of each macro kind, so each kind's getter, setter and presence check can be tried on
// one record.
class Sample : public ApiObject
{
public:
    POS_API_OBJECT(Sample)
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_NUMBER_FIELD(Amount, "amount")
    POS_INT_FIELD(Count, "count")
    POS_BOOL_FIELD(Enabled, "enabled")
    POS_RECORD_FIELD(Inner, Inner, "inner")
    POS_RECORD_LIST_FIELD(Inner, Items, "items")
    POS_TEXT_LIST_FIELD(Tags, "tags")
    POS_VALUE_FIELD(Extra, "extra")
};

class SampleRequest : public ApiRequest
{
public:
    POS_API_REQUEST(SampleRequest, "api.pos.sample.create")
    POS_TEXT_FIELD(ShopId, "shopId")
};

} // namespace

class TestApiObject : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        // A default record has neither JSON nor text, and it writes "{}".
        const Sample empty;
        QVERIFY(empty.json.isEmpty());
        QCOMPARE(empty.text, QString());
        QCOMPARE(empty.toJsonText(), QStringLiteral("{}"));

        // Invalid text, an array, a string and a number all fail to make an object. json stays
        // empty, while text keeps the input as given.
        for (const char *bad : { "not json", "[1,2]", "\"x\"", "12" }) {
            const Sample record { QString::fromLatin1(bad) };
            QVERIFY2(record.json.isEmpty(), bad);
            QCOMPARE(record.text, QString::fromLatin1(bad));
            QCOMPARE(record.toJsonText(), QStringLiteral("{}"));
        }

        Sample built(QStringLiteral(R"({ "shopId" : "7" })"));
        // The setter changes json only. text keeps the original spacing and the old value, while
        // toJsonText writes compact JSON.
        built.setShopId(QStringLiteral("8"));
        QCOMPARE(built.toJsonText(), QStringLiteral(R"({"shopId":"8"})"));
        QCOMPARE(built.text, QStringLiteral(R"({ "shopId" : "7" })"));

        // From an object, text is the compact JSON with its keys in sorted order.
        const Sample fromObject(QJsonObject { { "b", 1 }, { "a", "x" } });
        QCOMPARE(fromObject.text, QStringLiteral(R"({"a":"x","b":1})"));
    }

    // Getters never convert between JSON kinds.
    void strictKinds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shopId");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right kinds") << R"({"shopId":"123","amount":9.5,"count":3,"enabled":true})"
                                     << "123" << 9.5 << 3 << true;
        QTest::newRow("number as id") << R"({"shopId":123})"
                                      << "" << 0.0 << 0 << false;
        QTest::newRow("digits as numbers") << R"({"amount":"9.5","count":"3","enabled":"true"})"
                                           << "" << 0.0 << 0 << false;
        QTest::newRow("not whole") << R"({"count":2.9})"
                                   << "" << 0.0 << 0 << false;
        // 3.0 counts as whole and reads 3, while 2.9 above reads 0 rather than being cut.
        QTest::newRow("whole as double") << R"({"count":3.0})"
                                         << "" << 0.0 << 3 << false;
        // One past the int maximum reads 0.
        QTest::newRow("beyond int") << R"({"count":2147483648})"
                                    << "" << 0.0 << 0 << false;
        // Writing -2147483647 - 1 keeps the value an int, as the column needs. The int minimum
        // itself still reads.
        QTest::newRow("int min") << R"({"count":-2147483648})"
                                 << "" << 0.0 << int(-2147483647 - 1) << false;
        QTest::newRow("nulls") << R"({"shopId":null,"amount":null,"count":null,"enabled":null})"
                               << "" << 0.0 << 0 << false;
        QTest::newRow("objects and lists")
            << R"({"shopId":{},"amount":[],"count":{},"enabled":[true]})"
            << "" << 0.0 << 0 << false;
        QTest::newRow("missing") << "{}"
                                 << "" << 0.0 << 0 << false;
    }
    void strictKinds()
    {
        QFETCH(QString, json);
        const Sample record(json);
        QTEST(record.getShopId(), "shopId");
        QTEST(record.getAmount(), "amount");
        QTEST(record.getCount(), "count");
        QTEST(record.getEnabled(), "enabled");
    }

    void presence()
    {
        // Empty text, zero and false still count as present. null counts the same as a missing
        // key.
        const Sample record(
            QStringLiteral(R"({"shopId":"","amount":0,"enabled":false,"inner":null})"));
        QVERIFY(record.hasShopId());
        QVERIFY(record.hasAmount());
        QVERIFY(record.hasEnabled());
        QVERIFY(!record.hasInner());
        QVERIFY(!record.hasCount());
    }

    void nestedRecordsAndLists()
    {
        // "inner" holds a string, not an object, so it reads as an empty record. In items, 5 and
        // null become empty records and the list stays at three. The number in tags becomes "" in
        // its place.
        const Sample record(
            QStringLiteral(R"({"inner":"[]","items":[5,{"name":"b"},null],"tags":["x",1,"y"]})"));
        QCOMPARE(record.getInner().toJsonText(), QStringLiteral("{}"));
        // A nested record's text is its object written out, not a slice of the source.
        QCOMPARE(record.getInner().text, QStringLiteral("{}"));
        const QVector<Inner> items = record.getItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).toJsonText(), QStringLiteral("{}"));
        QCOMPARE(items.at(1).getName(), QStringLiteral("b"));
        QCOMPARE(items.at(1).text, QStringLiteral(R"({"name":"b"})"));
        QCOMPARE(record.getTags(), (QStringList { "x", "", "y" }));
        QVERIFY(Sample().getItems().isEmpty());

        Sample out;
        Inner inner;
        inner.setName(QStringLiteral("上海"));
        out.setInner(inner);
        out.setItems({ inner, Inner() });
        out.setTags({ "a" });
        // Null writes a JSON null. A null QString writes "" and makes the key present.
        out.setExtra(QJsonValue::Null);
        out.setShopId(QString());
        QCOMPARE(out.toJsonText(),
            QStringLiteral(
                R"({"extra":null,"inner":{"name":"上海"},"items":[{"name":"上海"},{}],"shopId":"","tags":["a"]})"));
        QVERIFY(out.hasShopId());
    }

    void setterReplacesAnyKind()
    {
        Sample record(QStringLiteral(R"({"count":"seven"})"));
        // The setter replaces the text value with a real JSON number.
        record.setCount(7);
        QCOMPARE(record.getCount(), 7);
        QCOMPARE(record.toJsonObject().value("count").toInt(), 7);
    }

    void requestsCarryTheirMethod()
    {
        SampleRequest request;
        // The method comes from the type. It survives copying and stays out of the parameters.
        QCOMPARE(request.method, QStringLiteral("api.pos.sample.create"));
        QCOMPARE(SampleRequest::methodName(), request.method);
        QCOMPARE(request.toJsonText(), QStringLiteral("{}"));
        SampleRequest copy = request;
        copy.setShopId(QStringLiteral("1"));
        QCOMPARE(copy.method, request.method);
        QVERIFY(!request.hasShopId());
        QVERIFY(copy.hasShopId());
        QVERIFY(!copy.toJsonObject().contains("method"));

        // A plain ApiRequest built from text has no method but still reads its parameters.
        const ApiRequest fromText(QStringLiteral(R"({"a":1})"));
        QVERIFY(fromText.method.isEmpty());
        QVERIFY(fromText.hasValue("a"));
    }
};

POS_TEST_GUILESS_MAIN(TestApiObject)
#include "tst_apiobject.moc"
