// Member, coupon, goods and login records: the keys with rules of their own.
#include "core/helpers.h"
#include "records/GoodsRecords.h"
#include "records/LoginRecords.h"
#include "records/MemberRequests.h"
#include "records/Passport.h"
#include "support/guilesssetup.h"

#include <QtTest>

class TestMemberRecords : public QObject
{
    Q_OBJECT

private slots:
    void emptyMemberMeansNoMember()
    {
        const NativeMember member;
        QVERIFY(member.getId().isEmpty());
        // Balance is read through toYuan() and points as a number, and both come out zero here.
        QCOMPARE(member.getBalance().toYuan() + member.getPoint(), 0.0);
        QCOMPARE(member.getLevel().toJsonText(), QStringLiteral("{}"));
        QVERIFY(member.getCouponEntityList().isEmpty());
        // A null level reads as an empty record, the same as a missing one.
        QCOMPARE(NativeMember(QStringLiteral(R"({"level":null})")).getLevel().text,
            QStringLiteral("{}"));
        // The raw JSON value comes back. It is undefined when the key is absent, not null or 0.
        QVERIFY(PointRule().getMaxPercent().isUndefined());
    }

    void memberCompletedAfterLogin()
    {
        Member member(QJsonObject { { "id", "8" }, { "levelId", "2" },
            { "couponEntityList", QJsonArray { QJsonObject { { "id", "c0" } } } } });
        member.setCouponEntityList({});
        QCOMPARE(member.getCouponEntityList().size(), 1); // an empty list keeps the coupons

        CouponEntity first(QJsonObject { { "id", "c1" }, { "couponDefinitionId", "d1" } });
        CouponEntity second(QJsonObject { { "id", "c2" } });
        // A non-empty list replaces the old one: c0 is gone, and c1 and c2 keep their order.
        member.setCouponEntityList({ first, second });
        const QVector<CouponEntity> coupons = member.getCouponEntityList();
        QCOMPARE(coupons.size(), 2);
        QCOMPARE(coupons.at(0).getCouponDefinitionId(), QStringLiteral("d1"));
        QCOMPARE(coupons.at(1).getId(), QStringLiteral("c2"));

        MemberLevel level(QJsonObject {
            { "id", "2" }, { "pricingMethod", "MEMBER_PRICE" }, { "memberPrice", "3" } });
        member.setLevel(level);
        PointRule rule(QJsonObject { { "id", "4" }, { "maxPercent", 50 } });
        member.setPointRule(rule);
        QCOMPARE(member.getLevel().getMemberPrice(), QStringLiteral("3"));
        QCOMPARE(member.getPointRule().getMaxPercent(), QJsonValue(50));

        const NativeMember copy = member; // a Member is a NativeMember
        // The copy keeps the id read through the base type.
        QCOMPARE(copy.getId(), QStringLiteral("8"));

        const MemberDetail detail(QStringLiteral(R"({"balance":12.5,"couponEntityList":[{},1]})"));
        // MemberDetail's balance is a plain number. The non-object 1 in its list still counts as a
        // coupon, giving two.
        QCOMPARE(detail.getBalance(), 12.5);
        QCOMPARE(detail.getCouponEntityList().size(), 2);
    }

