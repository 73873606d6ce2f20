// The whole-order coupon on the cart: the refusal of a discounted cart, the rate worked out from
// the coupon, the prices it spreads over the lines, the amount it took, and the refusals of amount
// coupons the cart cannot carry.
#include "orders/OrderCoupon.h"
#include "support/guilesssetup.h"

#include <QtTest>

namespace {

// "<listPrice>x<quantity>" with an optional "/<bottomDiscount>".
OrderLineCreateRequest goods(const QString &spec, int n)
{
    const QString main = spec.section(QLatin1Char('/'), 0, 0);
    const double price = main.section(QLatin1Char('x'), 0, 0).toDouble();
    const double quantity = main.section(QLatin1Char('x'), 1, 1).toDouble();
    OrderLineCreateRequest line;
    line.setItemId(QString::number(1000 + n));
    line.setItemName(QStringLiteral("商品%1").arg(n));
    line.setListPrice(price);
    // The unit price starts equal to the list price, so a freshly filled cart holds no discounted
    // line and the refusal check in spread() expects an empty message.
    line.setUnitPrice(price);
    line.setQuantity(quantity);
    // The amount is price times quantity, so "10x3" gives a line of 30.00, the total the coupon
    // rows below work from.
    line.setAmount(price * quantity);
    // Only a spec with a slash sets a bottom discount: "10x2/0.8" gives price 10, quantity 2 and
    // bottom discount 0.8, so this line cannot go below 8.00 a unit.
    if (spec.contains(QLatin1Char('/')))
        line.setBottomDiscount(spec.section(QLatin1Char('/'), 1, 1).toDouble());
    return line;
}

void fill(CartModel &cart, const QStringList &lines)
{
    // The index k is both the item id offset and the name suffix, so the second spec becomes item
    // 1001 named 商品1, the name the discounted-line refusal message quotes.
    for (int k = 0; k < lines.size(); ++k)
        cart.refreshOrderTree(goods(lines.at(k), k), true);
}

// The same profit type goes into the head's promotion type and the coupon definition. spread()
// checks that apply() copies the order number and the promotion object id "31" into the head it
// fills.
OrderHeadCreateRequest chosenHead(const QString &profitType, double quantity)
{
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2026121300007"));
    head.setPromotionObjectId(QStringLiteral("31"));
    head.setPromotionType(profitType);
    head.setCouponDefinition(CouponDefinition(
        QJsonObject { { "id", "31" }, { "name", "店庆券" }, { "belongType", "PUBLIC" },
            { "profitType", profitType }, { "profitQuantity", quantity } }));
    return head;
}

} // namespace

class TestOrderCoupon : public QObject
{
    Q_OBJECT

private slots:
    void spread_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("profitType");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QStringList>("prices"); // unit price, amount per line
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("amountOff");

