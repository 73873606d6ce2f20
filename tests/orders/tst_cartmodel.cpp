// The cart model without its view: the merge rule with split groups, the lowest discount price,
// the line keys' arithmetic, the row texts, the totals in fen, the split groups with their
// subtotals, and the signals the view follows.
#include "core/helpers.h"
#include "orders/CartModel.h"
#include "orders/ordercontent.h"
#include "support/guilesssetup.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// List price and unit price start equal, so the line is not repriced; points are set only for a
// non-zero unitPoint, leaving both point fields unset otherwise.
OrderLineCreateRequest goods(
    const QString &itemId, double unitPrice, double quantity = 1, double unitPoint = 0)
{
    OrderLineCreateRequest line;
    line.setItemId(itemId);
    line.setItemName(QStringLiteral("商品") + itemId);
    line.setListPrice(unitPrice);
    line.setUnitPrice(unitPrice);
    line.setQuantity(quantity);
    line.setAmount(quantity * unitPrice);
    if (unitPoint != 0) {
        line.setUnitPoint(unitPoint);
        line.setPoint(quantity * unitPoint);
    }
    return line;
}

// Writes a raw params entry, which also lets a test store a null or a key without its own setter,
// such as "bottomDiscount".
OrderLineCreateRequest withKey(OrderLineCreateRequest line, const QString &key, QJsonValue value)
{
    line.params.insert(key, value);
    return line;
}

CartSelection selected(CartSelection::Kind kind, int row)
{
    CartSelection selection;
    selection.kind = kind;
    selection.row = row;
    return selection;
}

// The split group a row belongs to; an empty id means the row is outside any group.
QString groupOf(const CartModel &cart, int row)
{
    return cart.line(row).getSeparateOrderLineId();
}

QStringList itemIds(const CartModel &cart)
{
    QStringList ids;
    for (const OrderLineCreateRequest &line : cart.lines())
        ids << line.getItemId();
    return ids;
}

} // namespace

// Registers the types used in data columns so QTest::addColumn and QFETCH accept them.
Q_DECLARE_METATYPE(OrderLineCreateRequest)
Q_DECLARE_METATYPE(QVector<OrderLineCreateRequest>)
Q_DECLARE_METATYPE(CartSelection::Kind)

class TestCartModel : public QObject
{
    Q_OBJECT

private slots:
    // One row in the cart (quantity 2 of item 1 at 2.50, 3 points each); a second line comes.
    void mergeRule_data()
    {
        QTest::addColumn<OrderLineCreateRequest>("existing");
        QTest::addColumn<OrderLineCreateRequest>("added");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<bool>("merges");

        // row holds 2 x 2.50 with 3 points each; same differs only in quantity, so by default it
        // merges into row.
        const OrderLineCreateRequest row = goods("1", 2.5, 2, 3);
        const OrderLineCreateRequest same = goods("1", 2.5, 1, 3);
        QTest::newRow("same goods, price and points") << row << same << false << true;
        QTest::newRow("new row forced") << row << same << true << false;
        QTest::newRow("other goods") << row << goods("2", 2.5, 1, 3) << false << false;
        QTest::newRow("other price") << row << goods("1", 2.4, 1, 3) << false << false;
        // Prices are compared in fen: 9.999 rounds to 1000 fen like 10.00, while 9.99 is 999 fen.
        QTest::newRow("9.999 is 10.00 in fen")
            << goods("1", 10.0) << goods("1", 9.999) << false << true;
        QTest::newRow("9.99 is not 10.00")
            << goods("1", 10.0) << goods("1", 9.99) << false << false;
        // Unit points are compared rounded to whole points: 3.4 rounds to 3 and matches, 3.6
        // rounds to 4 and does not.
        QTest::newRow("points 3.4 round to 3") << row << goods("1", 2.5, 1, 3.4) << false << true;
        QTest::newRow("points 3.6 round to 4") << row << goods("1", 2.5, 1, 3.6) << false << false;
        // A remark on the row in the cart blocks merging, but a null requirementIds value counts
        // as no remark.
        QTest::newRow("row with a remark")
            << withKey(row, "requirementIds", "7") << same << false << false;
        QTest::newRow("row with a null remark")
            << withKey(row, "requirementIds", QJsonValue::Null) << same << false << true;
        // A coupon id or a printed mark on the row also keeps the new line out; isPrinted false
        // does not.
        QTest::newRow("row with a coupon")
            << withKey(row, "promotionObjectId", "66") << same << false << false;
        QTest::newRow("printed row") << withKey(row, "isPrinted", true) << same << false << false;
        QTest::newRow("row not printed")
            << withKey(row, "isPrinted", false) << same << false << true;
        // The new line's own remark does not matter: only the row in the cart is protected.
        QTest::newRow("new line with a remark")
            << row << withKey(same, "requirementIds", "7") << false << true;
        // A scale-label amount on either side blocks the merge, since that amount is not quantity
        // x price.
        QTest::newRow("row from a scale label")
            << withKey(row, "amountFromLabel", true) << same << false << false;
        QTest::newRow("new line from a scale label")
            << row << withKey(same, "amountFromLabel", true) << false << false;
    }

