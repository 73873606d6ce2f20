// Finding goods and building cart lines without the window: addOrderLine's purchase modes and
// keys, the scan with its scale labels (check digit, field types, zero divisors) against a seeded
// catalogue, and the search by number, pinyin and initials with its limit and literal matching.
#include "config/GoodsSync.h"
#include "config/PosConfig.h"
#include "core/helpers.h"
#include "orders/CartModel.h"
#include "sales/ItemScanner.h"
#include "storage/SqlConnection.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"
#include "support/poolblocker.h"
#include "support/seededcatalogue.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

#include <sqlite3.h>
#include <thread>

namespace {

// Keeps the text of every statement a connection runs.
int keepStatement(unsigned, void *texts, void *, void *sql)
{
    // SQLite calls this for each statement run on the traced connection. For SQLITE_TRACE_STMT the
    // last argument is the statement's UTF-8 SQL text, and the context pointer is the QStringList
    // given to sqlite3_trace_v2. SQLite ignores the return value for this event.
    static_cast<QStringList *>(texts)->append(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

// Collects the NAME of each search row in order, so one QStringList comparison checks both which
// goods were found and their order.
QStringList namesOf(const QJsonArray &rows)
{
    QStringList names;
    for (const QJsonValue &row : rows)
        names << row.toObject().value("NAME").toString();
    return names;
}

// A goods row as the scan's query gives it: every value text.
QJsonObject goodsRow(const QJsonObject &columns)
{
    // The three defaults make any row a complete goods row. A key given in columns replaces the
    // default of the same name. Values stay text, as the scan's query returns them, which is why
    // the cases write prices as "10.00000".
    QJsonObject row { { "ITEM_ID", "501" }, { "NAME", "测试商品" }, { "NUMBER", "T501" } };
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

NativeMember member(const QJsonObject &object)
{
    // An empty object stands for a sale without a member in the cases below.
    return NativeMember(object);
}

QJsonObject level(
    const char *pricingMethod, double discountRate = -1, const char *memberPrice = nullptr)
{
    // A negative discountRate and a null memberPrice leave their keys out. One helper can then
    // build a level with a rate, a member price, both or neither.
    QJsonObject object { { "pricingMethod", QString::fromLatin1(pricingMethod) } };
    if (discountRate >= 0)
        object.insert(QStringLiteral("discountRate"), discountRate);
    if (memberPrice)
        object.insert(QStringLiteral("memberPrice"), QString::fromLatin1(memberPrice));
    return object;
}

// The scale settings: sign "20" and the two field types.
QJsonObject scaleSettings(const QString &first, const QString &second, bool enabled = true)
{
    // Only the two field types and the enabled flag vary between cases. With isEnableSteelyard
    // false, the same settings no longer read labels.
    return QJsonObject { { "isEnableSteelyard", enabled }, { "steelyardCodeSign", "20" },
        { "steelyardCodeFirst5Type", first }, { "steelyardCodeSecond5Type", second } };
}

// The catalogue the scans look in.
bool seedScanGoods(SeededCatalogue &c)
{
    // Each entry serves one scan rule. 00123 is the weighed goods the labels name. 123 shows that
    // a leading zero is not dropped. DUP and dup collide when case is ignored. NOSALE has amount
    // buying off. O'NE%_1 carries a quote, a percent and an underscore. 00999 costs 0, so a label
    // amount has no unit price to divide by.
    const QJsonObject goods[] = {
        { { "ID", "1" }, { "NAME", "可乐" }, { "NUMBER", "AB12" }, { "UNIT_PRICE", 3.5 } },
        { { "ID", "2" }, { "NAME", "称重苹果" }, { "NUMBER", "00123" }, { "UNIT_PRICE", 24.68 },
            { "PRICING_METHOD", "WEIGHT" }, { "BOTTOM_DISCOUNT", 0.9 } },
        { { "ID", "3" }, { "NAME", "梨" }, { "NUMBER", "123" }, { "UNIT_PRICE", 2.0 } },
        { { "ID", "4" }, { "NAME", "重复甲" }, { "NUMBER", "DUP" }, { "UNIT_PRICE", 1.0 } },
        { { "ID", "5" }, { "NAME", "重复乙" }, { "NUMBER", "dup" }, { "UNIT_PRICE", 1.0 } },
        { { "ID", "6" }, { "NAME", "样品" }, { "NUMBER", "NOSALE" }, { "UNIT_PRICE", 1.0 },
            { "ENABLE_AMOUNT_BUY", 0.0 } },
        { { "ID", "7" }, { "NAME", "怪码" }, { "NUMBER", "O'NE%_1" }, { "UNIT_PRICE", 1.0 } },
        { { "ID", "8" }, { "NAME", "赠品" }, { "NUMBER", "00999" }, { "UNIT_PRICE", 0.0 } },
    };
    // Stops at the first row the catalogue refuses, so the caller's error() still describes that
    // row.
    for (const QJsonObject &item : goods) {
        if (!c.addItem(item, 1))
            return false;
    }
    return true;
}

} // namespace

// Tests that read goods build their own TempAppDir and SeededCatalogue. The scale settings live in
// the global POS_SETTINGS_OBJECT and are reset by cleanup.
class TestItemScanner : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after every test function and after each data row. Scale settings set by
    // one scan case therefore cannot reach the next case or function.
    void cleanup() { POS_SETTINGS_OBJECT = QJsonObject(); }

    // Each row gives a goods row and a member, plus the points an earlier cart line already
    // spends. It then gives the expected refusal text (empty when accepted) and the line's unit
    // price, amount, points per unit, discount rate and discount flag.
    void purchaseModes_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QJsonObject>("memberObject");
        QTest::addColumn<double>("usedPoints");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("unitPoint");
        QTest::addColumn<double>("discountRate");
        QTest::addColumn<bool>("enableDiscount");

        const QString noMember = QStringLiteral("该商品只允许会员购买！");
        const QString tooFew = QStringLiteral("会员积分不足, 不能购买该商品！");
        const QString notForSale = QStringLiteral("该商品不能购买！");
        // Member prices exist only for levels 1, 2 and 5. A level naming price 6 therefore keeps
        // the 10.00 unit price.
        const QJsonObject money { { "ENABLE_AMOUNT_BUY", "1" }, { "UNIT_PRICE", "10.00000" },
            { "MEMBER_PRICE1", "7.00000" }, { "MEMBER_PRICE2", "8.50000" },
            { "MEMBER_PRICE5", "6.00000" } };
        // MEMBER_PRICE2 of 0.004 is below one fen, and the cases expect such a member price to be
        // passed over, so the line keeps 9.99.
        const QJsonObject cheap { { "ENABLE_AMOUNT_BUY", "1" }, { "UNIT_PRICE", "9.99000" },
            { "MEMBER_PRICE2", "0.00400" } };
        // Points goods cost 40 points and no money. purchaseModes puts a 60-point line in the
        // cart, and the member holds 100 points, so 100 − 60 = 40 remain: exactly enough.
        const QJsonObject points { { "ENABLE_AMOUNT_BUY", "0" }, { "ENABLE_POINT_BUY", "1" },
            { "POINT_BUY_VALUE", "40.00000" }, { "UNIT_PRICE", "3.00000" } };
        // Mixed buying asks 30 points plus 5.50 in money. The 8.00 unit price is not what the line
        // charges.
        const QJsonObject mixed { { "ENABLE_MIX_BUY", "1" }, { "MIX_BUY_POINT", "30.00000" },
            { "MIX_BUY_AMOUNT", "5.50000" }, { "UNIT_PRICE", "8.00000" } };
        // both offers points (40) and mixed (30 + 5.50). bothDear raises points to 45, beyond the
        // 40 left, so mixed is taken. neither also raises mixed to 41, so both modes fall short
        // and the line is refused.
        QJsonObject both = points;
        both.insert("ENABLE_MIX_BUY", "1");
        both.insert("MIX_BUY_POINT", "30.00000");
        both.insert("MIX_BUY_AMOUNT", "5.50000");
        QJsonObject bothDear = both;
        bothDear.insert("POINT_BUY_VALUE", "45.00000");
        QJsonObject neither = bothDear;
        neither.insert("MIX_BUY_POINT", "41.00000");
        // Money and points buying are both on. The case expects money to win at the 3.00 unit
        // price, with no points used.
        QJsonObject moneyAndPoints = points;
        moneyAndPoints.insert("ENABLE_AMOUNT_BUY", "1");
        QJsonObject onePointMore = points;
        onePointMore.insert("POINT_BUY_VALUE", "41.00000");
        // All three buying modes are off, so the line is refused with the not-for-sale text even
        // without a member.
        const QJsonObject closed { { "ENABLE_AMOUNT_BUY", "0" }, { "ENABLE_POINT_BUY", "0" },
            { "ENABLE_MIX_BUY", "0" }, { "UNIT_PRICE", "9.99000" } };

        // Builds a member with an id, a point balance and a level. The "" and "0" id cases show
        // that member prices and level discounts need a real id. For points, a member with id 0 is
        // refused as short of points, not as missing.
        const auto withLevel
            = [](const QJsonObject &memberLevel, const char *id = "88", double point = 100) {
                  return QJsonObject { { "id", QString::fromLatin1(id) }, { "point", point },
                      { "level", memberLevel } };
              };
        const QJsonObject price1 = withLevel(level("MEMBER_PRICE", -1, "1"));
        const QJsonObject price2 = withLevel(level("MEMBER_PRICE", -1, "2"));
        const QJsonObject price5 = withLevel(level("MEMBER_PRICE", -1, "5"));
        // price6 names a member price column that the goods row lacks.
        const QJsonObject price6 = withLevel(level("MEMBER_PRICE", -1, "6"));
        const QJsonObject rate85 = withLevel(level("DISCOUNT_RATE", 85));
        // The level carries both a rate and member price 2. Member price 8.50 is taken, and the
        // rate stays 1 with the discount off.
        const QJsonObject rate85price2 = withLevel(level("DISCOUNT_RATE", 85, "2"));
        const QJsonObject plain = withLevel(QJsonObject());

        // name, row, member, used points, refusal, unit price, amount, unit point, rate, discount
        QTest::newRow("money, no member")
            << goodsRow(money) << QJsonObject() << 0.0 << "" << 10.0 << 10.0 << 0.0 << 1.0 << false;
        QTest::newRow("member price 1")
            << goodsRow(money) << price1 << 0.0 << "" << 7.0 << 7.0 << 0.0 << 1.0 << false;
        QTest::newRow("member price 2")
            << goodsRow(money) << price2 << 0.0 << "" << 8.5 << 8.5 << 0.0 << 1.0 << false;
        QTest::newRow("member price 5")
            << goodsRow(money) << price5 << 0.0 << "" << 6.0 << 6.0 << 0.0 << 1.0 << false;
        QTest::newRow("member price 6 names none")
            << goodsRow(money) << price6 << 0.0 << "" << 10.0 << 10.0 << 0.0 << 1.0 << false;
        QTest::newRow("member price under a fen")
            << goodsRow(cheap) << withLevel(level("MEMBER_PRICE", -1, "2")) << 0.0 << "" << 9.99
            << 9.99 << 0.0 << 1.0 << false;
        QTest::newRow("member price needs a member")
            << goodsRow(money) << withLevel(level("MEMBER_PRICE", -1, "2"), "") << 0.0 << "" << 10.0
            << 10.0 << 0.0 << 1.0 << false;
        // 9.99 × 0.85 = 8.4915, kept as 8.49. The line also stores the rate 0.85 and turns the
        // discount on.
        QTest::newRow("level discount 85 on 9.99")
            << goodsRow(cheap) << rate85 << 0.0 << "" << 8.49 << 8.49 << 0.0 << 0.85 << true;
        QTest::newRow("member price before level discount")
            << goodsRow(money) << rate85price2 << 0.0 << "" << 8.5 << 8.5 << 0.0 << 1.0 << false;
        QTest::newRow("level discount needs a member id")
            << goodsRow(cheap) << withLevel(level("DISCOUNT_RATE", 85), "0") << 0.0 << "" << 9.99
            << 9.99 << 0.0 << 1.0 << false;
        QTest::newRow("level without a rate")
            << goodsRow(cheap) << withLevel(level("DISCOUNT_RATE")) << 0.0 << "" << 9.99 << 9.99
            << 0.0 << 1.0 << false;
        QTest::newRow("points covered")
            << goodsRow(points) << plain << 60.0 << "" << 0.0 << 0.0 << 40.0 << 1.0 << false;
        // 99.6 − 60 leaves 39.6 points for 40-point goods. The line is still accepted, so a
        // shortfall under half a point does not refuse.
        QTest::newRow("points short by under half a point")
            << goodsRow(points) << withLevel(QJsonObject(), "88", 99.6) << 60.0 << "" << 0.0 << 0.0
            << 40.0 << 1.0 << false;
        // 41 points are asked and 40 remain. The line is refused with the too-few-points text and
        // records no points.
        QTest::newRow("points one too many") << goodsRow(onePointMore) << plain << 60.0 << tooFew
                                             << 0.0 << 0.0 << 0.0 << 1.0 << false;
        QTest::newRow("points without member") << goodsRow(points) << QJsonObject() << 0.0
                                               << noMember << 0.0 << 0.0 << 0.0 << 1.0 << false;
        // Member id "0" gets the too-few-points text rather than the member-only text.
        QTest::newRow("points, member id 0") << goodsRow(points) << withLevel(QJsonObject(), "0")
                                             << 0.0 << tooFew << 0.0 << 0.0 << 0.0 << 1.0 << false;
        QTest::newRow("money and points")
            << goodsRow(mixed) << plain << 60.0 << "" << 5.5 << 5.5 << 30.0 << 1.0 << false;
        // Mixed buying needs a member just as points buying does.
        QTest::newRow("mixed without member") << goodsRow(mixed) << QJsonObject() << 0.0 << noMember
                                              << 0.0 << 0.0 << 0.0 << 1.0 << false;
        QTest::newRow("points before money and points")
            << goodsRow(both) << plain << 60.0 << "" << 0.0 << 0.0 << 40.0 << 1.0 << false;
        QTest::newRow("money and points when points fall short")
            << goodsRow(bothDear) << plain << 60.0 << "" << 5.5 << 5.5 << 30.0 << 1.0 << false;
        QTest::newRow("neither covered")
            << goodsRow(neither) << plain << 60.0 << tooFew << 0.0 << 0.0 << 0.0 << 1.0 << false;
        // No used points are needed here: the money mode takes the line before points are
        // considered.
        QTest::newRow("money wins over points")
            << goodsRow(moneyAndPoints) << plain << 0.0 << "" << 3.0 << 3.0 << 0.0 << 1.0 << false;
        QTest::newRow("not for sale") << goodsRow(closed) << QJsonObject() << 0.0 << notForSale
                                      << 0.0 << 0.0 << 0.0 << 1.0 << false;
        // A row without any buying column is treated like one with every mode off.
        QTest::newRow("no purchase columns")
            << goodsRow({ { "UNIT_PRICE", "2.00000" } }) << plain << 0.0 << notForSale << 0.0 << 0.0
            << 0.0 << 1.0 << false;
        QJsonObject freeOfMoney = points;
        freeOfMoney.insert("UNIT_PRICE", "0.00000");
        // Points goods priced 0 under an 85 % level keep rate 1 with the discount off. The level
        // rate is not applied to this points line.
        QTest::newRow("points line gets no level discount")
            << goodsRow(freeOfMoney) << rate85 << 0.0 << "" << 0.0 << 0.0 << 40.0 << 1.0 << false;
        // A refused line still carries the level's rate 0.85 and the discount flag, while its
        // prices and points stay 0.
        QTest::newRow("refused under a level discount")
            << goodsRow(closed) << rate85 << 0.0 << notForSale << 0.0 << 0.0 << 0.0 << 0.85 << true;
    }

    void purchaseModes()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QJsonObject, memberObject);
        QFETCH(double, usedPoints);
        QFETCH(QString, errorCode);
        QFETCH(double, unitPrice);
        QFETCH(double, amount);
        QFETCH(double, unitPoint);
        QFETCH(double, discountRate);
        QFETCH(bool, enableDiscount);

