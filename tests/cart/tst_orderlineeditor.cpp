// The order line editor without its dialog: the field handlers (discount, typed price, quantity,
// gift, plus and minus), the discount steps, the purchase modes over the goods record, the member
// price, the remarks, and what OK hands back (points check over the whole cart, dropped lines).
#include "cart/OrderLineEditor.h"
#include "core/helpers.h"
#include "support/linefixtures.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QtTest>

namespace {

using LineFixtures::cartLine;
using LineFixtures::member;

// Three preset remarks with ids r1, r2 and r3. remarksRoundTrip checks them by index 0 to 2 in
// this order, and the ids and names it expects in the saved line come from here.
QVector<Requirement> presets()
{
    return { Requirement(QJsonObject { { "id", "r1" }, { "name", "少冰" } }),
        Requirement(QJsonObject { { "id", "r2" }, { "name", "去辣" } }),
        Requirement(QJsonObject { { "id", "r3" }, { "name", "加糖" } }) };
}

// Runs one cashier action written as "discount 85", "price 7", "typed 7.5", "count 5", "gift",
// "plus", "minus", "money on", "points off".
void act(OrderLineEditor &editor, const QString &action)
{
    // The first space-separated word picks the handler and everything after the first space is the
    // value. So "count " yields an empty value and "plus" yields none.
    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString value = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("discount"))
        editor.setDiscountText(value);
    else if (verb == QLatin1String("price"))
        editor.setPriceText(value);
    else if (verb == QLatin1String("typed")) {
        // Sets the text and then reports it as typed, as a keystroke in the price field would. The
        // plain price verb only sets the text.
        editor.setPriceText(value);
        editor.priceTyped(value);
    } else if (verb == QLatin1String("count"))
        editor.setCountText(value);
    else if (verb == QLatin1String("gift"))
        editor.gift();
    else if (verb == QLatin1String("plus"))
        editor.increaseCount();
    else if (verb == QLatin1String("minus"))
        editor.decreaseCount();
    else if (verb == QLatin1String("money"))
        editor.setAmountChecked(value == QLatin1String("on"));
    else if (verb == QLatin1String("points"))
        editor.setPointChecked(value == QLatin1String("on"));
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

// Renders a check box as "on" or "off", followed by " locked" when the box is disabled, to match
// the state column of purchaseModes_data. For example, a checked disabled box gives "on locked".
QString boxText(OrderLineEditor::Box box)
{
    return QString::fromLatin1(box.checked ? "on" : "off")
        + QString::fromLatin1(box.enabled ? "" : " locked");
}

} // namespace

// Registered so these types can be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(OrderLineCreateRequest)
Q_DECLARE_METATYPE(NativeMember)