    void couponRecords()
    {
        const CouponDefinition definition(QStringLiteral(
            R"({"id":"5","profitType":"discount_amount","profitQuantity":3,"extend":null})"));
        // A lower-case profitType reads upper-cased.
        QCOMPARE(definition.getProfitType(), QStringLiteral("DISCOUNT_AMOUNT"));
        QCOMPARE(definition.getProfitQuantity(), 3.0);
        // A null key is contained but has no value. jsonValue of a missing key is undefined, and
        // profitQuantity written as 3 reads 3.0.
        QVERIFY(definition.jsonContains("extend"));
        QVERIFY(!definition.hasValue("extend"));
        QVERIFY(!definition.jsonContains("other"));
        QVERIFY(definition.jsonValue("other").isUndefined());
        QCOMPARE(definition.jsonValue("profitQuantity"), QJsonValue(3));

        // An empty array gives no entities. An empty object and the number 5 each give an entity
        // with no id.
        QVERIFY(CouponEntity::fromJsonArray(QJsonArray()).isEmpty());
        const QVector<CouponEntity> entities
            = CouponEntity::fromJsonArray(QJsonArray { QJsonObject(), 5 });
        QCOMPARE(entities.size(), 2);
        QVERIFY(entities.at(0).getId().isEmpty() && entities.at(1).getId().isEmpty());

        CouponEntityFindRequest find;
        find.setIds({ "880012" });
        find.setIsAvailable(true);
        QCOMPARE(CouponEntityFindRequest::methodName(),
            QStringLiteral("api.pos.promotion.couponEntity.find"));
        // The ids are written as an array and isAvailable as a JSON boolean, with the keys sorted.
        QCOMPARE(find.toJsonText(), QStringLiteral(R"({"ids":["880012"],"isAvailable":true})"));
    }