    void mergeRule()
    {
        QFETCH(OrderLineCreateRequest, existing);
        QFETCH(OrderLineCreateRequest, added);
        QFETCH(bool, newRow);
        QFETCH(bool, merges);
        CartModel cart;
        // The first line always becomes row 0 of the empty cart.
        QCOMPARE(cart.refreshOrderTree(existing, false), 0);
        QSignalSpy inserted(&cart, &CartModel::rowInserted);
        QSignalSpy changed(&cart, &CartModel::rowChanged);

        // The return value is the row the line ended in: 1 for a new row, 0 when merged.
        const int row = cart.refreshOrderTree(added, newRow);
        if (!merges) {
            QCOMPARE(row, 1);
            QCOMPARE(cart.count(), 2);
            QCOMPARE(inserted.count(), 1);
            // A line that does not merge is stored as given, every field unchanged.
            QCOMPARE(cart.line(1).toJsonObject(), added.toJsonObject());
            return;
        }
        QCOMPARE(row, 0);
        QCOMPARE(cart.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 1);
        const OrderLineCreateRequest merged = cart.line(0);
        // The row keeps its own line (id and price) and adds the quantity.
        QCOMPARE(merged.getId(), existing.getId());
        QCOMPARE(merged.getUnitPrice(), existing.getUnitPrice());
        // Merging 1 into 2 gives quantity 3, amount 3 x 2.50 = 7.50 and points 3 x 3 = 9, all from
        // the existing row's prices.
        const double quantity = existing.getQuantity() + added.getQuantity();
        QCOMPARE(merged.getQuantity(), quantity);
        QCOMPARE(merged.getAmount(), quantity * existing.getUnitPrice());
        QCOMPARE(merged.getPoint(), quantity * existing.getUnitPoint());
    }

    void mergesIntoTheLastEqualRow()
    {
        CartModel cart;
        cart.refreshOrderTree(goods("1", 3.0), false);
        cart.refreshOrderTree(goods("2", 3.0), false);
        // Row 2 is a forced second row of item 1; a later equal line goes to the last equal row,
        // 2, leaving row 0 at quantity 1.
        cart.refreshOrderTree(goods("1", 3.0), true);
        QCOMPARE(cart.refreshOrderTree(goods("1", 3.0), false), 2);
        QCOMPARE(cart.line(0).getQuantity(), 1.0);
        QCOMPARE(cart.line(2).getQuantity(), 2.0);
    }

    void lineWithoutGoodsIsDropped_data()
    {
        // An empty id, "0" and a non-numeric id all count as no goods: the line is refused with -1
        // and no signal.
        QTest::addColumn<QString>("itemId");
        QTest::newRow("none") << QString();
        QTest::newRow("zero") << "0";
        QTest::newRow("not a number") << "abc";
    }

    void lineWithoutGoodsIsDropped()
    {
        QFETCH(QString, itemId);
        CartModel cart;
        OrderLineCreateRequest line = goods("1", 1.0);
        line.setItemId(itemId);
        QSignalSpy inserted(&cart, &CartModel::rowInserted);
        QCOMPARE(cart.refreshOrderTree(line, false), -1);
        QCOMPARE(cart.count(), 0);
        QCOMPARE(inserted.count(), 0);
    }