        CartModel cart;
        // A line spending usedPoints is put in the cart before the scanner is built. The scanner
        // then sees those points as already committed in this order and subtracts them from the
        // member's balance.
        if (usedPoints > 0) {
            OrderLineCreateRequest pointsLine;
            pointsLine.setItemId(QStringLiteral("900"));
            pointsLine.setUnitPoint(usedPoints);
            pointsLine.setPoint(usedPoints);
            pointsLine.setQuantity(1);
            cart.refreshOrderTree(pointsLine, false);
        }
        const ItemScanner scanner(cart);
        const OrderLineCreateRequest line = scanner.addOrderLine(row, member(memberObject));

        QCOMPARE(line.getErrorCode(), errorCode);
        // An accepted line carries the goods id and a refused one does not, so hasItemId is the
        // inverse of a refusal.
        QCOMPARE(line.hasItemId(), errorCode.isEmpty());
        QCOMPARE(line.getUnitPrice(), unitPrice);
        QCOMPARE(line.getAmount(), amount);
        // Point, unit point and list point all equal the points per unit. hasUnitPoint is set only
        // when the line charges points.
        QCOMPARE(line.getPoint(), unitPoint);
        QCOMPARE(line.getUnitPoint(), unitPoint);
        QCOMPARE(line.hasUnitPoint(), unitPoint > 0);
        QCOMPARE(line.getListPoint(), unitPoint);
        // Rates are compared after toFen of rate × 100, not as raw doubles.
        QCOMPARE(toFen(line.getDiscountRate() * 100), toFen(discountRate * 100));
        QCOMPARE(line.getEnableDiscount(), enableDiscount);
        // A refused line also gets an id.
        QVERIFY(!line.getId().isEmpty());
        // Accepted lines start at quantity 1. Refused ones have neither a quantity nor a list
        // price set.
        if (errorCode.isEmpty())
            QCOMPARE(line.getQuantity(), 1.0);
        else
            QVERIFY(!line.hasQuantity() && !line.hasListPrice());
    }

    // Every key an accepted line takes from its row.
    void lineKeys()
    {
        // The row holds the columns an accepted line copies. NativeMember() with no data means no
        // member pricing, so list and unit price are both 3.50.
        CartModel cart;
        const ItemScanner scanner(cart);
        const QJsonObject row { { "ITEM_ID", "1001" }, { "ITEM_CATEGORY_ID", "11" },
            { "NAME", "可口可乐" }, { "NUMBER", "6901001" }, { "UOM", "瓶" },
            { "UNIT_PRICE", "3.50000" }, { "PRODUCT_ID", "2001" }, { "SHORT_NAME", "可乐" },
            { "BOTTOM_DISCOUNT", "0.80000" }, { "SPEC_CODE", "330ml" }, { "SPEC_NAME", "罐装" },
            { "MEMBER_PRICE1", "3.10000" }, { "MEMBER_PRICE2", "3.20000" },
            { "MEMBER_PRICE3", "3.30000" }, { "MEMBER_PRICE4", "3.40000" },
            { "MEMBER_PRICE5", "3.45000" }, { "ENABLE_AMOUNT_BUY", "1" },
            { "PRICING_METHOD", "QUANTITY" }, { "PRICING_QOM", "1.00000" } };
        const OrderLineCreateRequest line = scanner.addOrderLine(row, NativeMember());
        QCOMPARE(line.getItemId(), QStringLiteral("1001"));
        QCOMPARE(line.getItemName(), QStringLiteral("可口可乐"));
        QCOMPARE(line.getItemNumber(), QStringLiteral("6901001"));
        QCOMPARE(line.getItemUom(), QStringLiteral("瓶"));
        QCOMPARE(line.getListPrice(), 3.5);
        QCOMPARE(line.getUnitPrice(), 3.5);
        QCOMPARE(line.getProductId(), QStringLiteral("2001"));
        // The short name and the pricing quantity are read from the params object rather than
        // through getters.
        QCOMPARE(line.params.value("short_name"), QJsonValue("可乐"));
        QCOMPARE(line.getCategoryId(), QStringLiteral("11"));
        QCOMPARE(line.getBottomDiscount(), 0.8);
        QCOMPARE(line.getSpecCode(), QStringLiteral("330ml"));
        QCOMPARE(line.getSpecName(), QStringLiteral("罐装"));
        QCOMPARE(line.getMemberPrice1(), 3.1);
        QCOMPARE(line.getMemberPrice3(), 3.3);
        QCOMPARE(line.getMemberPrice4(), 3.4);
        QCOMPARE(line.getMemberPrice5(), 3.45);
        QCOMPARE(line.getPricingMethod(), QStringLiteral("QUANTITY"));
        QCOMPARE(line.params.value("pricingQom"), QJsonValue(1.0));
        // The item-for-retail part repeats the goods id and carries the unit price as its retail
        // price.
        QCOMPARE(line.getItemForRetail().getId(), QStringLiteral("1001"));
        QCOMPARE(line.getItemForRetail().getRetailPrice(), 3.5);
        QCOMPARE(line.getAmount(), 3.5);
        QVERIFY(!line.hasUnitPoint());
        QVERIFY(!line.hasErrorCode());
        // Every line has its own id.
        QVERIFY(scanner.addOrderLine(row, NativeMember()).getId() != line.getId());

        // Goods sold by weight start at quantity 1; a scale label sets the weight.
        QJsonObject weighed = row;
        weighed.insert("PRICING_METHOD", "WEIGHT");
        // Removing SPEC_CODE and ITEM_CATEGORY_ID shows that missing columns leave hasSpecCode
        // false and an empty category id, without refusing the line.
        weighed.remove("SPEC_CODE");
        weighed.remove("ITEM_CATEGORY_ID");
        const OrderLineCreateRequest byWeight = scanner.addOrderLine(weighed, NativeMember());
        QCOMPARE(byWeight.getPricingMethod(), QStringLiteral("WEIGHT"));
        QCOMPARE(byWeight.getQuantity(), 1.0);
        QVERIFY(!byWeight.hasSpecCode());
        QCOMPARE(byWeight.getCategoryId(), QString());
    }

    void checkDigit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("passes");
        // The EAN-13 check digit over 13 digits. Changing the last digit by one must fail.
        QTest::newRow("EAN-13") << "6901234567892" << true;
        QTest::newRow("EAN-13, wrong digit") << "6901234567893" << false;
        // The same check accepts the 18-character scale label the scan cases use, so it does not
        // require length 13.
        QTest::newRow("18-character scale code") << "200012301234005001" << true;
        QTest::newRow("18 characters, last digit changed") << "200012301234005002" << false;
        // The row name says a letter counts as 0. "A0" then has all-zero digits with check digit 0
        // and passes.
        QTest::newRow("a letter counts 0") << "A0" << true;
        // An empty code never passes.
        QTest::newRow("empty") << "" << false;
    }

    void checkDigit()
    {
        QFETCH(QString, code);
        QFETCH(bool, passes);
        // checkEan13 is static, so the check runs without a cart, scanner or catalogue.
        QCOMPARE(ItemScanner::checkEan13(code), passes);
    }

    void scan_data()
    {
        // Each row sets the scale settings and scans one code against seedScanGoods's catalogue.
        // It gives the outcome and its text. For accepted scans it also gives the line's goods id,
        // quantity, amount and unit price, and whether the line keeps a label amount.
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<bool>("fromLabel");

        const QString notFound = QStringLiteral("提示:此货号无对应商品!");
        const QJsonObject none;
        const QJsonObject amountWeight = scaleSettings("AMOUNT", "WEIGHT");
        // Read as sign 20, goods number 00123, first field 01234, second field 00500, then check
        // digit 1.
        const QString label = QStringLiteral("200012301234005001"); // 00123, 12.34, 500
        const QString apple = QStringLiteral("提示：称重苹果 [00123]");
        const int accepted = ScanResult::Accepted;

        // ab12 finds AB12, so number matching ignores case. Quantity 1 at 3.50.
        QTest::newRow("number ignoring case") << none << "ab12" << accepted << "提示：可乐 [AB12]"
                                              << "1" << 1.0 << 3.5 << 3.5 << false;
        // 0123 finds neither 123 nor 00123: numbers are compared as text, and leading zeros
        // matter.
        QTest::newRow("leading zeros count") << none << "0123" << int(ScanResult::NotFound)
                                             << notFound << "" << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("no such number") << none << "6900000000000" << int(ScanResult::NotFound)
                                        << notFound << "" << 0.0 << 0.0 << 0.0 << false;
        // Dup matches both DUP and dup, so the scan refuses to pick one and reports a duplicate.
        QTest::newRow("number on two rows")
            << none << "Dup" << int(ScanResult::Duplicate) << "提示:货号重复!"
            << "" << 0.0 << 0.0 << 0.0 << false;
        // NOSALE has amount buying off, so the scan finds it but refuses it with a refusal text.
        QTest::newRow("refused goods")
            << none << "NOSALE" << int(ScanResult::Refused) << "该商品无法购买!"
            << "" << 0.0 << 0.0 << 0.0 << false;
        // The quote, percent and underscore match as themselves, so o'ne%_1 finds goods 7,
        // ignoring case.
        QTest::newRow("quote and percent are plain characters")
            << none << "o'ne%_1" << accepted << "提示：怪码 [O'NE%_1]"
            << "7" << 1.0 << 1.0 << 1.0 << false;
        // If % were a wildcard, AB1% would match AB12. The scan finds nothing.
        QTest::newRow("percent matches no other code")
            << none << "AB1%" << int(ScanResult::NotFound) << notFound << "" << 0.0 << 0.0 << 0.0
            << false;
        // AMOUNT then WEIGHT: amount 12.34 over weight 500 gives unit price 0.02468, kept as 0.02.
        // The line keeps the label amount.
        QTest::newRow("amount and weight")
            << amountWeight << label << accepted << apple << "2" << 500.0 << 12.34 << 0.02 << true;
        // With the last digit changed the check fails. The code then gets the same not-found text
        // as an unknown number.
        QTest::newRow("check digit fails")
            << amountWeight << "200012301234005002" << int(ScanResult::NotFound) << notFound << ""
            << 0.0 << 0.0 << 0.0 << false;
        // With label reading off, the same label is just an unknown number.
        QTest::newRow("scale codes off")
            << scaleSettings("AMOUNT", "WEIGHT", false) << label << int(ScanResult::NotFound)
            << notFound << "" << 0.0 << 0.0 << 0.0 << false;
        // Sign 21 does not match the label's leading 20.
        QTest::newRow("other sign")
            << QJsonObject { { "isEnableSteelyard", true }, { "steelyardCodeSign", "21" },
                   { "steelyardCodeFirst5Type", "AMOUNT" },
                   { "steelyardCodeSecond5Type", "WEIGHT" } }
            << label << int(ScanResult::NotFound) << notFound << "" << 0.0 << 0.0 << 0.0 << false;
        // Both fields are amounts and the second wins: 00500 reads as 5.00. The quantity is 5 /
        // 24.68 from the goods price, which stays the unit price.
        QTest::newRow("amount, amount: the second wins")
            << scaleSettings("AMOUNT", "AMOUNT") << label << accepted << apple << "2" << 5.0 / 24.68
            << 5.0 << 24.68 << true;
        // Both fields are weights and the second wins: 00500 reads as 500. The amount is 24.68 ×
        // 500 from the goods price, so this is not a label amount line.
        QTest::newRow("weight, weight: the second wins")
            << scaleSettings("WEIGHT", "WEIGHT") << label << accepted << apple << "2" << 500.0
            << 24.68 * 500 << 24.68 << false;
        // Amount only: 12.34 / 24.68 gives quantity 0.5 at the goods' unit price.
        QTest::newRow("amount only") << scaleSettings("AMOUNT", "") << label << accepted << apple
                                     << "2" << 0.5 << 12.34 << 24.68 << true;
        // Neither field type is AMOUNT or WEIGHT, so the line is one unit at the goods price.
        QTest::newRow("neither field") << scaleSettings("", "PRICE") << label << accepted << apple
                                       << "2" << 1.0 << 24.68 << 24.68 << false;
        // 2000123012346 reads as sign 20, goods 00123 and amount 01234 (12.34). The lone trailing
        // 6 is taken as weight 6, so 12.34 / 6 = 2.0567 is kept as 2.06.
        QTest::newRow("13 characters: the check digit is the second field")
            << amountWeight << "2000123012346" << accepted << apple << "2" << 6.0 << 12.34 << 2.06
            << true;
        // Weight 00000 beside amount 12.34 leaves nothing to divide by, so the label is refused
        // with labelWithoutWeight.
        QTest::newRow("weight 0 next to an amount")
            << amountWeight << "200012301234000006" << int(ScanResult::Refused)
            << SalesTexts::labelWithoutWeight << "" << 0.0 << 0.0 << 0.0 << false;
        // Goods 00999 cost 0, so amount 12.34 cannot give a quantity, and the label is refused
        // with labelWithoutPrice.
        QTest::newRow("amount only, unit price 0")
            << scaleSettings("AMOUNT", "") << "200099901234000001" << int(ScanResult::Refused)
            << SalesTexts::labelWithoutPrice << "" << 0.0 << 0.0 << 0.0 << false;
        // Amount 00000 with weight 500 is accepted: amount 0, and unit price 0 / 500 = 0.
        QTest::newRow("amount 0 with a weight") << amountWeight << "200012300000005003" << accepted
                                                << apple << "2" << 500.0 << 0.0 << 0.0 << true;
    }

    void scan()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, code);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        QFETCH(QString, itemId);
        QFETCH(double, quantity);
        QFETCH(double, amount);
        QFETCH(double, unitPrice);
        QFETCH(bool, fromLabel);

        // Declared first, so the directory outlives the catalogue that writes into it.
        TempAppDir dir;
        SeededCatalogue catalogue;
        QVERIFY2(seedScanGoods(catalogue), qPrintable(catalogue.error()));
        // Settings are set after seeding and before the scan. cleanup clears them afterwards.
        POS_SETTINGS_OBJECT = settings;
        CartModel cart;
        const ItemScanner scanner(cart);

        const ScanResult result = scanner.scanItem(code, NativeMember(), false);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.text, text);
        // Refused, duplicate and not-found scans carry no line to check.
        if (outcome != ScanResult::Accepted)
            return;
        const OrderLineCreateRequest line = result.line;
        QCOMPARE(line.getItemId(), itemId);
        QCOMPARE(line.getQuantity(), quantity);
        QCOMPARE(line.getAmount(), amount);
        QCOMPARE(line.getUnitPrice(), unitPrice);
        QCOMPARE(CartModel::isLabelAmountLine(line), fromLabel);
        // Ensures that no scale field of 0 leaves an infinite or NaN quantity or unit price on an
        // accepted line.
        QVERIFY(qIsFinite(line.getQuantity()) && qIsFinite(line.getUnitPrice()));
    }

    // The coupon guard comes first, whatever the code.
    void scanWhileTheOrderUsesACoupon()
    {
        TempAppDir dir;
        SeededCatalogue catalogue;
        QVERIFY(seedScanGoods(catalogue));
        CartModel cart;
        const ItemScanner scanner(cart);
        for (const QString &code : { QStringLiteral("AB12"), QStringLiteral("unknown") }) {
            // The third argument true marks the order as using a coupon. A known and an unknown
            // code get the same refusal.
            const ScanResult result = scanner.scanItem(code, NativeMember(), true);
            QCOMPARE(result.outcome, ScanResult::CouponLocked);
            QCOMPARE(result.text,
                QStringLiteral("订单已经使用优惠券，无法编辑，请进行结账或者清空重新生成订单！"));
        }
    }

    // A scale label's line keeps the label's amount in the cart: the lowest discount price (90 %
    // of 24.68 a unit) does not reprice it and a second label of the same goods stays apart.
    void labelLinesKeepTheirAmount()
    {
        TempAppDir dir;
        SeededCatalogue catalogue;
        QVERIFY(seedScanGoods(catalogue));
        POS_SETTINGS_OBJECT = scaleSettings("AMOUNT", "WEIGHT");
        CartModel cart;
        const ItemScanner scanner(cart);
        // The same label is scanned twice. refreshOrderTree is expected to return 0, then 1, so
        // the second label gets its own row instead of merging into the first.
        for (int i = 0; i < 2; ++i) {
            const ScanResult result
                = scanner.scanItem(QStringLiteral("200012301234005001"), NativeMember(), false);
            QCOMPARE(result.outcome, ScanResult::Accepted);
            QCOMPARE(cart.refreshOrderTree(result.line, false), i);
        }
        QCOMPARE(cart.count(), 2);
        for (int row = 0; row < 2; ++row) {
            // Each row keeps amount 12.34 and unit price 0.02. The lowest price of 0.9 × 24.68 =
            // 22.212 a unit is not applied.
            QCOMPARE(cart.line(row).getAmount(), 12.34);
            QCOMPARE(cart.line(row).getUnitPrice(), 0.02);
            QVERIFY(!cart.lowestPriceApplied(row));
        }
        // 2 × 12.34 = 24.68, that is 2468 fen.
        QCOMPARE(cart.totals().amount.fen(), qint64(2468));

        // A weighed label without amount is priced from the goods: it merges like any line.
        POS_SETTINGS_OBJECT = scaleSettings("WEIGHT", "");
        const ScanResult weighed
            = scanner.scanItem(QStringLiteral("200012300500000003"), NativeMember(), false);
        QCOMPARE(weighed.outcome, ScanResult::Accepted);
        QCOMPARE(weighed.line.getQuantity(), 500.0);
        // The amount comes from the goods price, not from the label, so this line is not kept
        // apart as a label line.
        QVERIFY(!CartModel::isLabelAmountLine(weighed.line));
    }

    void search_data()
    {
        // Each row gives the search text, the limit and the names expected in stored order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("names");

        // 6901 is a prefix of 690100 and 690101 only.
        QTest::newRow("number") << "6901" << 10 << QStringList { "可口可乐", "百事可乐" };
        QTest::newRow("number ignoring case") << "xy" << 10 << QStringList { "雪碧" };
        // KEle matches both kekoukele and baishikele, ignoring case.
        QTest::newRow("full pinyin") << "KEle" << 10 << QStringList { "可口可乐", "百事可乐" };
        // kkk is found in the initials KKKL only.
        QTest::newRow("initials") << "kkk" << 10 << QStringList { "可口可乐" };
        // Surrounding spaces are trimmed before matching.
        QTest::newRow("trimmed") << "  bskl " << 10 << QStringList { "百事可乐" };
        QTest::newRow("limit keeps stored order") << "6901" << 1 << QStringList { "可口可乐" };
        QTest::newRow("limit 0") << "6901" << 0 << QStringList();
        QTest::newRow("no match") << "zzz" << 10 << QStringList();
        QTest::newRow("percent is a percent sign") << "%" << 10 << QStringList { "百分百果汁" };
        QTest::newRow("underscore is an underscore") << "_" << 10 << QStringList { "下划线" };
        QTest::newRow("quote is a quote") << "'" << 10 << QStringList { "引号糖" };
        QTest::newRow("backslash is a backslash") << "\\" << 10 << QStringList { "斜杠" };
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, names);

        TempAppDir dir;
        SeededCatalogue c;
        // 690100 and 690101 share 6901. The last four goods each carry one special character in
        // their number.
        const QJsonObject goods[] = {
            { { "ID", "1" }, { "NAME", "可口可乐" }, { "NUMBER", "690100" },
                { "PINYIN", "kekoukele" }, { "PY", "KKKL" } },
            { { "ID", "2" }, { "NAME", "百事可乐" }, { "NUMBER", "690101" },
                { "PINYIN", "baishikele" }, { "PY", "BSKL" } },
            { { "ID", "3" }, { "NAME", "雪碧" }, { "NUMBER", "XY77" }, { "PINYIN", "xuebi" },
                { "PY", "XB" } },
            { { "ID", "4" }, { "NAME", "百分百果汁" }, { "NUMBER", "100%" },
                { "PINYIN", "baifenbaiguozhi" }, { "PY", "BFBGZ" } },
            { { "ID", "5" }, { "NAME", "下划线" }, { "NUMBER", "A_B" }, { "PINYIN", "xiahuaxian" },
                { "PY", "XHX" } },
            { { "ID", "6" }, { "NAME", "引号糖" }, { "NUMBER", "O'K" }, { "PINYIN", "yinhaotang" },
                { "PY", "YHT" } },
            { { "ID", "7" }, { "NAME", "斜杠" }, { "NUMBER", "A\\B" }, { "PINYIN", "xiegang" },
                { "PY", "XG" } },
        };
        for (const QJsonObject &item : goods)
            QVERIFY2(c.addItem(item, 1), qPrintable(c.error()));

        // Until a worker has read the goods' search texts the GUI thread asks the database
        // (LIKE); then it looks through the texts in memory. Both find the same rows, and so
        // does another thread, which always asks the database.
        CartModel cart;
        // Waits out any reading of the search texts already started. It then asserts that none is
        // ready, so the first search asks the database.
        waitForGoodsSearch();
        QVERIFY(!isGoodsSearchReady());
        const QJsonArray rows = ItemScanner(cart).searchItems(text, limit);
        // Starts a worker reading the texts. The search after the wait must return exactly the
        // rows the database gave.
        prepareGoodsSearch();
        waitForGoodsSearch();
        QVERIFY(isGoodsSearchReady());
        QCOMPARE(ItemScanner(cart).searchItems(text, limit), rows);
        QStringList found;
        for (const QJsonValue &row : rows)
            found << row.toObject().value("NAME").toString();
        QCOMPARE(found, names);
        // Rows carry the goods id and every column, as a scan's rows do.
        for (const QJsonValue &row : rows) {
            QVERIFY(row.toObject().contains("ITEM_ID"));
            QVERIFY(row.toObject().contains("PY"));
        }
        QJsonArray byLike;
        // Called directly on a thread of its own, with the text trimmed as searchItems found it
        // for "  bskl ".
        std::thread other([&] { byLike = searchItemsByText(text.trimmed(), limit); });
        other.join();
        QCOMPARE(byLike, rows);
    }

    // On a till just started the search texts are not read yet: the search then asks the
    // database on a worker thread, never on the GUI thread's connection, and the rows come to the
    // GUI thread through its event loop. They are the rows the texts in memory find afterwards.
    void searchBeforeTheTextsAreReadRunsOnAWorker()
    {
        TempAppDir dir;
        SeededCatalogue c;
        QVERIFY(c.addItem({ { "ID", "1" }, { "NAME", "可口可乐" }, { "NUMBER", "690100" },
                              { "PINYIN", "kekoukele" }, { "PY", "KKKL" } },
            1));
        QVERIFY(c.addItem({ { "ID", "2" }, { "NAME", "雪碧" }, { "NUMBER", "690102" },
                              { "PINYIN", "xuebi" }, { "PY", "XB" } },
            1));
        QVERIFY(c.addItem({ { "ID", "3" }, { "NAME", "百事可乐" }, { "NUMBER", "690101" },
                              { "PINYIN", "baishikele" }, { "PY", "BSKL" } },
            1));
        CartModel cart;
        const ItemScanner scanner(cart);
        waitForGoodsSearch();
        QVERIFY(!isGoodsSearchReady());
        // The handle the GUI thread uses for goods lookups. Tracing records every statement run on
        // it, to show the search never runs there.
        sqlite3 *gui = goodsLookupConnection();
        QVERIFY(gui);
        QStringList onGui;
        sqlite3_trace_v2(gui, SQLITE_TRACE_STMT, keepStatement, &onGui);

        QObject window;
        QJsonArray rows;
        QThread *deliveredOn = nullptr;
        const auto take = [&](const QJsonArray &found) {
            rows = found;
            deliveredOn = QThread::currentThread();
        };
        {
            // While no worker is free the GUI thread goes on: nothing is found meanwhile.
            const PoolBlocker blocked;
            // window is the context object for take, which later receives the rows.
            scanner.searchItems(QStringLiteral("kl"), 10, &window, take);
            // Events are processed once while the blocker holds every worker, and no rows have
            // come.
            QCoreApplication::processEvents();
            QVERIFY(!deliveredOn);
        }
        // The blocker is gone, so a worker runs the query. QTRY_VERIFY spins the event loop until
        // take is called.
        QTRY_VERIFY(deliveredOn);
        // The rows are delivered on the GUI thread, not on the worker.
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(namesOf(rows), QStringList({ "可口可乐", "百事可乐" }));
        // No statement containing LIKE ran on the GUI connection.
        for (const QString &sql : qAsConst(onGui))
            QVERIFY2(!sql.contains("LIKE"), qPrintable(sql));

        // The texts were read meanwhile: the next search is answered before the call returns.
        waitForGoodsSearch();
        QVERIFY(isGoodsSearchReady());
        deliveredOn = nullptr;
        const QJsonArray before = rows;
        scanner.searchItems(QStringLiteral("kl"), 10, &window, take);
        // With the texts ready, take runs before searchItems returns, without the event loop.
        QVERIFY(deliveredOn);
        QCOMPARE(rows, before);
        // Tracing is turned off so the callback no longer writes into onGui.
        sqlite3_trace_v2(gui, 0, nullptr, nullptr);

        // New goods make the texts out of date again; a window that went before its rows came
        // gets none.
        QString error;
        // Storing goods through GoodsSync marks the texts out of date, as the next check shows.
        QVERIFY2(GoodsSync::storeGoodsPage(
                     QJsonArray { QJsonObject { { "id", "4" }, { "name", "可乐糖" },
                         { "number", "690104" }, { "pinyin", "keletang" }, { "py", "KLT" } } },
                     QJsonObject(), GoodsSync::Progress(), &error),
            qPrintable(error));
        QVERIFY(!isGoodsSearchReady());
        deliveredOn = nullptr;
        {
            QObject gone;
            const PoolBlocker blocked;
            // gone is destroyed at the end of the block, before processEvents could deliver
            // anything, so its rows are dropped.
            scanner.searchItems(QStringLiteral("kl"), 10, &gone, take);
        }
        waitForGoodsSearch();
        QCoreApplication::processEvents();
        QVERIFY(!deliveredOn);
        // klt matches only the initials KLT of the new goods.
        scanner.searchItems(QStringLiteral("klt"), 10, &window, take);
        QTRY_VERIFY(deliveredOn);
        QCOMPARE(namesOf(rows), QStringList({ "可乐糖" }));
    }

    // Goods stored by the goods synchronisation are found at once: the texts in memory are out of
    // date, and the database answers until they are read again.
    void searchSeesNewGoods()
    {
        TempAppDir dir;
        SeededCatalogue c;
        QVERIFY(c.addItem({ { "ID", "1" }, { "NAME", "可口可乐" }, { "NUMBER", "690100" },
                              { "PINYIN", "kekoukele" }, { "PY", "KKKL" } },
            1));
        CartModel cart;
        const ItemScanner scanner(cart);
        prepareGoodsSearch();
        waitForGoodsSearch();
        QVERIFY(isGoodsSearchReady());
        // kl matches KKKL. xb matches nothing yet.
        QCOMPARE(scanner.searchItems(QStringLiteral("kl"), 10).size(), 1);
        QVERIFY(scanner.searchItems(QStringLiteral("xb"), 10).isEmpty());
        QString error;
        QVERIFY2(GoodsSync::storeGoodsPage(
                     QJsonArray { QJsonObject { { "id", "2" }, { "name", "雪碧" },
                         { "number", "690102" }, { "pinyin", "xuebi" }, { "py", "XB" } } },
                     QJsonObject(), GoodsSync::Progress(), &error),
            qPrintable(error));
        QVERIFY(!isGoodsSearchReady());
        // The texts are out of date, so the database answers and already sees the goods just
        // stored.
        const QJsonArray rows = scanner.searchItems(QStringLiteral("xb"), 10);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("NAME"), QJsonValue("雪碧"));
        // The re-read texts include the new goods, so the memory search gives the same row.
        waitForGoodsSearch();
        QVERIFY(isGoodsSearchReady());
        QCOMPARE(scanner.searchItems(QStringLiteral("xb"), 10), rows);
        // 6901 now matches 690100 and 690102.
        QCOMPARE(scanner.searchItems(QStringLiteral("6901"), 10).size(), 2);
    }

    // Writes of other tables (a sale, an upload mark, a setting) leave the goods as they were: the
    // texts in memory stay in use, with no worker reading them again first. Goods written behind
    // the till's back are caught by the reading that such a write starts; meanwhile a row that is
    // gone or no longer matches is not given.
    void searchKeepsItsTextsAcrossOtherWrites()
    {
        TempAppDir dir;
        SeededCatalogue c;
        QVERIFY(c.addItem({ { "ID", "1" }, { "NAME", "可口可乐" }, { "NUMBER", "690100" },
                              { "PINYIN", "kekoukele" }, { "PY", "KKKL" } },
            1));
        QVERIFY(c.addItem({ { "ID", "2" }, { "NAME", "百事可乐" }, { "NUMBER", "690101" },
                              { "PINYIN", "baishikele" }, { "PY", "BSKL" } },
            1));
        CartModel cart;
        const ItemScanner scanner(cart);
        prepareGoodsSearch();
        waitForGoodsSearch();
        QVERIFY(isGoodsSearchReady());

        // A separate connection, so its writes go around the till's goods writers.
        SqlConnection other;
        QVERIFY(openPosDb(other));
        {
            // The blocker keeps workers busy, so any re-reading of the texts waits until the block
            // ends.
            const PoolBlocker blocked;
            // An order and a setting written here leave the texts ready, and the memory search
            // still finds both goods.
            QVERIFY(c.addOrder(1, false));
            QVERIFY(other.exec(QStringLiteral("INSERT INTO POS_SETTING ([KEY], VALUE) VALUES "
                                              "('other', 'x')")));
            QVERIFY(isGoodsSearchReady());
            QCOMPARE(scanner.searchItems(QStringLiteral("kl"), 10).size(), 2);

            // Not by the till's goods writers: the texts still name the old rows.
            QVERIFY(other.exec(QStringLiteral("UPDATE POS_ITEM SET PY = 'BS' WHERE ID = 2")));
            QVERIFY(other.exec(QStringLiteral("DELETE FROM POS_ITEM WHERE ID = 1")));
            QVERIFY(other.exec(QStringLiteral("INSERT INTO POS_ITEM (ID, NAME, NUMBER, PY) "
                                              "VALUES (3, '雪碧', '690102', 'XBKL')")));
            QVERIFY(isGoodsSearchReady());
            // The texts are still ready, yet nothing is returned. Goods 1 is gone, goods 2 no
            // longer matches, and goods 3 is not in the texts yet.
            QVERIFY(scanner.searchItems(QStringLiteral("kl"), 10).isEmpty());
        }
        // Once the reading finishes, only goods 3 matches kl.
        waitForGoodsSearch();
        const QJsonArray rows = scanner.searchItems(QStringLiteral("kl"), 10);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("NAME"), QJsonValue("雪碧"));
    }
};

POS_TEST_GUILESS_MAIN(TestItemScanner)

#include "tst_itemscanner.moc"