class TestOrderLineEditor : public QObject
{
    Q_OBJECT

private slots:
    // Each row opens an editor on one cart line and runs the actions in order. It then compares
    // the four field texts and the discount flag and rate that OK writes into the line.
    void fieldHandlers_data()
    {
        QTest::addColumn<OrderLineCreateRequest>("line");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("fields"); // discount, price, count, amount
        QTest::addColumn<bool>("enableDiscount");
        QTest::addColumn<double>("discountRate");

        // one is the fixture's default line at 10.00 for one unit, and two is a money line of two
        // units. weighed is sold by weight at 1.5, so its amount is 1.5 × 10.00 = 15.00.
        const OrderLineCreateRequest one = cartLine();
        const OrderLineCreateRequest two = cartLine(QStringLiteral("money"), 2);
        const OrderLineCreateRequest weighed
            = cartLine(QStringLiteral("money"), 1.5, QStringLiteral("WEIGHT"));
        // 85 percent of 10.00 gives a unit price of 8.50, and for one unit an amount of 8.50. The
        // discount stays enabled at rate 0.85.
        QTest::newRow("discount 85 of 10.00")
            << one << QStringList { "discount 85" } << QStringList { "85", "8.50", "1", "8.50" }
            << true << 0.85;
        // Returning the discount to 100 restores 10.00 and turns the discount flag off, with rate
        // 1.0.
        QTest::newRow("discount back to 100")
            << two << QStringList { "discount 85", "discount 100" }
            << QStringList { "100", "10.00", "2", "20.00" } << false << 1.0;
        // Gift sets the discount to 0, so price and amount fall to 0.00, yet the discount flag
        // stays on with rate 0.
        QTest::newRow("gift") << two << QStringList { "gift" }
                              << QStringList { "0", "0.00", "2", "0.00" } << true << 0.0;
        // A typed price resets the discount to 100 and turns it off, passing through the
        // half-typed "7." on the way. The field keeps "7.5" as typed rather than "7.50", while the
        // amount is formatted: 2 × 7.5 = 15.00.
        QTest::newRow("typed price under a discount stays")
            << two << QStringList { "discount 90", "typed 7", "typed 7.", "typed 7.5" }
            << QStringList { "100", "7.5", "2", "15.00" } << false << 1.0;
        // An empty quantity is read as 1, so the two-unit amount drops to 10.00.
        QTest::newRow("empty quantity becomes 1")
            << two << QStringList { "count " } << QStringList { "100", "10.00", "1", "10.00" }
            << false << 1.0;
        QTest::newRow("count 5 on a counted line")
            << one << QStringList { "count 5" } << QStringList { "100", "10.00", "5", "50.00" }
            << false << 1.0;
        // The discount survives a quantity change: 3 × 8.50 = 25.50.
        QTest::newRow("discount then quantity")
            << one << QStringList { "discount 85", "count 3" }
            << QStringList { "85", "8.50", "3", "25.50" } << true << 0.85;
        // Plus and minus step a counted line by whole units: 2 + 1 + 1 − 1 = 3, amount 30.00.
        QTest::newRow("plus and minus on a counted line")
            << two << QStringList { "plus", "plus", "minus" }
            << QStringList { "100", "10.00", "3", "30.00" } << false << 1.0;
        // Minus on a single unit leaves the count at 1 rather than 0.
        QTest::newRow("minus stops at 1")
            << one << QStringList { "minus" } << QStringList { "100", "10.00", "1", "10.00" }
            << false << 1.0;
        // A weighed quantity is shown with two decimals, 1.50.
        QTest::newRow("weighed 1.50")
            << weighed << QStringList() << QStringList { "100", "10.00", "1.50", "15.00" } << false
            << 1.0;
        // Plus on a weighed 1.50 sets the quantity to 1, not 2.50, so the amount becomes 10.00.
        QTest::newRow("weighed 1.50 plus gives 1")
            << weighed << QStringList { "plus" } << QStringList { "100", "10.00", "1", "10.00" }
            << false << 1.0;
        // Minus on a weighed line leaves 1.50 and 15.00 as they were.
        QTest::newRow("weighed 1.50 minus does nothing")
            << weighed << QStringList { "minus" } << QStringList { "100", "10.00", "1.50", "15.00" }
            << false << 1.0;
    }

    void fieldHandlers()
    {
        QFETCH(OrderLineCreateRequest, line);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, fields);
        QFETCH(bool, enableDiscount);
        QFETCH(double, discountRate);

        // The edited line is also the whole cart, so OK's points check counts nothing else. The
        // empty braces are the preset remarks.
        OrderLineEditor editor(line, { line }, member(), {});
        for (const QString &action : actions)
            act(editor, action);
        QCOMPARE(QStringList({ editor.discountText(), editor.priceText(), editor.countText(),
                     editor.amountText() }),
            fields);

