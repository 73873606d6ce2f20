// The cart priced for a member and back for everybody: which lines a member level re-prices (member
// price or discount rate, only lines still at their list price, never point lines under a rate),
// and the log-out's return to the goods' retail price with member-only goods removed.
#include "orders/CartModel.h"
#include "support/guilesssetup.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A line of goods sold for money at its list price; memberPrices fill "memberPrice1".."5".
OrderLineCreateRequest goods(const QString &itemId, double listPrice, double quantity = 1,
    const QVector<double> &memberPrices = {})
{
    // The unit price starts equal to the list price with rate 1.0, so the line counts as still at
    // its list price and is open to member re-pricing; the amount is quantity times that price.
    OrderLineCreateRequest line;
    line.setItemId(itemId);
    line.setItemName(QStringLiteral("商品") + itemId);
    line.setListPrice(listPrice);
    line.setUnitPrice(listPrice);
    line.setQuantity(quantity);
    line.setAmount(quantity * listPrice);
    line.setDiscountRate(1.0);
    // The level's memberPrice value N selects key N of this table; with { 8.0, 7.0 } a line gets
    // memberPrice1 = 8 and memberPrice2 = 7.
    static const char *const keys[]
        = { "memberPrice1", "memberPrice2", "memberPrice3", "memberPrice4", "memberPrice5" };
    // Only the first five prices are stored; any further value is dropped because no key exists
    // for it.
    for (int i = 0; i < memberPrices.size() && i < 5; ++i)
        line.params.insert(QLatin1String(keys[i]), memberPrices.at(i));
    // The goods record carries the retail price that priceForEverybody restores as the list price,
    // and enableAmountBuy true keeps the line in the cart for everybody.
    ItemForRetail item;
    item.setId(itemId);
    item.setRetailPrice(listPrice);
    item.setEnableAmountBuy(true);
    line.setItemForRetail(item);
    return line;
}

// Moves the unit price away from the list price while keeping amount = quantity x price, so the
// line counts as already edited: re-pricing for a member leaves it, e.g. B stays at 4.00.
OrderLineCreateRequest priced(OrderLineCreateRequest line, double unitPrice)
{
    line.setUnitPrice(unitPrice);
    line.setAmount(line.getQuantity() * unitPrice);
    return line;
}

// Points are set next to the money price; a discount-rate level skips such lines, while a member
// price still applies (C goes from 6.00 to 5.00 under member price 2).
OrderLineCreateRequest forPoints(OrderLineCreateRequest line, double unitPoint)
{
    line.setUnitPoint(unitPoint);
    line.setPoint(line.getQuantity() * unitPoint);
    return line;
}

// enableAmountBuy false marks goods only a member may buy; priceForEverybody removes these lines
// and hasMemberOnlyLines reports them.
OrderLineCreateRequest memberOnly(OrderLineCreateRequest line)
{
    ItemForRetail item = line.getItemForRetail();
    item.setEnableAmountBuy(false);
    line.setItemForRetail(item);
    return line;
}

// An empty level object leaves the member without any level, which the "member without level" row
// relies on; the id defaults to a non-empty value.
NativeMember memberOf(const QJsonObject &level, const QString &id = QStringLiteral("5001"))
{
    NativeMember member(QJsonObject { { "id", id }, { "name", "王小明" } });
    if (!level.isEmpty())
        member.setLevel(MemberLevel(level));
    return member;
}

// Passing QJsonValue::Undefined omits the memberPrice key entirely, unlike "0", which is present
// but selects no price.
QJsonObject memberPriceLevel(const QJsonValue &memberPrice)
{
    QJsonObject level { { "id", "7" }, { "pricingMethod", "MEMBER_PRICE" } };
    if (!memberPrice.isUndefined())
        level.insert(QStringLiteral("memberPrice"), memberPrice);
    return level;
}