    void idToStringWidensWithSign_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("positive") << 2147483647 << "2147483647";
        // The int is widened with its sign to an unsigned 64-bit value. So -1 becomes 2^64 − 1,
        // and the int minimum becomes 2^64 − 2^31 = 18446744071562067968.
        QTest::newRow("minus one") << -1 << "18446744073709551615";
        QTest::newRow("int min") << int(-2147483647 - 1) << "18446744071562067968";
    }
    void idToStringWidensWithSign()
    {
        QFETCH(int, value);
        QTEST(idToString(value), "text");
    }

    void itemFromRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("item");
        // The id key is always written, as "" for an empty row.
        QTest::newRow("empty row") << "{}"
                                   << R"({"id":""})";
        // Upper-case columns map to camel-case keys.
        QTest::newRow("texts")
            << R"({"ITEM_ID":"7","ITEM_CATEGORY_ID":"3","NAME":"可乐","UOM":"瓶"})"
            << R"({"categoryId":"3","id":"7","name":"可乐","uom":"瓶"})";
        // Null and missing columns leave their keys out.
        QTest::newRow("null and missing columns")
            << R"({"ITEM_ID":"7","UNIT_PRICE":null,"SPEC_CODE":null})"
            << R"({"id":"7"})";
        // Price text becomes a number: UNIT_PRICE "8.50" writes retailPrice 8.5, and "7.00000"
        // writes 7.
        QTest::newRow("prices")
            << R"({"ITEM_ID":"7","UNIT_PRICE":"8.50","MEMBER_PRICE3":"7.00000"})"
            << R"({"id":"7","memberPrice3":7,"retailPrice":8.5})";
        // "1" reads true, while "0" and empty text read false.
        QTest::newRow("flags")
            << R"({"ITEM_ID":"1","ENABLE_POINT_BUY":"1","ENABLE_AMOUNT_BUY":"0",
                                     "ENABLE_MIX_BUY":""})"
            << R"({"enableAmountBuy":false,"enableMixBuy":false,"enablePointBuy":true,"id":"1"})";
        // Words read false, even "nan".
        QTest::newRow("flag words")
            << R"({"ITEM_ID":"1","ENABLE_POINT_BUY":"yes","ENABLE_MIX_BUY":"nan"})"
            << R"({"enableMixBuy":false,"enablePointBuy":false,"id":"1"})";
        // Point values are cut toward zero: 12.9 gives 12 and -3.7 gives -3.
        QTest::newRow("points truncated")
            << R"({"ITEM_ID":"1","POINT_BUY_VALUE":"12.9","MIX_BUY_POINT":"-3.7"})"
            << R"({"id":"1","mixBuyPoint":-3,"pointBuyValue":12})";
        // 3e9 is beyond int, so the point value is 0.
        QTest::newRow("points beyond int") << R"({"ITEM_ID":"1","POINT_BUY_VALUE":"3e9"})"
                                           << R"({"id":"1","pointBuyValue":0})";
        // Columns must be text. A numeric id writes "", a numeric name writes "" and a numeric
        // price writes 0, yet all three keys are kept.
        QTest::newRow("not text") << R"({"ITEM_ID":7,"NAME":5,"UNIT_PRICE":8.5})"
                                  << R"({"id":"","name":"","retailPrice":0})";
        // Columns with no mapping are dropped.
        QTest::newRow("columns it skips")
            << R"({"ITEM_ID":"1","BOTTOM_DISCOUNT":"0.8","PARENT_ID":"2"})"
            << R"({"id":"1"})";
    }
    void itemFromRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, item);
        const QJsonObject rowObject = stringToJson(row);
        QCOMPARE(::itemFromRow(rowObject).toJsonObject(), stringToJson(item));
        // Two calls on the same row write the same text.
        QCOMPARE(::itemFromRow(rowObject).toJsonText(), ::itemFromRow(rowObject).toJsonText());
    }

    void loginRequests()
    {
        PosLoginRequest login;
        QVERIFY(!login.hasPassword());
        login.setPassword(QString());
        // Setting a null QString still makes the password present.
        QVERIFY(login.hasPassword());
        QCOMPARE(login.method, QStringLiteral("api.pos.pos.login"));
        QCOMPARE(ApplicationAllListByUserIdGetRequest().toJsonObject(), QJsonObject());

        CouponDefinitionFindRequest definitions;
        // pageSize is text, and "0" is written as given.
        definitions.setPageSize(QStringLiteral("0"));
        QCOMPARE(definitions.toJsonText(), QStringLiteral(R"({"pageSize":"0"})"));

        QVERIFY(AuthListByLoginResponse(QJsonObject()).getResult().isEmpty());

        ClerkFindRequest clerks;
        clerks.setShopId(QStringLiteral("31"));
        QCOMPARE(clerks.toJsonText(), QStringLiteral(R"({"shopId":"31"})"));
        QCOMPARE(
            ClerkFindRequest::methodName(), QStringLiteral("api.pos.humanresource.clerk.find"));
        const Clerk clerk(QStringLiteral(R"({"userId":"9","userName":"小王","extra":[1]})"));
        // isSalesman is absent, so it reads false. The extra key is read by no getter, yet it
        // survives the copy.
        QVERIFY(!clerk.getIsSalesman());
        QCOMPARE(clerk.getUserName(), QStringLiteral("小王"));
        QVERIFY(Clerk(clerk).hasValue("extra"));

        MembershipNewRechargeRequest recharge;
        recharge.setPoint(QStringLiteral("0"));
        // The point is text, and "0" comes back unchanged.
        QCOMPARE(recharge.getPoint(), QStringLiteral("0"));
        // The one value the cloud treats as the probe of the log-in and the password change.
        QCOMPARE(TransactionPasswordVerifyRequest::probePassword(),
            QStringLiteral("{3A7C1B04-88E2-4D6F-9C15-70B2AF4E8D61}"));
    }

    void passport()
    {
        Passport passport(QJsonObject {
            { "id", "s1" }, { "userId", "u1" }, { "tenantId", 5 }, { "other", "kept" } });
        passport.setAccount(QStringLiteral("cashier"));
        passport.setPassword(QStringLiteral("e14fcd72fc01736928c70c08a0328de5"));
        QCOMPARE(passport.getId(), QStringLiteral("s1"));
        // tenantId is a number, so the text getter reads "". The tenant number is missing
        // altogether.
        QVERIFY(passport.getTenantId().isEmpty());
        QVERIFY(passport.getTenantNumber().isEmpty());
        QCOMPARE(passport.getAccount(), QStringLiteral("cashier"));
        // Keys the passport never reads stay in its JSON.
        QVERIFY(passport.hasValue("other"));
        QVERIFY(!passport.text.contains("cashier")); // text stays what it was built from
    }
};

POS_TEST_GUILESS_MAIN(TestMemberRecords)
#include "tst_memberrecords.moc"
