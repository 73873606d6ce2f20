// Member prices of order lines by member level.
#include "core/helpers.h"
#include "orders/memberprice.h"
#include "support/guilesssetup.h"

#include <QtTest>

namespace {

// A line carrying the goods' five member prices 1.1, 2.2, ... 5.5, minus the ones in `absent`.
OrderLineCreateRequest lineWithMemberPrices(const QString &absent = QString())
{
    // Member price i is 1.1 × i, so level "3" should give 3.3, which is 330 fen; each digit found
    // in absent drops that key, e.g. "3" leaves memberPrice3 off the line.
    QJsonObject line;
    for (int i = 1; i <= 5; ++i) {
        if (!absent.contains(QString::number(i)))
            line.insert(QStringLiteral("memberPrice%1").arg(i), 1.1 * i);
    }
    return OrderLineCreateRequest(line);
}

MemberLevel level(const QJsonValue &memberPrice, const QJsonValue &pricingMethod = QJsonValue())
{
    QJsonObject object { { "memberPrice", memberPrice } };
    if (!pricingMethod.isUndefined())
        object.insert(QStringLiteral("pricingMethod"), pricingMethod);
    return MemberLevel(object);
}

} // namespace

class TestMemberPrice : public QObject
{
    Q_OBJECT

private slots:
    // The level must be the exact text "1" to "5" and picks the member price with that number, 110
    // fen per level step; a leading blank, a leading zero, "0", "6", empty text, the JSON number 3
    // or a null value select nothing and give 0 fen, as does a level whose price is absent from
    // the line.
    void priceByLevel_data()
    {
        QTest::addColumn<QJsonValue>("memberPrice");
        QTest::addColumn<QString>("absent");
        QTest::addColumn<qint64>("fen");
        for (int i = 1; i <= 5; ++i)
            QTest::addRow("level %d", i) << QJsonValue(QString::number(i)) << "" << qint64(110 * i);
        QTest::newRow("price missing on the line") << QJsonValue("3") << "3" << qint64(0);
        QTest::newRow("blank before") << QJsonValue(" 3") << "" << qint64(0);
        QTest::newRow("leading zero") << QJsonValue("03") << "" << qint64(0);
        QTest::newRow("six") << QJsonValue("6") << "" << qint64(0);
        QTest::newRow("zero") << QJsonValue("0") << "" << qint64(0);
        QTest::newRow("empty") << QJsonValue("") << "" << qint64(0);
        QTest::newRow("number, not text") << QJsonValue(3) << "" << qint64(0);
        QTest::newRow("missing") << QJsonValue() << "" << qint64(0);
    }
    void priceByLevel()
    {
        QFETCH(QJsonValue, memberPrice);
        QFETCH(QString, absent);
        // The result is compared in whole fen through toFen, so double products such as 1.1 × 3
        // still compare as exact fen.
        QTEST(toFen(getMemberPrice(level(memberPrice), lineWithMemberPrices(absent))), "fen");
    }

    // With "MEMBER_PRICE", a line counts as member-priced when its unit price equals any of its
    // five member prices to the fen, whatever the level's own number; the level here is always
    // "1", yet memberPrice2 or memberPrice5 also match.
    void memberPricedLine_data()
    {
        QTest::addColumn<QJsonValue>("pricingMethod");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("memberPriced");
        const QJsonValue byMemberPrice("MEMBER_PRICE");
        QTest::newRow("equal to the fen")
            << byMemberPrice << R"({"unitPrice":8.8,"memberPrice2":8.80000001})" << true;
        QTest::newRow("fifth price")
            << byMemberPrice << R"({"unitPrice":3,"memberPrice1":2,"memberPrice5":3.0})" << true;
        // 8.80 against 8.81 is one fen apart and does not match; the next row expects 8.805 and
        // 8.80 to land on the same fen.
        QTest::newRow("a fen apart")
            << byMemberPrice << R"({"unitPrice":8.8,"memberPrice1":8.81})" << false;
        QTest::newRow("rounds to the same fen")
            << byMemberPrice << R"({"unitPrice":8.805,"memberPrice1":8.80})" << true;
        // A unit price of 0, or none at all, never matches, even against a member price of 0.
        QTest::newRow("unit price 0")
            << byMemberPrice << R"({"unitPrice":0,"memberPrice1":0})" << false;
        QTest::newRow("no unit price") << byMemberPrice << R"({"memberPrice3":0})" << false;
        QTest::newRow("no member prices") << byMemberPrice << R"({"unitPrice":8.8})" << false;
        // Member prices count only as JSON numbers; the text "8.8" does not match.
        QTest::newRow("member price as text")
            << byMemberPrice << R"({"unitPrice":8.8,"memberPrice1":"8.8"})" << false;
        // Any pricing method other than exactly "MEMBER_PRICE", including another letter case or
        // no value, gives false.
        QTest::newRow("discount level")
            << QJsonValue("DISCOUNT_RATE") << R"({"unitPrice":8.8,"memberPrice1":8.8})" << false;
        QTest::newRow("lower case")
            << QJsonValue("member_price") << R"({"unitPrice":8.8,"memberPrice1":8.8})" << false;
        QTest::newRow("no pricing method")
            << QJsonValue() << R"({"unitPrice":8.8,"memberPrice1":8.8})" << false;
    }
    void memberPricedLine()
    {
        QFETCH(QJsonValue, pricingMethod);
        QFETCH(QString, line);
        // Only the level's pricing method varies per row; the line is parsed from its JSON text
        // before it becomes a request.
        QTEST(isMemberPriceLine(
                  level("1", pricingMethod), OrderLineCreateRequest(stringToJson(line))),
            "memberPriced");
    }
};

POS_TEST_GUILESS_MAIN(TestMemberPrice)
#include "tst_memberprice.moc"