// The percent is stored as given, e.g. 95; the cart turns it into the line rate 0.95.
QJsonObject discountLevel(double percent)
{
    return QJsonObject { { "id", "8" }, { "pricingMethod", "DISCOUNT_RATE" },
        { "discountRate", percent } };
}

// Forcing a new row for each line keeps equal lines apart, so every test line keeps its own row
// index.
void fill(CartModel &cart, const QVector<OrderLineCreateRequest> &lines)
{
    for (const OrderLineCreateRequest &line : lines)
        cart.refreshOrderTree(line, true);
}

// Unit prices are compared as whole fen strings, so a double such as 2.85 compares exactly as 285.
QStringList unitPrices(const CartModel &cart)
{
    QStringList prices;
    for (const OrderLineCreateRequest &line : cart.lines())
        prices << QString::number(Money::fromYuan(line.getUnitPrice()).fen());
    return prices;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a NativeMember in a data column.
Q_DECLARE_METATYPE(NativeMember)

class TestCartMemberPrices : public QObject
{
    Q_OBJECT

private slots:
    // The cart: A 10.00 (member prices 8.00 / 7.00), B 5.00 already edited to 4.00 (member price
    // 3.00), C 6.00 bought with 2 points a piece (member price 5.00), D 3.00 x 2 without member
    // prices. Prices in fen after re-pricing for the member.
    void priceForMember_data()
    {
        QTest::addColumn<NativeMember>("member");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<int>("changed");

        // The starting prices in fen; rows expecting no change reuse this list with a changed
        // count of 0.
        const QStringList untouched = { "1000", "400", "600", "300" };
        // memberPrice "2" picks memberPrice2: A 10.00 -> 7.00 and C 6.00 -> 5.00; B was edited and
        // D has no member prices, so 2 lines change.
        QTest::newRow("member price 2")
            << memberOf(memberPriceLevel("2")) << QStringList { "700", "400", "500", "300" } << 2;
        QTest::newRow("member price \"0\"") << memberOf(memberPriceLevel("0")) << untouched << 0;
        QTest::newRow("member price absent")
            << memberOf(memberPriceLevel(QJsonValue::Undefined)) << untouched << 0;
        // Only five member-price keys exist, so level 6 finds a price on no line.
        QTest::newRow("member price 6 selects none")
            << memberOf(memberPriceLevel("6")) << untouched << 0;
        // Rate 0.95 on list-priced money lines: A 10.00 -> 9.50 and D 3.00 -> 2.85; B was edited
        // and C is paid with points, so 2 lines change.
        QTest::newRow("discount rate 95, point line kept")
            << memberOf(discountLevel(95)) << QStringList { "950", "400", "600", "285" } << 2;
        QTest::newRow("discount rate without rate key")
            << memberOf(QJsonObject { { "id", "8" }, { "pricingMethod", "DISCOUNT_RATE" } })
            << untouched << 0;
        QTest::newRow("member without level") << memberOf(QJsonObject()) << untouched << 0;
        // A level given to a member without an id re-prices nothing, even with a valid discount
        // rate.
        QTest::newRow("level without member id")
            << NativeMember(QJsonObject { { "level", discountLevel(95) } }) << untouched << 0;
    }
    void priceForMember()
    {
        QFETCH(NativeMember, member);
        QFETCH(QStringList, prices);
        QFETCH(int, changed);

        CartModel cart;
        fill(cart,
            { goods("1", 10.0, 1, { 8.0, 7.0 }), priced(goods("2", 5.0, 1, { 3.0 }), 4.0),
                forPoints(goods("3", 6.0, 1, { 5.0, 5.0 }), 2), goods("4", 3.0, 2) });
        // The spy starts after filling the cart, so it counts only the re-pricing's signals, one
        // per changed line.
        QSignalSpy rowChanges(&cart, &CartModel::rowChanged);

        QCOMPARE(cart.priceForMember(member), changed);
        QCOMPARE(unitPrices(cart), prices);
        QCOMPARE(rowChanges.count(), changed);
        // Every line, changed or not, keeps its amount equal to quantity x unit price once both
        // are taken to fen.
        for (const OrderLineCreateRequest &line : cart.lines())
            QCOMPARE(Money::fromYuan(line.getAmount()),
                Money::fromYuan(line.getQuantity() * line.getUnitPrice()));
    }

    void discountRateMarksTheLine()
    {
        CartModel cart;
        fill(cart, { goods("1", 10.0) });
        cart.priceForMember(memberOf(discountLevel(95)));
        const OrderLineCreateRequest line = cart.line(0);
        // 10.00 x 0.95 = 9.50; the line also records the rate and the discount flag, while the
        // list total keeps 10.00.
        QCOMPARE(line.getUnitPrice(), 9.5);
        QCOMPARE(line.getDiscountRate(), 0.95);
        QVERIFY(line.getEnableDiscount());
        QCOMPARE(cart.totals().amount, Money::fromFen(950));
        QCOMPARE(cart.totals().listAmount, Money::fromFen(1000));
    }

    // Re-pricing a cart already priced for the member changes nothing more.
    void priceForMemberTwice()
    {
        CartModel cart;
        fill(cart, { goods("1", 10.0, 1, { 8.0 }) });
        const NativeMember member = memberOf(memberPriceLevel("1"));
        // The first pass moves the line to 8.00; the second finds it no longer at its 10.00 list
        // price and changes nothing.
        QCOMPARE(cart.priceForMember(member), 1);
        QCOMPARE(cart.priceForMember(member), 0);
        QCOMPARE(unitPrices(cart), QStringList { "800" });
    }

    // Two member-only lines among others, after a discount-rate member priced the cart and a
    // line was bought with points.
    void priceForEverybody()
    {
        CartModel cart;
        fill(cart,
            { goods("1", 10.0), memberOnly(goods("2", 4.0)), forPoints(goods("3", 6.0), 2),
                memberOnly(goods("4", 1.0)), goods("5", 2.0, 3) });
        cart.priceForMember(memberOf(discountLevel(80)));
        QVERIFY(cart.hasMemberOnlyLines());
        QSignalSpy removals(&cart, &CartModel::rowRemoved);

        // The return value is the number of member-only lines removed, here items 2 and 4, each
        // with its own rowRemoved signal.
        QCOMPARE(cart.priceForEverybody(), 2);

        QCOMPARE(removals.count(), 2);
        QCOMPARE(cart.count(), 3);
        QVERIFY(!cart.hasMemberOnlyLines());
        QCOMPARE(unitPrices(cart), (QStringList { "1000", "600", "200" }));
        for (const OrderLineCreateRequest &line : cart.lines()) {
            QCOMPARE(line.getListPrice(), line.getItemForRetail().getRetailPrice());
            QCOMPARE(line.getDiscountRate(), 1.0);
            QVERIFY(!line.getEnableDiscount());
            QCOMPARE(line.getPoint(), 0.0);
            QCOMPARE(line.getUnitPoint(), 0.0);
        }
        QCOMPARE(cart.totals().amount, Money::fromFen(1000 + 600 + 600));
    }

    // A goods record that does not say "enableAmountBuy" is not taken for member-only goods.
    void linesWithoutTheSwitchStay()
    {
        CartModel cart;
        OrderLineCreateRequest line = goods("1", 3.0);
        // The record built from JSON has a retail price but no enableAmountBuy key, which must not
        // count as member-only.
        line.setItemForRetail(ItemForRetail(QJsonObject { { "retailPrice", 3.0 } }));
        fill(cart, { line });
        QVERIFY(!cart.hasMemberOnlyLines());
        QCOMPARE(cart.priceForEverybody(), 0);
        QCOMPARE(cart.count(), 1);
    }
};

POS_TEST_GUILESS_MAIN(TestCartMemberPrices)

#include "tst_cartmemberprices.moc"
