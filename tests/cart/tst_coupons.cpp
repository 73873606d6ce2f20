// The coupon model without its dialogs: which coupons the whole order and a cart line offer, how
// their buttons read, what a coupon-number reply does, the coupon written into the order head, and
// the coupon line a line coupon makes of one unit.
#include "cart/Coupons.h"
#include "session/PosSession.h"
#include "support/couponfixtures.h"
#include "support/linefixtures.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QtTest>

namespace {

using CouponFixtures::definition;

// Wraps the fixture's entity as a member coupon. The id is the entity's own number, and
// definitionId ties it to one of terminal()'s definitions; "99" matches none of them.
CouponEntity entity(const QString &id, const QString &definitionId)
{
    return CouponEntity(CouponFixtures::entity(id, definitionId));
}

// The terminal's coupons of the tables below.
QVector<CouponDefinition> terminal()
{
    // Seven definitions with ids 1 to 7, one of each kind and benefit the tables need. Only 1 and
    // 4 are PUBLIC with an amount or percent benefit, which is why the whole order shows just "1"
    // and "4" when the member has nothing. 2 is free, 3 has an empty benefit, 5 and 7 are PRIVATE,
    // and 6 is ANONYMOUS.
    return {
        definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10),
        definition("2", "PUBLIC", "FREE"),
        definition("3", "PUBLIC", ""),
        definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85),
        definition("5", "PRIVATE", "DISCOUNT_AMOUNT", 5),
        definition("6", "ANONYMOUS", "DISCOUNT_AMOUNT", 20),
        definition("7", "PRIVATE", "FREE"),
    };
}

// "id" or "id+entity" per button, and "!" after a checked one.
QStringList buttons(const Coupons::Offer &offer)
{
    // The check flag for each button is read from offer.checked at the same index, so checked must
    // be at least as long as buttons. The names keep the offer's button order, so QCOMPARE against
    // the table checks order as well as content.
    QStringList names;
    for (int k = 0; k < offer.buttons.size(); ++k) {
        names.append(CouponFixtures::describe(offer.buttons.at(k), offer.checked.at(k)));
    }
    return names;
}

// A cart line that already carries a coupon. The id may be an entity number ("501", "701") or a
// definition id ("4"), as the line tables use both.
OrderLineCreateRequest couponed(const QString &promotionObjectId)
{
    OrderLineCreateRequest line = LineFixtures::cartLine();
    line.setPromotionObjectId(promotionObjectId);
    return line;
}

// Builds the array a coupon-number lookup receives, one object per entity, in the given order. An
// empty vector gives an empty array, which the "none" rows rely on.
QJsonArray reply(const QVector<CouponEntity> &entities)
{
    QJsonArray array;
    for (const CouponEntity &found : entities)
        array.append(found.toJsonObject());
    return array;
}

} // namespace

// Registered so that these types can be table columns for QTest::addColumn and be read back by
// QFETCH.
Q_DECLARE_METATYPE(QVector<CouponEntity>)
Q_DECLARE_METATYPE(QVector<OrderLineCreateRequest>)
Q_DECLARE_METATYPE(OrderLineCreateRequest)
Q_DECLARE_METATYPE(CouponDefinition)