        // OK with an empty free remark; only after it does orderLines() hold the edited result.
        QCOMPARE(editor.accept(QString()), OrderLineEditor::OkResult::Accepted);
        QCOMPARE(editor.orderLines().size(), 1);
        const OrderLineCreateRequest result = editor.orderLines().first();
        QCOMPARE(result.getEnableDiscount(), enableDiscount);
        QCOMPARE(result.getDiscountRate(), discountRate);
        // The unit price is compared as money against the parsed price text, so a kept "7.5"
        // matches 7.50. The quantity is compared as a number, so "1.50" matches 1.5.
        QCOMPARE(Money::fromYuan(result.getUnitPrice()), Money::parseOrZero(fields.at(1)));
        QCOMPARE(result.getQuantity(), fields.at(2).toDouble());
        QCOMPARE(Money::fromYuan(result.getAmount()), fields.at(3));
    }

    // Held buttons step by 5 and stop at 0 and 100; single clicks step by 1.
    void discountSteps()
    {
        // The default line's list price is 10.00, so the discount of 1 reached at the end gives a
        // price of 0.10.
        OrderLineEditor editor(cartLine(), {}, member(), {});
        editor.setDiscountText(QStringLiteral("90"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            // A held step up from 90 gives 95, then 100, then stays at 100 instead of going past
            // it.
            editor.stepDiscount(true);
            seen << editor.discountText();
        }
        // A single click up at 100 also stays at 100.
        editor.nudgeDiscount(true);
        seen << editor.discountText();
        editor.setDiscountText(QStringLiteral("7"));
        for (int i = 0; i < 2; ++i) {
            // From 7 a held step down gives 2, then clamps at 0 instead of −3.
            editor.stepDiscount(false);
            seen << editor.discountText();
        }
        // A click down at 0 stays at 0. The click up after it gives 1, and 1 percent of 10.00 is
        // the 0.10 recorded last.
        editor.nudgeDiscount(false);
        seen << editor.discountText();
        editor.nudgeDiscount(true);
        seen << editor.discountText() << editor.priceText();
        QCOMPARE(seen, QStringList({ "95", "100", "100", "100", "2", "0", "0", "1", "0.10" }));
    }

    void purchaseModes_data()
    {
        QTest::addColumn<OrderLineCreateRequest>("line");
        QTest::addColumn<NativeMember>("customer");
        QTest::addColumn<QStringList>("actions");
        // money box, points box, "unitPrice unitPoint" of line 0, amount, points, "price
        // discount" (rw or ro), coupon column
        QTest::addColumn<QStringList>("state");

        // mixed pays 4.5 plus 20 points per unit, set by hand so 2 × 4.5 = 9 and 2 × 20 = 40
        // agree. moneyOnMixedGoods is the same goods as a plain money line with the fixture's
        // figures.
        OrderLineCreateRequest mixed = cartLine(QStringLiteral("mixed"), 2);
        mixed.setUnitPrice(4.5);
        mixed.setUnitPoint(20);
        mixed.setAmount(9);
        mixed.setPoint(40);
        const OrderLineCreateRequest moneyOnMixedGoods = cartLine(QStringLiteral("mixed"), 2);

        // Money-only goods lock both boxes with money checked, keep price and discount editable,
        // and show the coupon column.
        QTest::newRow("money only")
            << cartLine(QStringLiteral("money"), 2) << member() << QStringList()
            << QStringList { "on locked", "off locked", "10 0", "20.00", "0", "rw rw", "shown" };
        // Points-only goods lock both boxes with points checked, at price 0 and 30 points a unit,
        // so 60 for two. Price and discount are read-only and coupons are hidden.
        QTest::newRow("points only")
            << cartLine(QStringLiteral("points"), 2) << member() << QStringList()
            << QStringList { "off locked", "on locked", "0 30", "0.00", "60", "ro ro", "hidden" };
        QTest::newRow("mixed") << mixed << member() << QStringList()
                               << QStringList { "on", "on", "4.5 20", "9.00", "40", "ro ro",
                                      "hidden" };
        // Unchecking points leaves money alone: 10 a unit and no points, 20.00 for two, with
        // editing and coupons back.
        QTest::newRow("mixed, points taken off")
            << mixed << member() << QStringList { "points off" }
            << QStringList { "on", "off", "10 0", "20.00", "0", "rw rw", "shown" };
        // Unchecking money leaves points alone at 50 a unit, 100 for two, a figure unlike both the
        // mixed 20 and the points-only 30.
        QTest::newRow("mixed, money taken off")
            << mixed << member() << QStringList { "money off" }
            << QStringList { "off", "on", "0 50", "0.00", "100", "ro ro", "hidden" };
        // Checking points on a money line of mixed goods reaches the same state as the mixed line
        // itself.
        QTest::newRow("money line of mixed goods, points added")
            << moneyOnMixedGoods << member() << QStringList { "points on" }
            << QStringList { "on", "on", "4.5 20", "9.00", "40", "ro ro", "hidden" };
        // Without a member both boxes lock on money, even for goods that allow points.
        QTest::newRow("no member")
            << moneyOnMixedGoods << NativeMember() << QStringList()
            << QStringList { "on locked", "off locked", "10 0", "20.00", "0", "rw rw", "shown" };
        // A member record that has points but no id is treated like no member.
        QTest::newRow("member without an id")
            << moneyOnMixedGoods << NativeMember(QJsonObject { { "point", 500 } }) << QStringList()
            << QStringList { "on locked", "off locked", "10 0", "20.00", "0", "rw rw", "shown" };
    }

    void purchaseModes()
    {
        QFETCH(OrderLineCreateRequest, line);
        QFETCH(NativeMember, customer);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, state);

        OrderLineEditor editor(line, { line }, customer, {});
        for (const QString &action : actions)
            act(editor, action);
        const OrderLineCreateRequest zero = editor.orderLines().first();
        const auto access
            = [](bool readOnly) { return QString::fromLatin1(readOnly ? "ro" : "rw"); };
        QCOMPARE(QStringList({ boxText(editor.amountBox()), boxText(editor.pointBox()),
                     QStringLiteral("%1 %2").arg(zero.getUnitPrice()).arg(zero.getUnitPoint()),
                     editor.amountText(), editor.pointText(),
                     access(editor.priceReadOnly()) + QLatin1Char(' ')
                         + access(editor.discountReadOnly()),
                     QString::fromLatin1(editor.couponColumnVisible() ? "shown" : "hidden") }),
            state);
        QCOMPARE(editor.priceText(), formatMoney(zero.getUnitPrice()));
    }

    // The line's member price is 6.00 (set below); the level column decides whether that price
    // applies.
    void memberPriceMark_data()
    {
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<QJsonObject>("level");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("price");

        const QJsonObject memberPrice { { "pricingMethod", "MEMBER_PRICE" },
            { "memberPrice", "2" } };
        // A line at list price 10.00 under a level priced by member price is repriced to 6.00 and
        // marked.
        QTest::newRow("at list price, the level has a member price")
            << 10.0 << memberPrice << true << "6.00";
        // A line already at 6.00 keeps it and is still marked.
        QTest::newRow("already at the member price") << 6.0 << memberPrice << true << "6.00";
        // Any other price, here 8.00, is left as it is and not marked.
        QTest::newRow("repriced to something else") << 8.0 << memberPrice << false << "8.00";
        // Without a level, neither the list price nor a typed 7.00 is changed, and no mark shows.
        QTest::newRow("no member level") << 10.0 << QJsonObject() << false << "10.00";
        QTest::newRow("a typed price stays") << 7.0 << QJsonObject() << false << "7.00";
    }

    void memberPriceMark()
    {
        QFETCH(double, unitPrice);
        QFETCH(QJsonObject, level);
        QFETCH(bool, mark);
        QFETCH(QString, price);

        OrderLineCreateRequest line = cartLine();
        line.setMemberPrice2(6.0);
        line.setUnitPrice(unitPrice);
        // The amount equals the unit price so the single-unit line is consistent before the editor
        // opens.
        line.setAmount(unitPrice);
        OrderLineEditor editor(line, { line }, member(1000, level), {});
        QCOMPARE(editor.showsMemberPrice(), mark);
        QCOMPARE(editor.priceText(), price);
    }

    void remarksRoundTrip()
    {
        OrderLineCreateRequest line = cartLine();
        OrderLineEditor editor(line, { line }, member(), presets());
        // Checks presets 0 and 1 by index, in the order presets() returns.
        editor.setRemarkChecked(0, true);
        editor.setRemarkChecked(1, true);
        // The free text loses its outer spaces but keeps inner ones. It is saved after the checked
        // presets, under the id "0", as JSON arrays of ids and of names.
        QCOMPARE(editor.accept(QStringLiteral("  多加 葱 ")), OrderLineEditor::OkResult::Accepted);
        const OrderLineCreateRequest remarked = editor.orderLines().first();
        QCOMPARE(remarked.getRequirementIds(), QStringLiteral("[\"r1\",\"r2\",\"0\"]"));
        QCOMPARE(
            remarked.getRequirementStandard(), QStringLiteral("[\"少冰\",\"去辣\",\"多加 葱\"]"));

        // Reopening on the saved line restores the checks from its ids and the free text from the
        // entry outside the presets.
        OrderLineEditor reopened(remarked, { remarked }, member(), presets());
        QCOMPARE(QVector<bool>({ reopened.isRemarkChecked(0), reopened.isRemarkChecked(1),
                     reopened.isRemarkChecked(2) }),
            QVector<bool>({ true, true, false }));
        QCOMPARE(reopened.initialCustomRemark(), QStringLiteral("多加 葱"));
        reopened.setRemarkChecked(0, false);
        reopened.setRemarkChecked(1, false);
        // With no preset checked and only spaces typed, OK removes both keys rather than writing
        // empty arrays.
        QCOMPARE(reopened.accept(QStringLiteral("   ")), OrderLineEditor::OkResult::Accepted);
        QVERIFY(!reopened.orderLines().first().hasRequirementIds());
        QVERIFY(!reopened.orderLines().first().hasRequirementStandard());

        // Without preset remarks the free text is not restored, and OK removes both keys.
        OrderLineEditor withoutPresets(remarked, { remarked }, member(), {});
        QCOMPARE(withoutPresets.initialCustomRemark(), QString());
        withoutPresets.accept(QString());
        QVERIFY(!withoutPresets.orderLines().first().hasRequirementIds());
        QVERIFY(!withoutPresets.orderLines().first().hasRequirementStandard());
    }

    // The member's points cover the point lines of the whole cart, this one as edited.
    void pointsCheck_data()
    {
        // Each row gives the member's points, the edited line's mode at two units, another line's
        // points and whether OK passes. In points mode two units come to 60, at the fixture's 30 a
        // unit.
        QTest::addColumn<double>("memberPoints");
        QTest::addColumn<QString>("editedMode");
        QTest::addColumn<double>("otherLinePoints");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("this line alone within the points") << 100.0 << "points" << 0.0 << true;
        // 60 points against 50 is refused.
        QTest::newRow("this line alone beyond the points") << 50.0 << "points" << 0.0 << false;
        // 60 + 60 = 120 is beyond 100 and refused. The next row passes at exactly 120, so equal is
        // enough.
        QTest::newRow("with another point line, beyond") << 100.0 << "points" << 60.0 << false;
        QTest::newRow("with another point line, exactly") << 120.0 << "points" << 60.0 << true;
        // A money line passes at 30 points although the other line alone needs 60. The other
        // line's points do not refuse a money line.
        QTest::newRow("a money line is not held up by others") << 30.0 << "money" << 60.0 << true;
    }

    void pointsCheck()
    {
        QFETCH(double, memberPoints);
        QFETCH(QString, editedMode);
        QFETCH(double, otherLinePoints);
        QFETCH(bool, accepted);

        const OrderLineCreateRequest edited = cartLine(editedMode, 2);
        OrderLineCreateRequest other = cartLine(QStringLiteral("points"), 1);
        // The other line gets its own item id so the two cart lines differ.
        other.setItemId(QStringLiteral("1002"));
        other.setPoint(otherLinePoints);
        // The edited line is in the cart too; it counts once, as edited.
        OrderLineEditor editor(edited, { other, edited }, member(memberPoints), {});
        QCOMPARE(editor.accept(QString()) == OrderLineEditor::OkResult::Accepted, accepted);
        // Either way line 0 holds what the fields say; a refused OK may be pressed again.
        QCOMPARE(editor.orderLines().first().getPoint(), editedMode == "points" ? 60.0 : 0.0);
    }

    void okResult()
    {
        // Coupon keys go when no coupon is used; a counted line without units is dropped.
        OrderLineCreateRequest line = cartLine(QStringLiteral("money"), 1);
        // Name, type and flag are set without a promotion object id, as on a line with no coupon
        // used.
        line.setPromotionObjectName(QStringLiteral("券"));
        line.setPromotionObjectType(QStringLiteral("FREE"));
        line.setIsPromotionObject(true);
        OrderLineEditor editor(line, { line }, member(), {});
        editor.setCountText(QStringLiteral("2"));
        // OK with no coupon removes name and type but keeps the flag. Two units give 20.00, and
        // the item id is unchanged.
        editor.accept(QString());
        const OrderLineCreateRequest result = editor.orderLines().first();
        QVERIFY(!result.hasPromotionObjectName());
        QVERIFY(!result.hasPromotionObjectType());
        QVERIFY(result.getIsPromotionObject());
        QCOMPARE(result.getQuantity(), 2.0);
        QCOMPARE(result.getAmount(), 20.0);
        QCOMPARE(result.getItemId(), line.getItemId());

        // A fresh editor on the same line. Count 0 on a counted line is still Accepted, but OK
        // drops the line and leaves orderLines() empty.
        OrderLineEditor emptied(line, { line }, member(), {});
        emptied.setCountText(QStringLiteral("0"));
        QCOMPARE(emptied.accept(QString()), OrderLineEditor::OkResult::Accepted);
        QVERIFY(emptied.orderLines().isEmpty());

        // A weighed line keeps a quantity below one unit.
        const OrderLineCreateRequest weighed
            = cartLine(QStringLiteral("money"), 0.4, QStringLiteral("WEIGHT"));
        // 0.4 × 10.00 = 4.00, and the line stays although it is under one unit.
        OrderLineEditor light(weighed, { weighed }, member(), {});
        light.accept(QString());
        QCOMPARE(light.orderLines().size(), 1);
        QCOMPARE(light.orderLines().first().getAmount(), 4.0);
    }

    // OK with a chosen coupon: one unit becomes a coupon line of its own; a line sold by weight is
    // refused; a coupon of an unknown kind is not applied.
    void couponAtOk_data()
    {
        // Each row gives the coupon's profit type, the line's quantity and the lines expected
        // after OK.
        QTest::addColumn<QString>("profitType");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QStringList>("lines"); // "<quantity> @ <unit price> = <amount>"

        // FREE on three units splits one unit off at 0.00 and leaves two at 10.00.
        QTest::newRow("free on 3")
            << "FREE" << 3.0 << QStringList { "2 @ 10.00 = 20.00", "1 @ 0.00 = 0.00" };
        // With one unit nothing is left to split, so the only line is the coupon line.
        QTest::newRow("free on 1: only the coupon line")
            << "FREE" << 1.0 << QStringList { "1 @ 0.00 = 0.00" };
        // DISCOUNT_PERCENT with 85 prices the split unit at 85 percent of 10.00: 8.50.
        QTest::newRow("percent 85 on 2")
            << "DISCOUNT_PERCENT" << 2.0 << QStringList { "1 @ 10.00 = 10.00", "1 @ 8.50 = 8.50" };
        // DISCOUNT_AMOUNT of 20 on a 10.00 unit leaves 0.00, not −10.00.
        QTest::newRow("amount 20 on 2")
            << "DISCOUNT_AMOUNT" << 2.0 << QStringList { "1 @ 10.00 = 10.00", "1 @ 0.00 = 0.00" };
        // An unknown profit type leaves the line whole at 2 @ 10.00.
        QTest::newRow("unknown kind not applied")
            << "GIFT_CARD" << 2.0 << QStringList { "2 @ 10.00 = 20.00" };
    }
    void couponAtOk()
    {
        QFETCH(QString, profitType);
        QFETCH(double, quantity);
        QFETCH(QStringList, lines);
        // profitQuantity is 20 for the amount kind and 85 for the others; the FREE and unknown
        // rows do not depend on it.
        const CouponDefinition coupon(QJsonObject { { "id", "31" }, { "name", "店庆券" },
            { "belongType", "PUBLIC" }, { "profitType", profitType },
            { "profitQuantity", profitType == "DISCOUNT_AMOUNT" ? 20.0 : 85.0 } });
        const OrderLineCreateRequest line = cartLine(QStringLiteral("money"), quantity);
        // The fifth argument lists the coupons on offer; one matching coupon gives one offer
        // button.
        OrderLineEditor editor(line, { line }, member(), {}, { coupon });
        QVERIFY(editor.couponColumnVisible());
        QCOMPARE(editor.couponOffer().buttons.size(), 1);
        QCOMPARE(editor.accept(QString(), coupon), OrderLineEditor::OkResult::Accepted);

        QStringList shown;
        for (const OrderLineCreateRequest &result : editor.orderLines())
            shown << QStringLiteral("%1 @ %2 = %3")
                         .arg(result.getQuantityText(2), formatMoney(result.getUnitPrice()),
                             formatMoney(result.getAmount()));
        QCOMPARE(shown, lines);
        const QVector<OrderLineCreateRequest> results = editor.orderLines();
        const OrderLineCreateRequest &last = results.last();
        // The coupon line comes last, carries coupon id 31 and gets a new line id. When the line
        // was split, the first line keeps the original id.
        if (lines.size() == 2 || quantity == 1) {
            QCOMPARE(last.getPromotionObjectId(), QStringLiteral("31"));
            QVERIFY(last.getId() != line.getId());
        }
        if (lines.size() == 2)
            QCOMPARE(results.first().getId(), line.getId());
    }

    void couponNeedsWholeCount()
    {
        // A FREE coupon offered against a line weighed at 1.50.
        const CouponDefinition coupon(
            QJsonObject { { "id", "31" }, { "belongType", "PUBLIC" }, { "profitType", "FREE" } });
        const OrderLineCreateRequest weighed
            = cartLine(QStringLiteral("money"), 1.5, QStringLiteral("WEIGHT"));
        OrderLineEditor editor(weighed, { weighed }, member(), {}, { coupon });
        // OK with the coupon returns its own refusal, and the line and the count text stay as they
        // were. OK without the coupon then passes with the weight kept.
        QCOMPARE(
            editor.accept(QString(), coupon), OrderLineEditor::OkResult::CouponNeedsWholeCount);
        QCOMPARE(editor.orderLines().size(), 1);
        QCOMPARE(editor.countText(), QStringLiteral("1.50"));
        // Without the coupon OK goes through.
        QCOMPARE(editor.accept(QString()), OrderLineEditor::OkResult::Accepted);
        QCOMPARE(editor.orderLines().first().getQuantity(), 1.5);
    }

    // Unchecking the coupon of a coupon line takes only the promotion object off it.
    void couponLineWithoutItsCoupon()
    {
        // A line already turned into a coupon line: 0.00, all three promotion object keys, the
        // flag and a FREE promotion type.
        OrderLineCreateRequest line = cartLine();
        line.setUnitPrice(0);
        line.setAmount(0);
        line.setPromotionObjectId(QStringLiteral("31"));
        line.setPromotionObjectName(QStringLiteral("店庆券"));
        line.setPromotionObjectType(QStringLiteral("COUPON_DEFINITION"));
        line.setIsPromotionObject(true);
        line.setPromotionType(QStringLiteral("FREE"));
        OrderLineEditor editor(line, { line }, member(), {});
        // OK with no coupon chosen takes off the three keys, while the flag, the promotion type
        // and the 0.00 price stay.
        QCOMPARE(editor.accept(QString()), OrderLineEditor::OkResult::Accepted);
        const OrderLineCreateRequest result = editor.orderLines().value(0);
        for (const char *key :
            { "promotionObjectId", "promotionObjectName", "promotionObjectType" })
            QVERIFY2(!result.params.contains(QLatin1String(key)), key);
        QCOMPARE(result.getIsPromotionObject(), true);
        QCOMPARE(result.getPromotionType(), QStringLiteral("FREE"));
        QCOMPARE(result.getUnitPrice(), 0.0);
    }

    // A coupon line's prices, discount and quantity are locked.
    void couponLineIsLocked()
    {
        OrderLineCreateRequest line = cartLine();
        // A promotion object id alone locks the prices; a temporary editor is built for each
        // check.
        QVERIFY(!OrderLineEditor(line, { line }, member(), {}).pricesLocked());
        line.setPromotionObjectId(QStringLiteral("77"));
        QVERIFY(OrderLineEditor(line, { line }, member(), {}).pricesLocked());
    }
};

// The editor is driven through its methods without its dialog, so the suite runs under the guiless
// test main.
POS_TEST_GUILESS_MAIN(TestOrderLineEditor)

#include "tst_orderlineeditor.moc"