        QTest::newRow("percent 85 on 10.00 x 3")
            << QStringList { "10x3" } << "DISCOUNT_PERCENT" << 85.0 << QStringList { "8.50 25.50" }
            << 0.85 << "4.50";
        QTest::newRow("amount 10 on 20.00 + 30.00")
            << QStringList { "20x1", "30x1" } << "DISCOUNT_AMOUNT" << 10.0
            << QStringList { "16.00 16.00", "24.00 24.00" } << 0.8 << "10.00";
        QTest::newRow("amount 10 on 40.00")
            << QStringList { "10x2", "20x1" } << "DISCOUNT_AMOUNT" << 10.0
            << QStringList { "7.50 15.00", "15.00 15.00" } << 0.75 << "10.00";
        // 3.33 x 0.9 = 2.997 is shown as 3.00, so the amount off is the 0.33 the line lost, not an
        // unrounded product.
        QTest::newRow("percent 90 on 3.33") << QStringList { "3.33x1" } << "DISCOUNT_PERCENT"
                                            << 90.0 << QStringList { "3.00 3.00" } << 0.9 << "0.33";
        // The lowest discount price holds: the amount off is what the lines lost as stored.
        QTest::newRow("percent 50 above the lowest price")
            << QStringList { "10x2/0.8", "10x1" } << "DISCOUNT_PERCENT" << 50.0
            << QStringList { "8.00 16.00", "5.00 5.00" } << 0.5 << "9.00";
        // An amount equal to the total gives rate 0 and zero prices. A profit type other than
        // percent or amount keeps rate 1 and full prices, yet still counts as Applied.
        QTest::newRow("amount 40 on 40.00: free order")
            << QStringList { "40x1" } << "DISCOUNT_AMOUNT" << 40.0 << QStringList { "0.00 0.00" }
            << 0.0 << "40.00";
        QTest::newRow("other kind pays in full") << QStringList { "12x1" } << "FREE" << 1.0
                                                 << QStringList { "12.00 12.00" } << 1.0 << "0.00";
    }
    void spread()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, profitType);
        QFETCH(double, quantity);
        QFETCH(QStringList, prices);
        QFETCH(double, rate);
        QFETCH(QString, amountOff);

        CartModel cart;
        fill(cart, lines);
        QCOMPARE(OrderCoupon::discountedLineRefusal(cart), QString());
        // The head starts empty and apply() writes the coupon figures and the chosen head's
        // identity into it.
        OrderHeadCreateRequest head;
        const OrderHeadCreateRequest chosen = chosenHead(profitType, quantity);
        const OrderCoupon::Result result = OrderCoupon::apply(cart, head, chosen);
        QCOMPARE(int(result.outcome), int(OrderCoupon::Outcome::Applied));
        QVERIFY(!result.refused());

        QStringList shown;
        for (const OrderLineCreateRequest &line : cart.lines()) {
            // Each line is shown as unit price and amount in two-decimal fen text, in the "unit
            // amount" form of the expected list.
            shown << line.unitPriceToFen().text() + QLatin1Char(' ') + line.amountToFen().text();
            QCOMPARE(line.getDiscountRate(), rate);
            QCOMPARE(line.getEnableDiscount(), true);
        }
        QCOMPARE(shown, prices);
        QCOMPARE(head.getPromotionObjectAmount().text(), amountOff);
        QCOMPARE(head.getPromotionObjectId(), QStringLiteral("31"));
        QCOMPARE(head.getOrderNumber(), chosen.getOrderNumber());
        // The cart now carries the coupon's prices: a second coupon is refused.
        if (rate != 1.0)
            QVERIFY(!OrderCoupon::discountedLineRefusal(cart).isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        // 2 x 10.00 + 19.99 = 39.99, so a coupon of 40.00 is one fen over the total. A cart of 0 x
        // 2 and an empty cart both have a total of zero, which gives the zero-total outcome rather
        // than amount-above-total.
        QTest::newRow("amount 50 on 40.00")
            << QStringList { "40x1" } << 50.0 << int(OrderCoupon::Outcome::AmountAboveTotal)
            << OrderCoupon::amountAboveTotalMessage();
        QTest::newRow("one fen above") << QStringList { "10x2", "19.99x1" } << 40.0
                                       << int(OrderCoupon::Outcome::AmountAboveTotal)
                                       << OrderCoupon::amountAboveTotalMessage();
        QTest::newRow("zero total")
            << QStringList { "0x2" } << 5.0 << int(OrderCoupon::Outcome::ZeroTotal)
            << OrderCoupon::zeroTotalMessage();
        QTest::newRow("empty cart") << QStringList() << 5.0 << int(OrderCoupon::Outcome::ZeroTotal)
                                    << OrderCoupon::zeroTotalMessage();
    }
    void refused()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, amount);
        QFETCH(int, outcome);
        QFETCH(QString, message);

        CartModel cart;
        fill(cart, lines);
        // Lines and head are copied before apply() so their JSON can be compared afterwards.
        const QVector<OrderLineCreateRequest> before = cart.lines();
        OrderHeadCreateRequest head;
        // The head gets an order number other than the chosen head's, so an unchanged head JSON
        // also shows apply() did not copy the chosen head on refusal.
        head.setOrderNumber(QStringLiteral("kept"));
        const OrderHeadCreateRequest headBefore = head;
        const OrderCoupon::Result result
            = OrderCoupon::apply(cart, head, chosenHead(QStringLiteral("DISCOUNT_AMOUNT"), amount));
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        QVERIFY(result.refused());
        // Nothing changed: the lines keep their prices and the head takes no coupon (which would
        // lock the cart and report the coupon used).
        QCOMPARE(cart.lines().size(), before.size());
        for (int k = 0; k < before.size(); ++k)
            QCOMPARE(cart.line(k).toJsonObject(), before.at(k).toJsonObject());
        QCOMPARE(head.toJsonObject(), headBefore.toJsonObject());
    }

    void discountedLineRefusesTheCoupon()
    {
        CartModel cart;
        fill(cart, { "10x1", "8x1" });
        OrderLineCreateRequest cheaper = cart.line(1);
        // The cheaper unit price (7.50 under a list price of 8.00) is enough to count as already
        // discounted. The message names the item 商品1.
        cheaper.setUnitPrice(7.5);
        cart.refreshOrderLine(1, cheaper);
        QCOMPARE(OrderCoupon::discountedLineRefusal(cart),
            QStringLiteral("物料 商品1 已优惠,无法使用优惠券"));
    }

    void noCouponLeavesTheLines()
    {
        CartModel cart;
        fill(cart, { "10x2" });
        // The head already carries a percent coupon and 4.00 off. The chosen head has no coupon
        // definition, so apply() replaces the whole head with it (JSON equal). The line keeps
        // 10.00 (1000 fen) with discount not enabled.
        OrderHeadCreateRequest head = chosenHead(QStringLiteral("DISCOUNT_PERCENT"), 80);
        head.setPromotionObjectAmount(Money::fromFen(400));
        OrderHeadCreateRequest chosen;
        chosen.setOrderNumber(QStringLiteral("2026121300008"));
        const OrderCoupon::Result result = OrderCoupon::apply(cart, head, chosen);
        QCOMPARE(int(result.outcome), int(OrderCoupon::Outcome::NoCoupon));
        QVERIFY(!result.refused());
        QCOMPARE(head.toJsonObject(), chosen.toJsonObject());
        QCOMPARE(cart.line(0).unitPriceToFen(), Money::fromFen(1000));
        QCOMPARE(cart.line(0).getEnableDiscount(), false);
    }
};

POS_TEST_GUILESS_MAIN(TestOrderCoupon)

#include "tst_ordercoupon.moc"