class TestCoupons : public QObject
{
    Q_OBJECT

private slots:
    // Columns: the member's entities, the coupon id already written in the order head (empty for
    // none), and the buttons expected in order.
    void orderOffer_data()
    {
        QTest::addColumn<QVector<CouponEntity>>("member");
        QTest::addColumn<QString>("headCoupon");
        QTest::addColumn<QStringList>("expected");

        // Public coupons with a benefit; free, empty, bearer and bare member coupons never.
        QTest::newRow("terminal only")
            << QVector<CouponEntity>() << QString() << QStringList { "1", "4" };
        // Member coupons follow the terminal's: private ones only with an entity; id 0, unknown
        // definitions and free coupons dropped; a public one held by the member shows twice.
        QTest::newRow("member coupons")
            << QVector<CouponEntity> { entity("501", "5"), entity("0", "5"), entity("502", "99"),
                   entity("503", "7"), entity("504", "1"), entity("505", "6") }
            << QString() << QStringList { "1", "4", "5+501", "1+504" };
        // A head id equal to a definition id checks every button of that definition. Here both the
        // bare "1" and the member's "1+504" are checked.
        QTest::newRow("head's definition checked")
            << QVector<CouponEntity> { entity("504", "1") } << QString("1")
            << QStringList { "1!", "4", "1+504!" };
        // A head id equal to an entity number checks only that entity's button, not the other
        // buttons of definition 5.
        QTest::newRow("head's entity checked")
            << QVector<CouponEntity> { entity("501", "5") } << QString("501")
            << QStringList { "1", "4", "5+501!" };
        // "0" matches neither a definition nor an entity, just as entity id 0 is dropped from the
        // member's list.
        QTest::newRow("head id 0 checks nothing")
            << QVector<CouponEntity> {} << QString("0") << QStringList { "1", "4" };
    }
    void orderOffer()
    {
        QFETCH(QVector<CouponEntity>, member);
        QFETCH(QString, headCoupon);
        QFETCH(QStringList, expected);
        // A fresh session per row, so definitions set here never reach another row.
        PosSession session;
        session.setCouponDefinitions(terminal());
        const Coupons::Offer offer = Coupons::orderOffer(session, member, headCoupon);
        QVERIFY(offer.columnVisible);
        QCOMPARE(buttons(offer), expected);
    }

    // The column depends on the session's definitions, not on the member's coupons. An entity of
    // definition 5 still hides it when the session has no definitions.
    void noDefinitionsHideTheColumn()
    {
        PosSession session;
        QVERIFY(!Coupons::orderOffer(session, { entity("501", "5") }, QString()).columnVisible);
        QVERIFY(!Coupons::lineOffer({}, { entity("501", "5") }, {}, LineFixtures::cartLine())
                     .columnVisible);
        // Coupons that all get no button still show the column (and its number entry).
        const Coupons::Offer none = Coupons::orderOffer(session, {}, QString());
        // none was taken before this call, with no definitions in the session. The two offers
        // therefore differ only in the single free definition, which shows the column but makes no
        // button.
        session.setCouponDefinitions({ definition("2", "PUBLIC", "FREE") });
        const Coupons::Offer freeOnly = Coupons::orderOffer(session, {}, QString());
        QVERIFY(!none.columnVisible);
        QVERIFY(freeOnly.columnVisible);
        QVERIFY(freeOnly.buttons.isEmpty());
    }

    // others are the cart's other lines; line is the one the dialog is opened for and is appended
    // to the cart in lineOffer.
    void lineOffer_data()
    {
        QTest::addColumn<QVector<CouponEntity>>("member");
        QTest::addColumn<QVector<OrderLineCreateRequest>>("others");
        QTest::addColumn<OrderLineCreateRequest>("line");
        QTest::addColumn<QStringList>("expected");

        // A cart line with no coupon on it, so nothing starts checked.
        const OrderLineCreateRequest plain = LineFixtures::cartLine();
        // Free coupons and empty kinds stay here; bearer and bare member coupons do not.
        QTest::newRow("terminal only")
            << QVector<CouponEntity>() << QVector<OrderLineCreateRequest>() << plain
            << QStringList { "1", "2", "3", "4" };
        // Member buttons keep the member's order: 503 before 501, even though 7 sorts after 5.
        QTest::newRow("member's free coupon kept")
            << QVector<CouponEntity> { entity("503", "7"), entity("501", "5") }
            << QVector<OrderLineCreateRequest>() << plain
            << QStringList { "1", "2", "3", "4", "7+503", "5+501" };
        // Entity 501 is already on another line and disappears. 502, of the same definition 5,
        // stays because it is a different entity.
        QTest::newRow("used by another line dropped")
            << QVector<CouponEntity> { entity("501", "5"), entity("502", "5") }
            << QVector<OrderLineCreateRequest> { couponed("501") } << plain
            << QStringList { "1", "2", "3", "4", "5+502" };
        // The line's own coupon is not counted as another line's use: it stays offered and is
        // checked.
        QTest::newRow("this line's own offered and checked")
            << QVector<CouponEntity> { entity("501", "5") } << QVector<OrderLineCreateRequest> {}
            << couponed("501") << QStringList { "1", "2", "3", "4", "5+501!" };
        // A definition id on the line checks that public button, much as a head id does for the
        // whole order.
        QTest::newRow("line's public coupon checked")
            << QVector<CouponEntity>() << QVector<OrderLineCreateRequest>() << couponed("4")
            << QStringList { "1", "2", "3", "4!" };
    }
    // The cart holds the others followed by the line itself. lineOffer must therefore tell the
    // line apart from the other cart lines to keep its own coupon.
    void lineOffer()
    {
        QFETCH(QVector<CouponEntity>, member);
        QFETCH(QVector<OrderLineCreateRequest>, others);
        QFETCH(OrderLineCreateRequest, line);
        QFETCH(QStringList, expected);
        QVector<OrderLineCreateRequest> cart = others;
        cart.append(line);
        // Unlike orderOffer, this takes the definitions directly instead of a session.
        const Coupons::Offer offer = Coupons::lineOffer(terminal(), member, cart, line);
        QVERIFY(offer.columnVisible);
        QCOMPARE(buttons(offer), expected);
    }