    // Rows: 0 item 1 in group A, 1 item 2 in group A (holding A's subtotal), 2 item 1 without
    // group. Item 1 comes again.
    void splitGroupsChooseTheCandidates_data()
    {
        QTest::addColumn<bool>("splitOrders");
        QTest::addColumn<CartSelection::Kind>("kind");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QStringList>("groups");

        const QString a = QStringLiteral("1001");
        // With nothing or an ordinary row selected, only ungrouped rows are candidates, so item 1
        // merges into row 2 even when grouped row 0 is selected.
        QTest::newRow("nothing selected: rows outside groups")
            << true << CartSelection::Nothing << -1 << false << QStringList { "1", "2", "1" }
            << QList<double> { 1, 1, 2 } << QStringList { a, a, "" };
        QTest::newRow("ordinary row selected: rows outside groups")
            << true << CartSelection::Line << 0 << false << QStringList { "1", "2", "1" }
            << QList<double> { 1, 1, 2 } << QStringList { a, a, "" };
        // With group A's subtotal selected the candidates are that group's rows, so row 0 takes
        // the quantity.
        QTest::newRow("subtotal selected: the group's rows")
            << true << CartSelection::Subtotal << 1 << false << QStringList { "1", "2", "1" }
            << QList<double> { 2, 1, 1 } << QStringList { a, a, "" };
        // A forced new row with the subtotal selected is inserted into group A just above its
        // holder, pushing item 2 down to row 2.
        QTest::newRow("subtotal selected, new row: joins above the holder")
            << true << CartSelection::Subtotal << 1 << true << QStringList { "1", "1", "2", "1" }
            << QList<double> { 1, 1, 1, 1 } << QStringList { a, a, a, "" };
        // With splitting off the groups are ignored and the last equal row, 2, is chosen.
        QTest::newRow("split orders off: groups do not count")
            << false << CartSelection::Subtotal << 1 << false << QStringList { "1", "2", "1" }
            << QList<double> { 1, 1, 2 } << QStringList { a, a, "" };
    }

    void splitGroupsChooseTheCandidates()
    {
        QFETCH(bool, splitOrders);
        QFETCH(CartSelection::Kind, kind);
        QFETCH(int, selectedRow);
        QFETCH(bool, newRow);
        QFETCH(QStringList, order);
        QFETCH(QList<double>, quantities);
        QFETCH(QStringList, groups);

        CartModel cart;
        // The groups are built with splitting on; only the fetched setting applies to the line
        // under test.
        cart.setSplitOrdersEnabled(true);
        cart.refreshOrderTree(goods("1", 4.0), false);
        cart.refreshOrderTree(goods("2", 5.0), false);
        // Splitting puts rows 0 and 1 into group 1001 with row 1 holding the subtotal; the next
        // item 1 then goes to a new row 2 outside the group.
        QVERIFY(cart.splitOrder(QStringLiteral("1001")));
        cart.refreshOrderTree(goods("1", 4.0), false);
        QCOMPARE(itemIds(cart), (QStringList { "1", "2", "1" }));
        QVERIFY(cart.hasSubtotal(1));

        cart.setSplitOrdersEnabled(splitOrders);
        cart.refreshOrderTree(goods("1", 4.0), newRow, selected(kind, selectedRow));
        QCOMPARE(itemIds(cart), order);
        QList<double> shownQuantities;
        QStringList shownGroups;
        for (const OrderLineCreateRequest &line : cart.lines()) {
            shownQuantities << line.getQuantity();
            shownGroups << line.getSeparateOrderLineId();
        }
        QCOMPARE(shownQuantities, quantities);
        QCOMPARE(shownGroups, groups);
        // The subtotal stays with the group's last row.
        QCOMPARE(cart.hasSubtotal(order.size() - 2), true);
    }