    void buttonTexts()
    {
        // Benefit kinds are matched case-sensitively: "discount_percent" and unknown kinds give an
        // empty label.
        QCOMPARE(couponBenefitLabel("FREE"), QStringLiteral("赠送"));
        QCOMPARE(couponBenefitLabel("DISCOUNT_AMOUNT"), QStringLiteral("优惠金额"));
        QCOMPARE(couponBenefitLabel("DISCOUNT_PERCENT"), QStringLiteral("优惠折扣"));
        QCOMPARE(couponBenefitLabel("discount_percent"), QString());
        QCOMPARE(couponBenefitLabel("OTHER"), QString());

        // A percent benefit shows its number with "%" (85 becomes "85%"). An amount shows two
        // decimals with "元" (10 becomes "10.00元"). A free coupon shows only its label, with no
        // number.
        QCOMPARE(Coupons::lineButtonBenefit(definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85)),
            QStringLiteral("优惠折扣:85%"));
        QCOMPARE(Coupons::lineButtonBenefit(definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10)),
            QStringLiteral("优惠金额:10.00元"));
        QCOMPARE(
            Coupons::lineButtonBenefit(definition("2", "PUBLIC", "FREE")), QStringLiteral("赠送"));

        // Each look is compared as five strings in a fixed order: colour, picture, kind caption,
        // benefit and unit. Public, private and bearer kinds each get their own colour and
        // picture.
        const Coupons::OrderButtonLook percent
            = Coupons::orderButtonLook(definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85));
        QCOMPARE(QStringList({ percent.colour, percent.picture, percent.kindCaption,
                     percent.benefit, percent.benefitUnit }),
            QStringList({ "#3399ff", "普通优惠券", " ", "85", "折" }));
        const Coupons::OrderButtonLook member
            = Coupons::orderButtonLook(definition("5", "PRIVATE", "DISCOUNT_AMOUNT", 5));
        QCOMPARE(QStringList({ member.colour, member.picture, member.kindCaption, member.benefit,
                     member.benefitUnit }),
            QStringList({ "#ff9900", "会员专享", "会员", "5.00", "元" }));
        const Coupons::OrderButtonLook bearer
            = Coupons::orderButtonLook(definition("6", "ANONYMOUS", "FREE"));
        // A free coupon has no number, so both benefit and unit come back empty.
        QCOMPARE(QStringList({ bearer.colour, bearer.picture, bearer.kindCaption, bearer.benefit,
                     bearer.benefitUnit }),
            QStringList({ "#1aad3e", "扫码专用", "不记名", "", "" }));
    }

    void findRequest()
    {
        // The entered number is trimmed of spaces and tabs ("  6001 \t" becomes "6001"). It is
        // sent as a one-element ids array with isAvailable set to true.
        const CouponEntityFindRequest request = Coupons::findRequest(QStringLiteral("  6001 \t"));
        QCOMPARE(request.method, QStringLiteral("api.pos.promotion.couponEntity.find"));
        QCOMPARE(request.params.value("ids").toArray(), QJsonArray { "6001" });
        QCOMPARE(request.params.value("isAvailable").toBool(), true);
    }

    // kind holds a Coupons::Lookup kind as an int. text is the message expected, or empty. added
    // is "definition+entity" when a button is added.
    void lookup_data()
    {
        QTest::addColumn<bool>("lineDialog");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QVector<CouponEntity>>("found");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added"); // id+entity of the new button

        const QString notFound
            = QStringLiteral("查询无此优惠券，该优惠券可能已使用或者已过期，请确认后再重试!");
        // Converted to int so they fit the int column that lookup() compares against.
        const int clear = Coupons::Lookup::ClearEntry;
        const int message = Coupons::Lookup::Message;
        const int nothing = Coupons::Lookup::Nothing;
        const int add = Coupons::Lookup::AddChecked;
        // Each row is made twice, once for each dialog, with names prefixed "order: " or "line: ".
        // The two dialogs differ on no match, two matches, an unknown definition and a free
        // coupon. A reply "0501" is expected to match the shown entity 501.
        for (const bool line : { false, true }) {
            const char *const dialog = line ? "line: " : "order: ";
            // Returns a pointer to the new row with the dialog flag already in its first column,
            // so each row below can go on with *row(...) << ....
            auto row = [&](const char *name) {
                return &(QTest::newRow(qPrintable(QString::fromLatin1(dialog) + name)) << line);
            };
            *row("failed") << true << QVector<CouponEntity> { entity("601", "1") } << clear
                           << QString() << QString();
            // The whole order says why; the line dialog empties the entry silently.
            *row("none") << false << QVector<CouponEntity>() << (line ? clear : message)
                         << (line ? QString() : notFound) << QString();
            *row("two") << false << QVector<CouponEntity> { entity("601", "1"), entity("602", "1") }
                        << (line ? clear : message) << (line ? QString() : notFound) << QString();
            *row("unknown definition")
                << false << QVector<CouponEntity> { entity("601", "99") }
                << (line ? message : clear) << (line ? notFound : QString()) << QString();
            *row("free") << false << QVector<CouponEntity> { entity("601", "2") }
                         << (line ? add : message)
                         << (line ? QString() : QStringLiteral("免费券无法针对整单使用!"))
                         << (line ? QStringLiteral("2+601") : QString());
            *row("on a button") << false << QVector<CouponEntity> { entity("501", "5") } << nothing
                                << QString() << QString();
            *row("on a button, other notation")
                << false << QVector<CouponEntity> { entity("0501", "5") } << nothing << QString()
                << QString();
            *row("new bearer coupon") << false << QVector<CouponEntity> { entity("601", "6") }
                                      << add << QString() << QStringLiteral("6+601");
            *row("new public coupon") << false << QVector<CouponEntity> { entity("602", "1") }
                                      << add << QString() << QStringLiteral("1+602");
        }
        // Only a line can be in another line's use.
        QTest::newRow("line: on another cart line")
            << true << false << QVector<CouponEntity> { entity("701", "5") } << nothing << QString()
            << QString();
        // Entity 701 is on a cart line in the line dialog's cart. The order lookup is given no
        // cart, so the same reply adds a new button there.
        QTest::newRow("order: cart lines not looked at")
            << false << false << QVector<CouponEntity> { entity("701", "5") } << add << QString()
            << QStringLiteral("5+701");
    }
    void lookup()
    {
        QFETCH(bool, lineDialog);
        QFETCH(bool, failed);
        QFETCH(QVector<CouponEntity>, found);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, added);

        PosSession session;
        session.setCouponDefinitions(terminal());
        // The buttons already on the dialog: definition 1, and definition 5 with entity 501. The
        // "on a button" rows match against these.
        const QVector<CouponDefinition> shown { definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10),
            Coupons::withEntity(
                definition("5", "PRIVATE", "DISCOUNT_AMOUNT", 5), entity("501", "5")) };
        const OrderLineCreateRequest line = LineFixtures::cartLine();
        // The line lookup gets a cart with another line using 701, plus the line itself. The order
        // lookup gets only the session, the reply and the shown buttons.
        const Coupons::Lookup lookup = lineDialog
            ? Coupons::lineLookup(
                session, failed, reply(found), shown, { couponed("701"), line }, line)
            : Coupons::orderLookup(session, failed, reply(found), shown);
        QCOMPARE(int(lookup.kind), kind);
        QCOMPARE(lookup.text, text);
        // Whenever a message text is given, a title must come with it.
        if (!text.isEmpty())
            QVERIFY(!lookup.title.isEmpty());
        // A new button is named the way buttons() names it, for example "6+601" for entity 601 of
        // definition 6.
        if (kind == Coupons::Lookup::AddChecked) {
            QCOMPARE(
                lookup.coupon.getId() + QLatin1Char('+') + Coupons::entity(lookup.coupon).getId(),
                added);
            // The definition is the terminal's, not the reply's.
            QCOMPARE(lookup.coupon.getName(),
                session.getCouponDefinition(lookup.coupon.getId()).getName());
        }
    }

    // A public coupon is written by its definition id, even when found by number: entity 602 is
    // not used. Private and bearer coupons with an entity are written by the entity number. The
    // lower-case "private" row expects the same.
    void orderHead_data()
    {
        QTest::addColumn<CouponDefinition>("coupon");
        QTest::addColumn<QString>("objectId");
        QTest::addColumn<QString>("objectType");

        QTest::newRow("public") << definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10) << "1"
                                << "COUPON_DEFINITION";
        QTest::newRow("public found by number") << Coupons::withEntity(
            definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10), entity("602", "1"))
                                                << "1"
                                                << "COUPON_DEFINITION";
        QTest::newRow("private with entity") << Coupons::withEntity(
            definition("5", "private", "DISCOUNT_PERCENT", 90), entity("501", "5"))
                                             << "501"
                                             << "COUPON_ENTITY";
        QTest::newRow("bearer with entity") << Coupons::withEntity(
            definition("6", "ANONYMOUS", "DISCOUNT_AMOUNT", 20), entity("601", "6"))
                                            << "601"
                                            << "COUPON_ENTITY";
    }
    void orderHead()
    {
        QFETCH(CouponDefinition, coupon);
        QFETCH(QString, objectId);
        QFETCH(QString, objectType);
        // The order number and amount are set beforehand to check that writing a coupon keeps
        // fields it does not own.
        OrderHeadCreateRequest head;
        head.setOrderNumber("2026121300001");
        head.setPromotionObjectAmount(Money::fromFen(123));
        const OrderHeadCreateRequest written = Coupons::writeOrderHead(head, coupon);
        QCOMPARE(written.getPromotionObjectId(), objectId);
        QCOMPARE(written.getPromotionObjectType(), objectType);
        QCOMPARE(written.getPromotionObjectName(), coupon.getName());
        QCOMPARE(written.getIsPromotionObject(), true);
        QCOMPARE(written.getPromotionType(), coupon.getProfitType());
        QCOMPARE(written.getCouponDefinition().toJsonObject(), coupon.toJsonObject());
        QCOMPARE(written.getPromotionObjectAmount(), Money::fromFen(123));
        QCOMPARE(written.getOrderNumber(), QStringLiteral("2026121300001"));
        QCOMPARE(written.method, head.method);

        // No coupon: all six keys go, the amount and the rest stay.
        const OrderHeadCreateRequest cleared
            = Coupons::writeOrderHead(written, CouponDefinition(QString()));
        for (const char *key : { "promotionObjectId", "promotionObjectName", "promotionObjectType",
                 "isPromotionObject", "promotionType", "couponDefinition" })
            QVERIFY2(!cleared.params.contains(QLatin1String(key)), key);
        QCOMPARE(cleared.getPromotionObjectAmount(), Money::fromFen(123));
        QCOMPARE(cleared.getOrderNumber(), QStringLiteral("2026121300001"));
    }

    // Prices are in yuan. Worked values: 85% of 9.99 is 8.4915, expected as 8.49. Amount 20 on
    // 15.00 gives 0, not a negative price. Amount 10 on 15.00 gives 5.00. Only the percent case
    // keeps its rate and enables the discount.
    void couponLine_data()
    {
        QTest::addColumn<CouponDefinition>("coupon");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("discountRate");
        QTest::addColumn<bool>("enableDiscount");

        // A free coupon makes the unit price 0, with rate 1 and no discount.
        QTest::newRow("free") << definition("2", "PUBLIC", "FREE") << 10.0 << 0.0 << 1.0 << false;
        QTest::newRow("percent 85 on 9.99")
            << definition("4", "PUBLIC", "DISCOUNT_PERCENT", 85) << 9.99 << 8.49 << 0.85 << true;
        QTest::newRow("amount 20 on 15.00")
            << definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 20) << 15.0 << 0.0 << 1.0 << false;
        QTest::newRow("amount 10 on 15.00")
            << definition("1", "PUBLIC", "DISCOUNT_AMOUNT", 10) << 15.0 << 5.0 << 1.0 << false;
    }
    void couponLine()
    {
        QFETCH(CouponDefinition, coupon);
        QFETCH(double, listPrice);
        QFETCH(double, unitPrice);
        QFETCH(double, discountRate);
        QFETCH(bool, enableDiscount);
        OrderLineCreateRequest line = LineFixtures::cartLine(QStringLiteral("money"), 3);
        // The line is set up as three units at the list price, so the coupon line's quantity of 1
        // and its amount show that one unit was split off.
        line.setListPrice(listPrice);
        line.setUnitPrice(listPrice);
        line.setAmount(3 * listPrice);
        // Set only so the coupon line can be checked to carry it over.
        line.setRequirementStandard(QStringLiteral("[\"少冰\"]"));

        const OrderLineCreateRequest made = Coupons::couponLine(line, coupon);
        QCOMPARE(made.getQuantity(), 1.0);
        // Compared in fen through Money, so 8.49 yuan is checked to the fen.
        QCOMPARE(made.unitPriceToFen(), Money::fromYuan(unitPrice));
        QCOMPARE(made.amountToFen(), Money::fromYuan(unitPrice));
        QCOMPARE(made.getDiscountRate(), discountRate);
        QCOMPARE(made.getEnableDiscount(), enableDiscount);
        QCOMPARE(made.getPromotionObjectId(), coupon.getId());
        QCOMPARE(made.getPromotionObjectType(), QStringLiteral("COUPON_DEFINITION"));
        QCOMPARE(made.getIsPromotionObject(), true);
        QCOMPARE(made.getPromotionType(), coupon.getProfitType());
        // A record of its own that keeps the rest of the line.
        QVERIFY(!made.getId().isEmpty());
        QVERIFY(made.getId() != line.getId());
        QCOMPARE(made.getItemId(), line.getItemId());
        QCOMPARE(made.getRequirementStandard(), line.getRequirementStandard());

        // The same line with a private coupon and entity 501 must be written by the entity number
        // as COUPON_ENTITY, not by definition id 5.
        const OrderLineCreateRequest entityLine = Coupons::couponLine(line,
            Coupons::withEntity(
                definition("5", "PRIVATE", coupon.getProfitType(), 10), entity("501", "5")));
        QCOMPARE(entityLine.getPromotionObjectId(), QStringLiteral("501"));
        QCOMPARE(entityLine.getPromotionObjectType(), QStringLiteral("COUPON_ENTITY"));
    }
};

POS_TEST_GUILESS_MAIN(TestCoupons)

#include "tst_coupons.moc"