    // listPrice x bottomDiscount above the unit price raises the line (rounded to fen).
    void lowestDiscountPrice_data()
    {
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QJsonValue>("bottomDiscount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("point");
        QTest::addColumn<bool>("fromLabel");
        QTest::addColumn<double>("shownPrice");
        QTest::addColumn<QString>("amountText");

        // 5.00 below the 6.00 floor is raised, and the amount text gets the lowest-price mark on a
        // second line.
        QTest::newRow("raised to 60 %")
            << 5.0 << QJsonValue(0.6) << 1.0 << 0.0 << false << 6.0 << "6.00\n最低折扣价";
        QTest::newRow("raised, two pieces")
            << 5.0 << QJsonValue(0.6) << 2.0 << 0.0 << false << 6.0 << "12.00\n最低折扣价";
        // 10.00 x 0.6666 = 6.666, rounded to 6.67.
        QTest::newRow("rounded to fen")
            << 5.0 << QJsonValue(0.6666) << 1.0 << 0.0 << false << 6.67 << "6.67\n最低折扣价";
        // A price exactly at the floor is not raised, so no mark is shown.
        QTest::newRow("at the floor already")
            << 6.0 << QJsonValue(0.6) << 1.0 << 0.0 << false << 6.0 << "6.00";
        QTest::newRow("above the floor")
            << 8.0 << QJsonValue(0.6) << 1.0 << 0.0 << false << 8.0 << "8.00";
        QTest::newRow("no floor") << 5.0 << QJsonValue() << 1.0 << 0.0 << false << 5.0 << "5.00";
        // A line paid in points with unit price 0 is not raised to the floor.
        QTest::newRow("bought with points")
            << 0.0 << QJsonValue(0.6) << 1.0 << 30.0 << false << 0.0 << "0.00元\n30积分";
        // A scale-label line keeps its 12.34 amount and its 0.02 unit price even under a 9.00
        // floor.
        QTest::newRow("amount from a scale label")
            << 0.02 << QJsonValue(0.9) << 500.0 << 0.0 << true << 0.02 << "12.34";
    }

    void lowestDiscountPrice()
    {
        QFETCH(double, unitPrice);
        QFETCH(QJsonValue, bottomDiscount);
        QFETCH(double, quantity);
        QFETCH(double, point);
        QFETCH(bool, fromLabel);
        QFETCH(double, shownPrice);
        QFETCH(QString, amountText);

        // The list price is set to 10.00, so the floor is 10.00 x bottomDiscount, e.g. 6.00 for
        // 0.6.
        OrderLineCreateRequest line = goods("1", unitPrice, quantity);
        line.setListPrice(10.0);
        // An undefined value in the column means the line has no floor at all.
        if (!bottomDiscount.isUndefined())
            line.setBottomDiscount(bottomDiscount.toDouble());
        if (point > 0)
            line.setPoint(point);
        if (fromLabel) {
            line.setAmount(12.34);
            line.setAmountFromLabel(true);
        }
        CartModel cart;
        QCOMPARE(cart.refreshOrderTree(line, false), 0);
        const OrderLineCreateRequest shown = cart.line(0);
        QCOMPARE(shown.getUnitPrice(), shownPrice);
        // The label amount is not quantity x price (500 x 0.02 = 10.00), so the amount check
        // covers only the other cases.
        if (!fromLabel)
            QCOMPARE(toFen(shown.getAmount()), toFen(quantity * shownPrice));
        // amountText appends the lowest-price mark only when told the floor was applied to that
        // row.
        QCOMPARE(CartModel::amountText(shown, cart.lowestPriceApplied(0)), amountText);
        // Every case differs from the 10.00 list price at two decimals, so each line reads as
        // repriced.
        QVERIFY(CartModel::isRepriced(shown));
    }

    void captionAndAmountTexts_data()
    {
        QTest::addColumn<OrderLineCreateRequest>("line");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("amount");

        // Counted quantities show without decimals and weighed ones with two (x0.50); a spec code
        // goes in brackets after the name.
        OrderLineCreateRequest counted = goods("1", 3.5, 2);
        counted.setItemName(QStringLiteral("可乐"));
        OrderLineCreateRequest spec = counted;
        spec.setSpecCode(QStringLiteral("330ml"));
        OrderLineCreateRequest weighed = goods("2", 12.0, 0.5);
        weighed.setItemName(QStringLiteral("苹果"));
        weighed.setPricingMethod(QStringLiteral("WEIGHT"));
        OrderLineCreateRequest points = goods("3", 0, 1, 30);
        points.setItemName(QStringLiteral("兑换杯"));
        OrderLineCreateRequest mixed = goods("4", 5.5, 2, 15);
        mixed.setItemName(QStringLiteral("礼盒"));
        // 0.4 points a piece gives point 0.4; the amount text then shows money only, as the "under
        // one point" row expects.
        OrderLineCreateRequest fraction = goods("5", 1.0, 1, 0.4);
        fraction.setItemName(QStringLiteral("小样"));

        QTest::newRow("count") << counted << "可乐\nx2"
                               << "7.00";
        QTest::newRow("count with spec") << spec << "可乐[330ml]\nx2"
                                         << "7.00";
        QTest::newRow("weight") << weighed << "苹果\nx0.50"
                                << "6.00";
        // A points line shows its money part with 元 and the points on a second line; 2 x 15 gives
        // the 30 points beside 11.00 in the next row.
        QTest::newRow("points") << points << "兑换杯\nx1"
                                << "0.00元\n30积分";
        QTest::newRow("money and points") << mixed << "礼盒\nx2"
                                          << "11.00元\n30积分";
        QTest::newRow("under one point") << fraction << "小样\nx1"
                                         << "1.00";
    }

    void captionAndAmountTexts()
    {
        QFETCH(OrderLineCreateRequest, line);
        QFETCH(QString, caption);
        QFETCH(QString, amount);
        QCOMPARE(CartModel::captionText(line), caption);
        QCOMPARE(CartModel::amountText(line, false), amount);
    }

    void redMarks()
    {
        OrderLineCreateRequest line = goods("1", 9.99);
        QVERIFY(!CartModel::isRepriced(line));
        QVERIFY(!CartModel::hasRemark(line));
        // isRepriced compares prices at two decimals, so 9.994 still equals the 9.99 list price
        // while 8.49 does not.
        line.setUnitPrice(9.994); // the same at two decimals
        QVERIFY(!CartModel::isRepriced(line));
        line.setUnitPrice(8.49);
        QVERIFY(CartModel::isRepriced(line));
        // An empty requirementIds is no remark; a non-empty id is.
        line.setRequirementIds(QString());
        QVERIFY(!CartModel::hasRemark(line));
        line.setRequirementIds(QStringLiteral("3"));
        QVERIFY(CartModel::hasRemark(line));
    }

    // The pads of F1, F3 and F4.
    void lineKeys()
    {
        CartModel cart;
        OrderLineCreateRequest line = goods("1", 2.5);
        line.setAmountFromLabel(true);
        cart.refreshOrderTree(line, false);
        // Setting the quantity recomputes the amount, 3 x 2.50 = 7.50, and drops the scale-label
        // mark.
        cart.setLineQuantity(0, 3);
        QCOMPARE(cart.line(0).getQuantity(), 3.0);
        QCOMPARE(cart.line(0).getAmount(), 7.5);
        QVERIFY(!CartModel::isLabelAmountLine(cart.line(0)));

        OrderLineCreateRequest dear = goods("2", 9.99, 2);
        cart.refreshOrderTree(dear, false);
        // 9.99 x 0.85 = 8.4915, kept as 8.49 with rate 0.85 and the discount flag; amount 2 x 8.49
        // = 16.98.
        cart.setLineDiscount(1, 85);
        OrderLineCreateRequest discounted = cart.line(1);
        QCOMPARE(discounted.getUnitPrice(), 8.49);
        QCOMPARE(discounted.getDiscountRate(), 0.85);
        QVERIFY(discounted.getEnableDiscount());
        QCOMPARE(discounted.getAmount(), 2 * 8.49);

        // A zero price makes the line free and resets its discount to rate 1.0 without the flag.
        cart.setLinePrice(1, Money());
        const OrderLineCreateRequest free = cart.line(1);
        QCOMPARE(free.getUnitPrice(), 0.0);
        QCOMPARE(free.getAmount(), 0.0);
        QVERIFY(!free.getEnableDiscount());
        QCOMPARE(free.getDiscountRate(), 1.0);

        // A price below the lowest discount price is raised again.
        OrderLineCreateRequest floored = goods("3", 10.0);
        floored.setBottomDiscount(0.6);
        cart.refreshOrderTree(floored, false);
        // The floor here is 10.00 x 0.6 = 6.00: a typed price of 1.00 and a 50 % discount (5.00)
        // both end at 6.00.
        cart.setLinePrice(2, Money::fromYuan(1.0));
        QCOMPARE(cart.line(2).getUnitPrice(), 6.0);
        QVERIFY(cart.lowestPriceApplied(2));
        cart.setLineDiscount(2, 50);
        QCOMPARE(cart.line(2).getUnitPrice(), 6.0);

        // The discounted price is rounded by its two-decimal text: 2.23 x 0.5 is just below 1.115.
        cart.refreshOrderTree(goods("4", 2.23), false);
        // 2.23 x 0.5 is 1.115 on paper but slightly below it as a double, so the text rounding
        // gives 1.11.
        cart.setLineDiscount(3, 50);
        QCOMPARE(cart.line(3).getUnitPrice(), 1.11);
        QCOMPARE(cart.line(3).getAmount(), 1.11);
    }

    // The whole-order discount starts from the list price of every line, whatever price the line
    // had, and still respects the lowest discount price.
    void wholeOrderDiscount_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("bottomDiscount"); // 0: none
        QTest::addColumn<double>("unitPriceBefore");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("amount"); // quantity 3
        QTest::addColumn<double>("rate");
        // From the 9.99 list price: 88 % is 8.7912 -> 8.79, and 3 x 8.79 = 26.37.
        QTest::newRow("88 on 9.99") << 88 << 0.0 << 9.99 << 8.79 << 26.37 << 0.88;
        // 100 % puts the line back to the 9.99 list price although it stood at 8.00.
        QTest::newRow("100 resets a member price") << 100 << 0.0 << 8.00 << 9.99 << 29.97 << 1.0;
        // 9.99 x 0.5 = 4.995 is below the floor 9.99 x 0.8 = 7.992, so 7.99 is charged while the
        // line records rate 0.5.
        QTest::newRow("50 raised to the bottom 80 %") << 50 << 0.8 << 9.99 << 7.99 << 23.97 << 0.5;
        // An earlier price of 4.99 is ignored: 9.99 x 0.9 = 8.991 -> 8.99.
        QTest::newRow("replaces an earlier discount") << 90 << 0.0 << 4.99 << 8.99 << 26.97 << 0.9;
    }
    void wholeOrderDiscount()
    {
        QFETCH(int, percent);
        QFETCH(double, bottomDiscount);
        QFETCH(double, unitPriceBefore);
        QFETCH(double, unitPrice);
        QFETCH(double, amount);
        QFETCH(double, rate);

        CartModel cart;
        OrderLineCreateRequest line = goods("1", 9.99, 3);
        line.setUnitPrice(unitPriceBefore);
        line.setAmount(3 * unitPriceBefore);
        if (bottomDiscount != 0)
            line.setBottomDiscount(bottomDiscount);
        cart.refreshOrderTree(line, false);
        cart.refreshOrderTree(goods("2", 2.0, 1), false);
        QSignalSpy changed(&cart, &CartModel::rowChanged);

        cart.discountWholeOrder(percent);
        const OrderLineCreateRequest first = cart.line(0);
        QCOMPARE(first.getUnitPrice(), unitPrice);
        QCOMPARE(Money::fromYuan(first.getAmount()), Money::fromYuan(amount));
        QCOMPARE(first.getDiscountRate(), rate);
        // The discount flag is set even for 100 %.
        QVERIFY(first.getEnableDiscount());
        // The lowest-price mark is set only in the case with a floor, where the price was raised.
        QCOMPARE(cart.lowestPriceApplied(0), bottomDiscount != 0);
        // Every row took the same rate and was redrawn.
        QCOMPARE(cart.line(1).getDiscountRate(), rate);
        // One rowChanged per row of the two-row cart.
        QCOMPARE(changed.count(), 2);
    }

    void wholeOrderDiscountOnAnEmptyCartChangesNothing()
    {
        CartModel cart;
        QSignalSpy changed(&cart, &CartModel::rowChanged);
        cart.discountWholeOrder(50);
        QVERIFY(cart.isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    // The line editor's result goes back into the touched row; a coupon unit gets a row of its own.
    void putBackEditedLines_data()
    {
        QTest::addColumn<QVector<OrderLineCreateRequest>>("lines");
        QTest::addColumn<QStringList>("rows"); // "itemId amount [coupon]" per row
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("lowestPrice");

        // Row 0 holds item 1 at 3 x 10.00 = 30.00 and row 1 item 2 at 2.50; fewer returns row 0
        // with quantity 2.
        OrderLineCreateRequest fewer = goods("1", 10.0, 2);
        // A coupon worth nothing off, at the row's own price: it would merge by the usual rule.
        const OrderLineCreateRequest couponUnit
            = withKey(goods("1", 10.0, 1), "promotionObjectId", "77");
        const OrderLineCreateRequest freeUnit
            = withKey(goods("1", 0.0, 1), "promotionObjectId", "78");
        // A gift at price 0 and rate 0 still carries a floor of 0.8 through params, so the row is
        // raised to 10.00 x 0.8 = 8.00, 3 x 8.00 = 24.00.
        OrderLineCreateRequest gift = withKey(goods("1", 10.0, 3), "bottomDiscount", 0.8);
        gift.setUnitPrice(0);
        gift.setAmount(0);
        gift.setDiscountRate(0);
        gift.setEnableDiscount(true);

        QTest::newRow("one line replaces the row")
            << QVector<OrderLineCreateRequest> { fewer } << QStringList { "1 20.00", "2 2.50" }
            << "22.50" << false;
        // The coupon line ends after the existing rows instead of merging into row 0, adding its
        // 10.00 to the total.
        QTest::newRow("line and coupon line: a new row, not merged")
            << QVector<OrderLineCreateRequest> { fewer, couponUnit }
            << QStringList { "1 20.00", "2 2.50", "1 10.00 coupon" } << "32.50" << false;
        // When the coupon line is the only result it takes row 0's place.
        QTest::newRow("the coupon line alone replaces the row")
            << QVector<OrderLineCreateRequest> { freeUnit }
            << QStringList { "1 0.00 coupon", "2 2.50" } << "2.50" << false;
        // An empty result leaves row 0 as it was instead of deleting it.
        QTest::newRow("no line leaves the row")
            << QVector<OrderLineCreateRequest>() << QStringList { "1 30.00", "2 2.50" } << "32.50"
            << false;
        QTest::newRow("a gift stops at the lowest discount price")
            << QVector<OrderLineCreateRequest> { gift } << QStringList { "1 24.00", "2 2.50" }
            << "26.50" << true;
    }

    void putBackEditedLines()
    {
        QFETCH(QVector<OrderLineCreateRequest>, lines);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        QFETCH(bool, lowestPrice);

        CartModel cart;
        cart.refreshOrderTree(goods("1", 10.0, 3), false);
        cart.refreshOrderTree(goods("2", 2.5, 1), false);
        // Replaces row 0 with the editor's lines; row 1 keeps its place in every case.
        cart.putBackEditedLines(0, lines);

        QStringList shown;
        for (const OrderLineCreateRequest &line : cart.lines())
            shown << QStringLiteral("%1 %2%3").arg(line.getItemId(), formatMoney(line.getAmount()),
                line.hasPromotionObjectId() ? QStringLiteral(" coupon") : QString());
        QCOMPARE(shown, rows);
        QCOMPARE(cart.totals().amount, total);
        QCOMPARE(cart.lowestPriceApplied(0), lowestPrice);
        if (lowestPrice) {
            QCOMPARE(cart.line(0).getUnitPrice(), 8.0);
            QCOMPARE(
                CartModel::amountText(cart.line(0), true), QStringLiteral("24.00\n最低折扣价"));
        }
    }

    void totalsAreSummedInFen()
    {
        CartModel cart;
        QCOMPARE(cart.totals().amount.fen(), 0);
        // Three weighed lines of 0.333 at 1.00: 0.33 each as every line is charged.
        for (int i = 0; i < 3; ++i)
            cart.refreshOrderTree(goods(QString::number(i + 1), 1.0, 0.333), false);
        // 8.50 below a 10.00 list price: amount 17.00 against a list amount of 20.00.
        OrderLineCreateRequest member = goods("9", 8.5, 2);
        member.setListPrice(10.0);
        OrderLineCreateRequest points = goods("10", 0, 1, 40);
        // Two RFID device ids count as two tags; the points line adds 40 used points and no money.
        points.setRfIdDeviceIds({ QStringLiteral("e1"), QStringLiteral("e2") });
        cart.refreshOrderTree(member, false);
        cart.refreshOrderTree(points, false);
        const CartTotals totals = cart.totals();
        QCOMPARE(totals.amount.fen(), qint64(99 + 1700));
        QCOMPARE(totals.listAmount.fen(), qint64(99 + 2000));
        // The count sums quantities: 3 x 0.333 + 2 + 1 = 3.999.
        QCOMPARE(totals.count, 3.999);
        QCOMPARE(cart.usedPointsTotal(), 40.0);
        QCOMPARE(cart.rfidTagCount(), 2);
    }

    void splitOrderMakesGroups()
    {
        CartModel cart;
        cart.setSplitOrdersEnabled(true);
        // Splitting an empty cart fails and makes no group.
        QVERIFY(!cart.splitOrder(QStringLiteral("7"))); // empty cart
        cart.refreshOrderTree(goods("1", 1.10), false);
        cart.refreshOrderTree(goods("2", 2.20), false);
        cart.refreshOrderTree(goods("3", 3.30), false);
        QSignalSpy subtotals(&cart, &CartModel::subtotalChanged);
        // All three ungrouped rows join group 1001; one subtotalChanged names row 2, the only row
        // holding the subtotal.
        QVERIFY(cart.splitOrder(QStringLiteral("1001")));
        QCOMPARE(cart.splitGroupRows(QStringLiteral("1001")), (QVector<int> { 0, 1, 2 }));
        QCOMPARE(subtotals.count(), 1);
        QCOMPARE(subtotals.at(0).at(0).toInt(), 2);
        QVERIFY(!cart.hasSubtotal(0) && !cart.hasSubtotal(1));
        // 1.10 + 2.20 + 3.30 = 6.60, shown on the holder row.
        QCOMPARE(cart.subtotalText(2), QStringLiteral("6.60"));
        // The totals of the order stay as they were.
        QCOMPARE(cart.totals().amount.fen(), qint64(660));

        // With the last row already in a group there is nothing to split, so the call fails.
        QVERIFY(!cart.splitOrder(QStringLiteral("1002"))); // the last row has a group
        cart.refreshOrderTree(goods("4", 4.0), false);
        cart.refreshOrderTree(goods("5", 5.0), false);
        // Only the new ungrouped rows 3 and 4 form group 1002, subtotal 4.00 + 5.00 = 9.00, while
        // row 2 stays in 1001.
        QVERIFY(cart.splitOrder(QStringLiteral("1002")));
        QCOMPARE(cart.splitGroupRows(QStringLiteral("1002")), (QVector<int> { 3, 4 }));
        QCOMPARE(cart.subtotalText(4), QStringLiteral("9.00"));
        QCOMPARE(groupOf(cart, 2), QStringLiteral("1001"));
        // A group id of "0" or an empty id matches no rows.
        QVERIFY(cart.splitGroupRows(QStringLiteral("0")).isEmpty());
        QVERIFY(cart.splitGroupRows(QString()).isEmpty());

        // A row merged into a group raises its subtotal at the next refresh.
        CartSelection subtotal = selected(CartSelection::Subtotal, 2);
        // With group 1001's subtotal selected, item 2 merges into that group's row 1; the subtotal
        // text follows only after refreshSplitSubtotals: 6.60 + 2.20 = 8.80.
        QCOMPARE(cart.refreshOrderTree(goods("2", 2.20), false, subtotal), 1);
        cart.refreshSplitSubtotals();
        QCOMPARE(cart.subtotalText(2), QStringLiteral("8.80"));
    }

    // The delete button hands the holder's subtotal to the group's next-to-last row; the delete
    // key takes it along.
    void deletingRowsOfAGroup()
    {
        CartModel cart;
        cart.setSplitOrdersEnabled(true);
        cart.refreshOrderTree(goods("1", 1.0), false);
        cart.refreshOrderTree(goods("2", 2.0), false);
        cart.refreshOrderTree(goods("3", 3.0), false);
        QVERIFY(cart.splitOrder(QStringLiteral("1001")));
        QSignalSpy removed(&cart, &CartModel::rowRemoved);

        // Deleting the holder passes the subtotal to row 1, whose text reads "0" until
        // refreshSplitSubtotals sums 1.00 + 2.00.
        cart.deleteLine(2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 2);
        QCOMPARE(cart.subtotalText(1), QStringLiteral("0"));
        cart.refreshSplitSubtotals();
        QCOMPARE(cart.subtotalText(1), QStringLiteral("3.00"));

        cart.deleteLine(0); // not the holder: the subtotal stays
        cart.refreshSplitSubtotals();
        QCOMPARE(cart.count(), 1);
        QCOMPARE(cart.subtotalText(0), QStringLiteral("2.00"));
        cart.deleteLine(0); // the only row of the group: the group goes
        QVERIFY(cart.isEmpty());

        CartModel keyed;
        keyed.setSplitOrdersEnabled(true);
        keyed.refreshOrderTree(goods("1", 1.0), false);
        keyed.refreshOrderTree(goods("2", 2.0), false);
        QVERIFY(keyed.splitOrder(QStringLiteral("1001")));
        // removeLine on the holder takes the subtotal with it: the remaining row holds none even
        // after a refresh.
        keyed.removeLine(1);
        keyed.refreshSplitSubtotals();
        QCOMPARE(keyed.count(), 1);
        QVERIFY(!keyed.hasSubtotal(0));
    }

    void clearEmptiesTheCart()
    {
        CartModel cart;
        cart.refreshOrderTree(goods("1", 1.0), false);
        QSignalSpy cleared(&cart, &CartModel::cleared);
        cart.clear();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(cart.isEmpty());
        QCOMPARE(cart.totals().amount.fen(), 0);
        // Rows outside the cart read empty and change nothing.
        QVERIFY(cart.line(0).getItemId().isEmpty());
        // Writes to a row that does not exist are ignored, leaving the cart empty.
        cart.setLineQuantity(0, 2);
        cart.removeLine(0);
        QVERIFY(cart.isEmpty());
    }

    // The scale-label mark is the till's own: an order's upload content does not carry it.
    void labelMarkIsNotUploaded()
    {
        OrderLineCreateRequest line = goods("1", 0.02, 500);
        line.setAmount(12.34);
        line.setAmountFromLabel(true);
        // Builds the upload content for one scale-label line with a default head.
        const QJsonObject payload = buildOrderPayload(OrderHeadCreateRequest(), { line });
        const QJsonObject stored = payload.value(QStringLiteral("orderLineCreateRequestList"))
                                       .toArray()
                                       .first()
                                       .toObject();
        // The charged amount is uploaded while the till-only label flag is left out.
        QVERIFY(stored.contains(QStringLiteral("amount")));
        QVERIFY(!stored.contains(QStringLiteral("amountFromLabel")));
    }
};

POS_TEST_GUILESS_MAIN(TestCartModel)

#include "tst_cartmodel.moc"
