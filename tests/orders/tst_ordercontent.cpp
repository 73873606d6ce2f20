// The order content every finished order is stored and uploaded as: its keys, number formats and
// presence rules, the upload copy, and the records rebuilt from a stored content.
#include "core/helpers.h"
#include "core/ids.h"
#include "core/version.h"
#include "orders/ordercontent.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QtTest>
#include <time.h>

namespace {

// Text in this pattern, as the sale head's orderTime holds it, is what the build turns into epoch
// milliseconds; dateId uses yyyyMMdd from the same pinned clock.
const QString timePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Every difference between two JSON values, one line each with the path of the key; key order
// does not count, JSON kinds do ("1" is not 1).
QStringList differences(
    const QJsonValue &actual, const QJsonValue &expected, const QString &path = QStringLiteral("$"))
{
    // For two objects, the expected keys are walked first, reporting a missing key or recursing
    // with the key appended to the path, and then the actual keys are walked for extras, so every
    // mismatch is listed, not just the first.
    if (actual.isObject() && expected.isObject()) {
        const QJsonObject a = actual.toObject();
        const QJsonObject e = expected.toObject();
        QStringList out;
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!a.contains(it.key()))
                out << path + "." + it.key() + ": missing";
            else
                out << differences(a.value(it.key()), it.value(), path + "." + it.key());
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            // The value is printed inside a one-key object so that the message shows its JSON
            // form, with text quoted and a number bare.
            if (!e.contains(it.key()))
                out << path + "." + it.key() + ": unexpected " + jsonToString({ { "v", *it } });
        }
        return out;
    }
    // Arrays are compared by index: a length difference is reported once and only the shared
    // prefix is compared, so for [1,2,3] against [1,2] the third element gets no line of its own.
    if (actual.isArray() && expected.isArray()) {
        const QJsonArray a = actual.toArray();
        const QJsonArray e = expected.toArray();
        QStringList out;
        if (a.size() != e.size())
            out << path + QStringLiteral(": %1 elements, expected %2").arg(a.size()).arg(e.size());
        for (int i = 0; i < qMin(a.size(), e.size()); ++i)
            out << differences(a.at(i), e.at(i), path + QStringLiteral("[%1]").arg(i));
        return out;
    }
    // Everything else, including a kind mismatch such as object against array or "1" against 1,
    // falls to QJsonValue equality and gives one line showing both values.
    if (actual == expected)
        return {};
    return { path + ": " + jsonToString({ { "v", actual } }) + " expected "
        + jsonToString({ { "v", expected } }) };
}

// do/while(false) makes the macro a single statement after if or else; QVERIFY2 returns from the
// calling function on failure, so the macro belongs only in void test slots.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const QStringList found = differences(actual, expected);                                   \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));                      \
    } while (false)

// Applies a patch to a record's keys: a null value removes the key.
template<typename Record> void patch(Record &record, const QJsonObject &changes)
{
    // Works on params, the JSON behind the record's setters, so a test can store a value of any
    // JSON kind, such as memberId as a number, or make a key absent rather than null.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it->isNull())
            record.params.remove(it.key());
        else
            record.params.insert(it.key(), *it);
    }
}

// Every key of expected is checked; a null expectation means the key must be absent.
void checkKeys(const QJsonObject &actual, const QJsonObject &expected)
{
    // Keys not named in expected are not looked at. A non-null expectation that is missing from
    // actual still fails, because value() of a missing key is undefined and differs from it; the
    // key itself is the path in the message.
    QStringList found;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it->isNull() && actual.contains(it.key()))
            found << it.key() + ": should be absent";
        else if (!it->isNull())
            found << differences(actual.value(it.key()), *it, it.key());
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// ---- the sale of the golden content: a member, a channel, a coupon promotion, a weighed line ----

OrderHeadCreateRequest saleHead()
{
    // The sale behind every golden value; the test clock pins now(), so orderTime and dateId are
    // fixed text.
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("2024030500012"));
    head.setType(QStringLiteral("STANDARD"));
    // 2024-03-05 10:30:00 local time, which the golden content holds as 1709605800000.
    head.setOrderTime(PosClock::now().toString(timePattern));
    head.setDateId(PosClock::now().toString(QStringLiteral("yyyyMMdd")));
    head.setPosId(QStringLiteral("7001"));
    head.setShopId(QStringLiteral("31"));
    head.setCashierUserId(QStringLiteral("10002"));
    head.setSalesPersonId(QStringLiteral("10005"));
    // The golden head has salesPersonId but no salesPersonName, and no isMember key although one
    // is set below.
    head.setSalesPersonName(QStringLiteral("李四"));
    head.setMemberId(QStringLiteral("880001"));
    head.setMemberName(QStringLiteral("王五"));
    head.setIsMember(true);
    NativeMember member;
    member.setName(QStringLiteral("王五"));
    member.setMobilePhone(QStringLiteral("13800000000"));
    member.setCardNumber(QStringLiteral("C0001"));
    // The member block reaches the head as memberNumber from the card number, memberRemainingPoint
    // "1520.50" and memberBalance "12345.67".
    member.setPoint(1520.5);
    member.setBalance(Money::fromYuan(12345.67));
    head.setMember(member);
    // Written with three decimals, "0.900".
    head.setDiscountRate(0.9);
    head.setTotalAmount(Money::fromYuan(128.5));
    head.setRevenueAmount(Money::fromYuan(115.65));
    head.setTotalCount(6);
    head.setReferenceId(QStringLiteral("9001"));
    head.setChannelId(QStringLiteral("55"));
    head.setChannelName(QStringLiteral("美团"));
    head.setIsPaid(true);
    head.setShiftType(QStringLiteral("EARLY"));
    head.setSummary(QStringLiteral(" 少冰 "));
    head.setTotalPoint(128);
    // Head points are written whole: 115.6 becomes "116" and totalPoint 128 stays "128".
    head.setRevenuePoint(115.6);
    head.setPromotionObjectId(QStringLiteral("4401"));
    head.setPromotionObjectType(QStringLiteral("COUPON"));
    head.setPromotionObjectName(QStringLiteral("满100减10"));
    // Unlike the head's other amounts, promotionObjectAmount is written as a JSON number, 10.
    head.setPromotionObjectAmount(Money::fromYuan(10));
    head.setIsPromotion(true);
    // Neither numberSlip nor couponDefinition has a key in the golden head.
    head.setNumberSlip(QStringLiteral("A12"));
    head.setCouponDefinition(CouponDefinition(QJsonObject { { "id", "4401" } }));
    return head;
}

// unitPrice and amount are derived from price, rate and quantity and appear in five-decimal form;
// the built line's enableDiscount follows the written rate, not the flag set here.
OrderLineCreateRequest goodsLine(
    const QString &itemId, const QString &name, double quantity, double price, double rate)
{
    OrderLineCreateRequest line;
    line.setItemId(itemId);
    line.setItemName(name);
    line.setItemUom(QStringLiteral("件"));
    line.setItemNumber(QStringLiteral("69") + itemId);
    line.setProductId(QStringLiteral("P") + itemId);
    line.setQuantity(quantity);
    line.setListPrice(price);
    line.setUnitPrice(price * rate);
    line.setAmount(price * rate * quantity);
    line.setDiscountRate(rate);
    line.setEnableDiscount(rate < 1);
    // memberPrice1 never appears in a golden line.
    line.setMemberPrice1(price);
    return line;
}

QVector<OrderLineCreateRequest> saleLines()
{
    // 12.5 × 0.85 = 10.625 per unit and 21.25 for two, written "10.62500" and "21.25000"; the rate
    // stays "0.85" and the line is discounted.
    OrderLineCreateRequest counted
        = goodsLine(QStringLiteral("1001"), QStringLiteral("可乐"), 2, 12.5, 0.85);
    counted.setSpecCode(QStringLiteral("500ml"));
    counted.setCategoryId(QStringLiteral("3001"));
    counted.setListPoint(10);
    counted.setUnitPoint(8);
    counted.setPoint(16);
    counted.setRequirementIds(QStringLiteral("77,78"));
    counted.setRequirementStandard(QStringLiteral("少冰,去糖"));
    counted.setPromotionObjectId(QStringLiteral("4401"));
    counted.setPromotionObjectName(QStringLiteral("满100减10"));
    counted.setPromotionObjectType(QStringLiteral("COUPON"));
    counted.setIsPromotionObject(true);
    counted.setPromotionType(QStringLiteral("COUPON"));

    // A WEIGHT line writes its quantity with two decimals, "1.50", and 39.8 × 1.5 as "59.70000";
    // pricingMethod itself is never written.
    OrderLineCreateRequest weighed
        = goodsLine(QStringLiteral("1002"), QStringLiteral("苹果"), 1.5, 39.8, 1);
    weighed.setPricingMethod(QStringLiteral("WEIGHT"));
    weighed.setItemUom(QStringLiteral("千克"));
    // Category "0" is not an id, so the built line has no categoryId key.
    weighed.setCategoryId(QStringLiteral("0"));

    // Rate 0.999 is written "1" and the line is not discounted, though its unit price stays 7.992.
    OrderLineCreateRequest almostFull
        = goodsLine(QStringLiteral("1003"), QStringLiteral("面包"), 1, 8, 0.999);
    // Rate 0.998 is written "1.00" and the line stays discounted; the round-trip test finds this
    // line at index 3.
    OrderLineCreateRequest rounded
        = goodsLine(QStringLiteral("1004"), QStringLiteral("牛奶"), 1, 6, 0.998);
    // 2 × 0.005 = 0.01 per unit, while the rate itself is written "1" and the line is not
    // discounted.
    OrderLineCreateRequest tiny
        = goodsLine(QStringLiteral("1005"), QStringLiteral("糖"), 1, 2, 0.005);
    // Rate 0 gives a unit price of "0.00000" and a written rate of "1", alongside isGift true.
    OrderLineCreateRequest gift
        = goodsLine(QStringLiteral("1006"), QStringLiteral("赠品"), 1, 3, 0);
    gift.setIsGift(true);
    // Later tests rely on this order: the first line is the counted one, the second is the weighed
    // one and the fourth has the "1.00" rate.
    return { counted, weighed, almostFull, rounded, tiny, gift };
}

// Cash 50, third-pay 55.65 and ticket 10 make the 115.65 total; discountAmount has no key in the
// golden payment head, while takeoutAmount is written "0.00" although it is never set.
PaymentHeadRecord salePaymentHead()
{
    PaymentHeadRecord head;
    head.setTotalAmount(Money::fromYuan(115.65));
    head.setCashAmount(Money::fromYuan(50));
    head.setBankAmount(Money::fromYuan(0));
    head.setCardAmount(Money::fromYuan(0));
    head.setPointAmount(Money::fromYuan(0));
    head.setPointUsed(0);
    head.setTicketAmount(Money::fromYuan(10));
    head.setOtherAmount(Money::fromYuan(0));
    // addPoint 115 is written "115.00" and pointUsed 0 as "0.00", unlike the head's whole-number
    // points.
    head.setAddPoint(115);
    head.setThirdpayAmount(Money::fromYuan(55.65));
    head.setDiscountAmount(Money::fromYuan(12.85));
    return head;
}

QVector<PaymentLineCreateRequest> salePaymentLines()
{
    PaymentLineCreateRequest cash;
    cash.setType(QStringLiteral("CASH"));
    cash.setPaymentMethod(QStringLiteral("CASH"));
    cash.setAmount(Money::fromYuan(50));
    // oddAmount and actualPayAmount stay off the built line; the content's own oddAmount comes
    // from checkoutContent.
    cash.setOddAmount(Money::fromYuan(4.5));
    cash.setActualPayAmount(Money::fromYuan(54.5));
    cash.setCapitalAccountId(QStringLiteral("6001"));

    PaymentLineCreateRequest wallet;
    wallet.setType(QStringLiteral("THIRD_PAY"));
    wallet.setPaymentMethod(QStringLiteral("WECHAT"));
    wallet.setAmount(Money::fromYuan(55.65));
    wallet.setCapitalAccountId(QStringLiteral("6003"));
    wallet.setPaymentOrderId(QStringLiteral("PO-1"));
    wallet.setPaymentTransactionId(QStringLiteral("TX-1"));
    // isOnline has no key in the golden payment line.
    wallet.setIsOnline(true);

    PaymentLineCreateRequest coupon;
    coupon.setType(QStringLiteral("TICKET"));
    coupon.setPaymentMethod(QStringLiteral("NONE"));
    coupon.setAmount(Money::fromYuan(10));
    coupon.setSummary(QStringLiteral("满100减10券"));
    coupon.setGrouponId(QStringLiteral("7701"));
    coupon.setGrouponCode(QStringLiteral("GC123"));
    return { cash, wallet, coupon };
}

// The pointers address the vector's own elements and stay valid only while that vector is neither
// resized nor destroyed.
QVector<PaymentLineCreateRequest *> pointersTo(QVector<PaymentLineCreateRequest> &lines)
{
    QVector<PaymentLineCreateRequest *> pointers;
    for (PaymentLineCreateRequest &line : lines)
        pointers.append(&line);
    return pointers;
}

// The content as the checkout stores it: both builders' parts, the change and the version.
QJsonObject checkoutContent(const OrderHeadCreateRequest &head,
    const QVector<OrderLineCreateRequest> &lines, const PaymentHeadRecord &paymentHead,
    QVector<PaymentLineCreateRequest> paymentLines)
{
    // Payment keys are copied over the order payload, and on a clash the payment value replaces
    // the order's; paymentLines is taken by value, so the pointers made from it live for the whole
    // call.
    QJsonObject content = buildOrderPayload(head, lines);
    const QJsonObject payment = buildPaymentPayload(paymentHead, pointersTo(paymentLines));
    for (auto it = payment.begin(); it != payment.end(); ++it)
        content.insert(it.key(), *it);
    // A fixed change of 4.5, written "4.50"; each build writes it the same, so round trips keep
    // it.
    content.insert(QStringLiteral("oddAmount"), formatMoney(4.5));
    // initTestCase sets APP_VERSION to "1.0.0-test", which matches the golden pos_version.
    content.insert(QStringLiteral("pos_version"), APP_VERSION);
    return content;
}

QJsonObject saleContent()
{
    return checkoutContent(saleHead(), saleLines(), salePaymentHead(), salePaymentLines());
}

// The stored content read back and built again, as a reprint or a return does.
QJsonObject rebuiltContent(const QString &storedText)
{
    // The content is rebuilt through the *FromJson readers; a list missing from the text becomes
    // an empty array through toArray, so no records are rebuilt from it.
    const QJsonObject stored = stringToJson(storedText);
    QVector<OrderLineCreateRequest> lines;
    for (const QJsonValue &line : stored.value("orderLineCreateRequestList").toArray())
        lines.append(orderLineFromJson(line.toObject()));
    QVector<PaymentLineCreateRequest> payments;
    for (const QJsonValue &line : stored.value("paymentLineCreateRequestList").toArray())
        payments.append(paymentLineFromJson(line.toObject()));
    // The rebuilt records pass through the same builders as the sale, so any key a reader drops or
    // defaults shows up in the output.
    return checkoutContent(orderHeadFromJson(stored.value("orderHeadCreateRequest").toObject()),
        lines, paymentHeadFromJson(stored.value("paymentHeadCreateRequest").toObject()), payments);
}

// Numbers are mostly text with fixed decimals: two for money, three for the head's discount rate,
// five for line prices and whole for counts and head points; booleans and promotionObjectAmount
// keep their JSON kinds. orderTime 1709605800000 is 02:30 UTC on the sale day.
const char *goldenText = R"({
  "orderHeadCreateRequest": {
    "orderNumber": "2024030500012", "type": "STANDARD", "orderTime": "1709605800000",
    "dateId": "20240305", "posId": "7001", "shopId": "31", "cashierUserId": "10002",
    "salesPersonId": "10005", "memberId": "880001", "memberNumber": "C0001",
    "memberRemainingPoint": "1520.50", "memberBalance": "12345.67", "memberName": "王五",
    "discountRate": "0.900", "totalAmount": "128.50", "revenueAmount": "115.65",
    "totalCount": "6", "referenceId": "9001", "channelId": "55", "channelName": "美团",
    "isPaid": true, "shiftType": "EARLY", "summary": " 少冰 ", "totalPoint": "128",
    "revenuePoint": "116", "promotionObjectId": "4401", "promotionObjectType": "COUPON",
    "promotionObjectName": "满100减10", "promotionObjectAmount": 10
  },
  "orderLineCreateRequestList": [
    { "itemId": "1001", "itemName": "可乐", "enableDiscount": true, "discountRate": "0.85",
      "itemUom": "件", "itemNumber": "691001", "quantity": "2", "listPrice": "12.50000",
      "unitPrice": "10.62500", "listPoint": "10", "unitPoint": "8", "point": "16",
      "specCode": "500ml", "amount": "21.25000", "productId": "P1001",
      "requirementIds": "77,78", "requirementStandard": "少冰,去糖",
      "promotionObjectId": "4401", "promotionObjectName": "满100减10",
      "promotionObjectType": "COUPON", "isPromotionObject": true, "promotionType": "COUPON",
      "categoryId": "3001" },
    { "itemId": "1002", "itemName": "苹果", "enableDiscount": false, "discountRate": "1",
      "itemUom": "千克", "itemNumber": "691002", "quantity": "1.50", "listPrice": "39.80000",
      "unitPrice": "39.80000", "amount": "59.70000", "productId": "P1002",
      "requirementIds": "", "requirementStandard": "", "promotionObjectId": "",
      "promotionObjectName": "", "promotionObjectType": "", "isPromotionObject": false,
      "promotionType": "" },
    { "itemId": "1003", "itemName": "面包", "enableDiscount": false, "discountRate": "1",
      "itemUom": "件", "itemNumber": "691003", "quantity": "1", "listPrice": "8.00000",
      "unitPrice": "7.99200", "amount": "7.99200", "productId": "P1003",
      "requirementIds": "", "requirementStandard": "", "promotionObjectId": "",
      "promotionObjectName": "", "promotionObjectType": "", "isPromotionObject": false,
      "promotionType": "" },
    { "itemId": "1004", "itemName": "牛奶", "enableDiscount": true, "discountRate": "1.00",
      "itemUom": "件", "itemNumber": "691004", "quantity": "1", "listPrice": "6.00000",
      "unitPrice": "5.98800", "amount": "5.98800", "productId": "P1004",
      "requirementIds": "", "requirementStandard": "", "promotionObjectId": "",
      "promotionObjectName": "", "promotionObjectType": "", "isPromotionObject": false,
      "promotionType": "" },
    { "itemId": "1005", "itemName": "糖", "enableDiscount": false, "discountRate": "1",
      "itemUom": "件", "itemNumber": "691005", "quantity": "1", "listPrice": "2.00000",
      "unitPrice": "0.01000", "amount": "0.01000", "productId": "P1005",
      "requirementIds": "", "requirementStandard": "", "promotionObjectId": "",
      "promotionObjectName": "", "promotionObjectType": "", "isPromotionObject": false,
      "promotionType": "" },
    { "itemId": "1006", "itemName": "赠品", "enableDiscount": false, "discountRate": "1",
      "itemUom": "件", "itemNumber": "691006", "quantity": "1", "listPrice": "3.00000",
      "unitPrice": "0.00000", "isGift": true, "amount": "0.00000", "productId": "P1006",
      "requirementIds": "", "requirementStandard": "", "promotionObjectId": "",
      "promotionObjectName": "", "promotionObjectType": "", "isPromotionObject": false,
      "promotionType": "" }
  ],
  "paymentHeadCreateRequest": {
    "totalAmount": "115.65", "cashAmount": "50.00", "bankAmount": "0.00", "cardAmount": "0.00",
    "pointAmount": "0.00", "pointUsed": "0.00", "ticketAmount": "10.00", "otherAmount": "0.00",
    "addPoint": "115.00", "takeoutAmount": "0.00", "thirdpayAmount": "55.65"
  },
  "paymentLineCreateRequestList": [
    { "amount": "50.00", "type": "CASH", "capitalAccountId": "6001", "paymentMethod": "CASH",
      "returnAmount": "0" },
    { "amount": "55.65", "type": "THIRD_PAY", "capitalAccountId": "6003",
      "paymentMethod": "WECHAT", "returnAmount": "0", "paymentOrderId": "PO-1",
      "paymentTransactionId": "TX-1" },
    { "amount": "10.00", "type": "TICKET", "summary": "满100减10券", "grouponId": "7701",
      "grouponCode": "GC123", "paymentMethod": "NONE", "returnAmount": "0" }
  ],
  "oddAmount": "4.50",
  "pos_version": "1.0.0-test"
})";

} // namespace

// Every slot builds from saleHead() and the other builders afresh, and the pinned clock together
// with the TZ set in main makes every built content repeat exactly.
class TestOrderContent : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // The till stands in UTC+8 at 10:30 on 5 March 2024.
    TestClock m_clock { QDateTime(QDate(2024, 3, 5), QTime(10, 30)) };

private slots:
    void initTestCase()
    {
        // A global build version that every content written afterwards carries.
        APP_VERSION = QStringLiteral("1.0.0-test");
        // Fails here, before any golden comparison, if TZ or the clock is not in effect: 10:30 at
        // UTC+8 must be 1709605800000 ms.
        QCOMPARE(PosClock::now().toMSecsSinceEpoch(), Q_INT64_C(1709605800000));
    }

    void goldenSale()
    {
        const QJsonObject golden = stringToJson(QString::fromUtf8(goldenText));
        // An empty golden object would make every built key look unexpected; this check stops with
        // one clear failure instead.
        QVERIFY(!golden.isEmpty());
        COMPARE_JSON(saleContent(), golden);
    }

    void orderTimeIsLocalTimeInMilliseconds_data()
    {
        QTest::addColumn<QString>("orderTime");
        QTest::addColumn<QString>("expected");
        // The expected value is worked out from 02:30 UTC, the same instant as 10:30 local time.
        QTest::newRow("10:30 in UTC+8 is 02:30 UTC")
            << "2024-03-05 10:30:00"
            << QString::number(
                   QDateTime(QDate(2024, 3, 5), QTime(2, 30), Qt::UTC).toMSecsSinceEpoch());
        // 07:59:59 at UTC+8 is 23:59:59 UTC on the previous day: 1709596799000, which is 2 h 30
        // min 1 s before the sale's instant.
        QTest::newRow("before 08:00 it is the day before in UTC") << "2024-03-05 07:59:59"
                                                                  << "1709596799000";
        // Text that already holds milliseconds, as a rebuilt head carries, passes through
        // unchanged, and so do text in another pattern and empty text.
        QTest::newRow("milliseconds of a rebuilt order stay") << "1709605800000"
                                                              << "1709605800000";
        QTest::newRow("another pattern is kept as it is") << "2024/03/05 10:30"
                                                          << "2024/03/05 10:30";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void orderTimeIsLocalTimeInMilliseconds()
    {
        QFETCH(QString, orderTime);
        QFETCH(QString, expected);
        OrderHeadCreateRequest head = saleHead();
        // Only orderTime differs from the golden sale, so nothing else in the head can shift the
        // result.
        head.setOrderTime(orderTime);
        const QJsonObject out
            = buildOrderPayload(head, saleLines())["orderHeadCreateRequest"].toObject();
        QCOMPARE(out.value("orderTime"), QJsonValue(expected));
    }

    void headPresenceAndFormats_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonObject>("expected");
        // Expected when the member id is not usable: the id, card, points and balance keys are all
        // absent, while memberName is still written.
        const QJsonObject noMember { { "memberId", QJsonValue::Null },
            { "memberNumber", QJsonValue::Null }, { "memberRemainingPoint", QJsonValue::Null },
            { "memberBalance", QJsonValue::Null }, { "memberName", "王五" } };
        // "0", empty text, no value, text containing a letter and a JSON number each count as no
        // id.
        QTest::newRow("member id 0") << QJsonObject { { "memberId", "0" } } << noMember;
        QTest::newRow("member id empty") << QJsonObject { { "memberId", "" } } << noMember;
        QTest::newRow("member id absent")
            << QJsonObject { { "memberId", QJsonValue::Null } } << noMember;
        QTest::newRow("member id not a number")
            << QJsonObject { { "memberId", "88a" } } << noMember;
        QTest::newRow("member id as a JSON number")
            << QJsonObject { { "memberId", 880001 } } << noMember;
        // A member object holding only a card number still gets the points and balance keys, both
        // written "0.00".
        QTest::newRow("member without balance or points")
            << QJsonObject { { "member", QJsonObject { { "cardNumber", "C9" } } } }
            << QJsonObject { { "memberId", "880001" }, { "memberNumber", "C9" },
                   { "memberRemainingPoint", "0.00" }, { "memberBalance", "0.00" } };
        // 1234567.891 becomes "1234567.89" and 99999.995 becomes "99999.99": large values are
        // still written with two decimals.
        QTest::newRow("large balance keeps its cents")
            << QJsonObject { { "member",
                   QJsonObject { { "balance", 1234567.891 }, { "point", 99999.995 } } } }
            << QJsonObject { { "memberBalance", "1234567.89" },
                   { "memberRemainingPoint", "99999.99" } };
        // A channel id without a name drops both channel keys, as does id "0" in the next row.
        QTest::newRow("channel without name") << QJsonObject {
            { "channelId", "123" }, { "channelName", "" }
        } << QJsonObject { { "channelId", QJsonValue::Null }, { "channelName", QJsonValue::Null } };
        QTest::newRow("channel id 0") << QJsonObject { { "channelId", "0" } }
                                      << QJsonObject { { "channelId", QJsonValue::Null },
                                             { "channelName", QJsonValue::Null } };
        // A summary made only of blanks is left out; any other summary is written untrimmed,
        // trailing tab included.
        QTest::newRow("summary of spaces") << QJsonObject { { "summary", "   " } }
                                           << QJsonObject { { "summary", QJsonValue::Null } };
        QTest::newRow("summary with inner spaces") << QJsonObject { { "summary", "  少 冰\t" } }
                                                   << QJsonObject { { "summary", "  少 冰\t" } };
        // A return carries its returnType, originalOrderTime and originalRevenueAmount, the last
        // written "99.50".
        QTest::newRow("return of a whole order")
            << QJsonObject { { "type", "RETURN" }, { "returnType", "ALL" },
                   { "originalOrderTime", "2024-03-01" }, { "originalRevenueAmount", 99.5 } }
            << QJsonObject { { "type", "RETURN" }, { "returnType", "ALL" },
                   { "originalOrderTime", "2024-03-01" }, { "originalRevenueAmount", "99.50" } };
        // An empty returnType and originalOrderTime leave their keys out, and
        // originalRevenueAmount, never set on the sale, stays absent too.
        QTest::newRow("empty return type and original time")
            << QJsonObject { { "returnType", "" }, { "originalOrderTime", "" } }
            << QJsonObject { { "returnType", QJsonValue::Null },
                   { "originalOrderTime", QJsonValue::Null },
                   { "originalRevenueAmount", QJsonValue::Null } };
        // Points are optional: with neither set, neither key is written.
        QTest::newRow("no points") << QJsonObject { { "totalPoint", QJsonValue::Null },
            { "revenuePoint", QJsonValue::Null } }
                                   << QJsonObject { { "totalPoint", QJsonValue::Null },
                                          { "revenuePoint", QJsonValue::Null } };
        // These values are exact binary ties, so the written digits show half-to-even rounding:
        // 0.8125 becomes "0.812", -0.125 "-0.12", 0.375 "0.38", 2.5 "2" and 3.5 "4".
        QTest::newRow("amounts round half to even")
            << QJsonObject { { "discountRate", 0.8125 }, { "totalAmount", -0.125 },
                   { "revenueAmount", 0.375 }, { "totalCount", 2.5 }, { "revenuePoint", 3.5 } }
            << QJsonObject { { "discountRate", "0.812" }, { "totalAmount", "-0.12" },
                   { "revenueAmount", "0.38" }, { "totalCount", "2" }, { "revenuePoint", "4" } };
        // Absent amounts are written as zero in their usual format, and an absent isPaid as false.
        QTest::newRow("amounts absent read 0")
            << QJsonObject { { "discountRate", QJsonValue::Null },
                   { "totalAmount", QJsonValue::Null }, { "isPaid", QJsonValue::Null } }
            << QJsonObject { { "discountRate", "0.000" }, { "totalAmount", "0.00" },
                   { "isPaid", false } };
        // An amount under one fen drops the amount key while the promotion id is still written.
        QTest::newRow("promotion amount under one fen")
            << QJsonObject { { "promotionObjectAmount", 0.004 } }
            << QJsonObject { { "promotionObjectAmount", QJsonValue::Null },
                   { "promotionObjectId", "4401" } };
        // From one fen up, the amount is kept as the JSON number given, 0.01 or 12.5, not as text.
        QTest::newRow("promotion amount of one fen is a number")
            << QJsonObject { { "promotionObjectAmount", 0.01 } }
            << QJsonObject { { "promotionObjectAmount", 0.01 } };
        QTest::newRow("promotion amount 12.5 is a number")
            << QJsonObject { { "promotionObjectAmount", 12.5 } }
            << QJsonObject { { "promotionObjectAmount", 12.5 } };
        // Id "0" together with empty or missing texts drops those three keys, yet the amount 10 is
        // still written.
        QTest::newRow("promotion id 0 and empty texts")
            << QJsonObject { { "promotionObjectId", "0" }, { "promotionObjectType", "" },
                   { "promotionObjectName", QJsonValue::Null } }
            << QJsonObject { { "promotionObjectId", QJsonValue::Null },
                   { "promotionObjectType", QJsonValue::Null },
                   { "promotionObjectName", QJsonValue::Null }, { "promotionObjectAmount", 10 } };
    }
    void headPresenceAndFormats()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonObject, expected);
        OrderHeadCreateRequest head = saleHead();
        // The full sale lines are used; an order without lines writes no promotion at all, as the
        // next test shows.
        patch(head, changes);
        checkKeys(
            buildOrderPayload(head, saleLines())["orderHeadCreateRequest"].toObject(), expected);
    }

    void orderWithoutLinesCarriesNoPromotion()
    {
        const QJsonObject payload = buildOrderPayload(saleHead(), {});
        // QJsonObject::keys() is sorted, so this checks for exactly these two keys; even with no
        // lines, the payload has an empty line array.
        QCOMPARE(payload.keys(),
            QStringList({ "orderHeadCreateRequest", "orderLineCreateRequestList" }));
        QCOMPARE(payload.value("orderLineCreateRequestList"), QJsonValue(QJsonArray()));
        const QJsonObject head = payload.value("orderHeadCreateRequest").toObject();
        // Each key name is its own failure message.
        for (const char *key : { "promotionObjectId", "promotionObjectType", "promotionObjectName",
                 "promotionObjectAmount" })
            QVERIFY2(!head.contains(key), key);
        // Member data survives without lines; only the promotion keys go.
        QCOMPARE(head.value("memberId"), QJsonValue("880001"));
    }

    void lineFormats_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonObject>("expected");
        // Adds a row named after the rate, e.g. "discount rate 0.85", that expects that rate's
        // discount flag and text.
        const auto rate = [](double value, bool discounted, const char *text) {
            QTest::newRow(qPrintable(QStringLiteral("discount rate %1").arg(value)))
                << QJsonObject { { "discountRate", value } }
                << QJsonObject { { "enableDiscount", discounted }, { "discountRate", text } };
        };
        // 0.85, 0.998 and 0.01 are discounted and written with two decimals, 0.998 as "1.00"; 1,
        // 0.999, 0.005, 0 and 1.2 are written "1" and are not discounted.
        rate(0.85, true, "0.85");
        rate(1, false, "1");
        rate(0.999, false, "1");
        rate(0.998, true, "1.00");
        rate(0.01, true, "0.01");
        rate(0.005, false, "1");
        rate(0, false, "1");
        rate(1.2, false, "1");
        // The record's own enableDiscount is overridden by what the rate decides.
        QTest::newRow("discount flag follows the rate, not the record")
            << QJsonObject { { "discountRate", 1 }, { "enableDiscount", true } }
            << QJsonObject { { "enableDiscount", false }, { "discountRate", "1" } };
        // Weighed quantities take two decimals; 0.125 is a binary tie and rounds to the even
        // "0.12".
        QTest::newRow("weighed 1.5") << QJsonObject { { "pricingMethod", "WEIGHT" },
            { "quantity", 1.5 } } << QJsonObject { { "quantity", "1.50" } };
        QTest::newRow("weighed 0.125 rounds to even")
            << QJsonObject { { "pricingMethod", "WEIGHT" }, { "quantity", 0.125 } }
            << QJsonObject { { "quantity", "0.12" } };
        // A counted quantity is written whole, and a return keeps its sign; with no pricingMethod,
        // two rows down, the quantity is written with two decimals like a weighed one.
        QTest::newRow("counted 2")
            << QJsonObject { { "quantity", 2 } } << QJsonObject { { "quantity", "2" } };
        QTest::newRow("counted return -3")
            << QJsonObject { { "quantity", -3 } } << QJsonObject { { "quantity", "-3" } };
        QTest::newRow("no pricing method is not counted")
            << QJsonObject { { "pricingMethod", QJsonValue::Null }, { "quantity", 2 } }
            << QJsonObject { { "quantity", "2.00" } };
        // Prices and amount take five decimals: 10.123456 becomes "10.12346" and -7 becomes
        // "-7.00000".
        QTest::newRow("prices with five decimals")
            << QJsonObject { { "listPrice", 12.5 }, { "unitPrice", 10.123456 }, { "amount", -7 } }
            << QJsonObject { { "listPrice", "12.50000" }, { "unitPrice", "10.12346" },
                   { "amount", "-7.00000" } };
        // A point that is present is written whole, 3.5 rounding to the even "4", and 0 stays
        // present as "0"; an absent point stays absent.
        QTest::newRow("points when present")
            << QJsonObject { { "listPoint", 3.5 }, { "unitPoint", 0 },
                   { "point", QJsonValue::Null } }
            << QJsonObject { { "listPoint", "4" }, { "unitPoint", "0" },
                   { "point", QJsonValue::Null } };
        // An empty spec code is still written; only an absent one is left out.
        QTest::newRow("empty spec code is present")
            << QJsonObject { { "specCode", "" } } << QJsonObject { { "specCode", "" } };
        QTest::newRow("no spec code") << QJsonObject { { "specCode", QJsonValue::Null } }
                                      << QJsonObject { { "specCode", QJsonValue::Null } };
        // isGift is written only when true.
        QTest::newRow("not a gift") << QJsonObject { { "isGift", false } }
                                    << QJsonObject { { "isGift", QJsonValue::Null } };
        // A category that is not a number is left out.
        QTest::newRow("category not an id") << QJsonObject { { "categoryId", "30a" } }
                                            << QJsonObject { { "categoryId", QJsonValue::Null } };
        // itemName and promotionType are always written, as "" when absent; the counted line's
        // isPromotionObject stays true.
        QTest::newRow("texts always there")
            << QJsonObject { { "itemName", QJsonValue::Null },
                   { "promotionType", QJsonValue::Null } }
            << QJsonObject { { "itemName", "" }, { "promotionType", "" },
                   { "isPromotionObject", true } };
    }
    void lineFormats()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonObject, expected);
        // The counted first sale line carries points, spec, promotion and requirement keys, so
        // each row changes only what it names.
        OrderLineCreateRequest line = saleLines().first();
        patch(line, changes);
        const QJsonArray lines
            = buildOrderPayload(saleHead(), { line })["orderLineCreateRequestList"].toArray();
        QCOMPARE(lines.size(), 1);
        checkKeys(lines.first().toObject(), expected);
        // id and pricingMethod belong to the record but never reach the built line.
        QVERIFY(!lines.first().toObject().contains("id"));
        QVERIFY(!lines.first().toObject().contains("pricingMethod"));
    }

    void paymentFormats_data()
    {
        QTest::addColumn<QJsonObject>("headChanges");
        QTest::addColumn<QJsonObject>("lineChanges");
        QTest::addColumn<QJsonObject>("expectedHead");
        QTest::addColumn<QJsonObject>("expectedLine");
        // With both amounts absent, thirdpayAmount is left out while cashAmount is written "0.00";
        // mallAmount, never set, is absent.
        QTest::newRow("no third-pay amount, no cash amount")
            << QJsonObject { { "thirdpayAmount", QJsonValue::Null },
                   { "cashAmount", QJsonValue::Null } }
            << QJsonObject()
            << QJsonObject { { "thirdpayAmount", QJsonValue::Null }, { "cashAmount", "0.00" },
                   { "mallAmount", QJsonValue::Null } }
            << QJsonObject();
        // 20 is written "20.00" and 30.005 is written "30.00".
        QTest::newRow("mall and takeout amounts")
            << QJsonObject { { "mallAmount", 20 }, { "takeoutAmount", 30.005 } } << QJsonObject()
            << QJsonObject { { "mallAmount", "20.00" }, { "takeoutAmount", "30.00" } }
            << QJsonObject();
        // A refund line's returnAmount is money text, "5.00", and its amount is "-5.00"; the
        // transaction id and isReturn are copied.
        QTest::newRow("refunded line")
            << QJsonObject()
            << QJsonObject { { "returnAmount", 5 }, { "returnTransactionId", "R-1" },
                   { "isReturn", true }, { "amount", -5 } }
            << QJsonObject()
            << QJsonObject { { "returnAmount", "5.00" }, { "returnTransactionId", "R-1" },
                   { "isReturn", true }, { "amount", "-5.00" } };
        // A refund set to 0 is written "0.00"; only an unset one gives the bare "0" seen in the
        // golden lines.
        QTest::newRow("refund of zero is not the missing refund")
            << QJsonObject() << QJsonObject { { "returnAmount", 0 } } << QJsonObject()
            << QJsonObject { { "returnAmount", "0.00" } };
        // isReturn is copied in whatever JSON kind the record holds, here text.
        QTest::newRow("stored flag copied as it is")
            << QJsonObject() << QJsonObject { { "isReturn", "yes" } } << QJsonObject()
            << QJsonObject { { "isReturn", "yes" } };
        // A line's pointUsed is money text, "200.00", and an empty summary is still written.
        QTest::newRow("points used and empty summary")
            << QJsonObject() << QJsonObject { { "pointUsed", 200 }, { "summary", "" } }
            << QJsonObject() << QJsonObject { { "pointUsed", "200.00" }, { "summary", "" } };
        // The cash line's oddAmount and actualPayAmount are set yet never written; with the
        // capital account and method removed, those keys are absent too, while returnAmount is
        // still "0".
        QTest::newRow("line without optional keys")
            << QJsonObject()
            << QJsonObject { { "capitalAccountId", QJsonValue::Null },
                   { "paymentMethod", QJsonValue::Null } }
            << QJsonObject()
            << QJsonObject { { "capitalAccountId", QJsonValue::Null },
                   { "paymentMethod", QJsonValue::Null }, { "returnAmount", "0" },
                   { "oddAmount", QJsonValue::Null }, { "actualPayAmount", QJsonValue::Null },
                   { "isReturn", QJsonValue::Null }, { "summary", QJsonValue::Null } };
    }
    void paymentFormats()
    {
        QFETCH(QJsonObject, headChanges);
        QFETCH(QJsonObject, lineChanges);
        QFETCH(QJsonObject, expectedHead);
        QFETCH(QJsonObject, expectedLine);
        PaymentHeadRecord head = salePaymentHead();
        patch(head, headChanges);
        // The first sale payment line is the cash one.
        PaymentLineCreateRequest line = salePaymentLines().first();
        patch(line, lineChanges);
        const QJsonObject lineBefore = line.params;
        // Null entries are skipped, so three pointers yield one line.
        const QJsonObject payload = buildPaymentPayload(head, { nullptr, &line, nullptr });
        QCOMPARE(line.params, lineBefore); // the caller's line is only read
        // keys() is sorted; only the two payment keys are produced.
        QCOMPARE(payload.keys(),
            QStringList({ "paymentHeadCreateRequest", "paymentLineCreateRequestList" }));
        checkKeys(payload.value("paymentHeadCreateRequest").toObject(), expectedHead);
        const QJsonArray lines = payload.value("paymentLineCreateRequestList").toArray();
        QCOMPARE(lines.size(), 1);
        checkKeys(lines.first().toObject(), expectedLine);
    }

    // What is uploaded lacks the member's card number, points and balance; the stored content
    // keeps them.
    void uploadCopyDropsLocalMemberKeys()
    {
        const QJsonObject stored = saleContent();
        const QJsonObject upload = orderContentForUpload(stored);
        // The upload copy must equal the stored content minus three head keys; the lines,
        // payments, change and version pass through unchanged.
        QJsonObject expected = stored;
        QJsonObject head = expected.value("orderHeadCreateRequest").toObject();
        head.remove("memberNumber");
        head.remove("memberRemainingPoint");
        head.remove("memberBalance");
        expected.insert("orderHeadCreateRequest", head);
        COMPARE_JSON(upload, expected);
        QCOMPARE(
            upload["orderHeadCreateRequest"].toObject().value("memberId"), QJsonValue("880001"));
        QCOMPARE(stored["orderHeadCreateRequest"].toObject().value("memberBalance"),
            QJsonValue("12345.67"));
        // A content without a head passes through as it is, and no head key is added.
        const QJsonObject bare { { "oddAmount", "0.00" } };
        COMPARE_JSON(orderContentForUpload(bare), bare);
    }

    // Build, store as text, rebuild, build. The head comes back with its own facts only: the
    // sale's member block, channel, points, promotion and sales person stay with the sale. Every
    // payment line has its "returnAmount". The lines come back with their goods, quantities (the
    // weighed line's 1.5 kg included), prices and discounts, without the sale's points, gift mark,
    // promotion ids, category and requirements; a discount rate that its two decimals round up to
    // "1.00" cannot come back: the second build writes that line as not discounted. From then on
    // the content stays the same.
    void storedOrderBuildsAgainTheSame()
    {
        const QJsonObject first = saleContent();
        // The content goes to text and back, as it does in storage, before being rebuilt.
        const QJsonObject second = rebuiltContent(jsonToString(first));

        QJsonObject expected = first;
        QJsonObject head = expected.value("orderHeadCreateRequest").toObject();
        // take() returns the removed value; requiring it to be defined makes each entry prove that
        // the first build had the key.
        for (const char *key :
            { "channelId", "channelName", "totalPoint", "revenuePoint", "promotionObjectId",
                "promotionObjectType", "promotionObjectName", "promotionObjectAmount" })
            QVERIFY2(head.take(QLatin1String(key)) != QJsonValue::Undefined, key);
        // The rebuilt head has no sales person, and the build then writes salesPersonId as empty
        // text.
        head.insert("salesPersonId", "");
        // The member id is the order's own; the card, points and balance were the sale's.
        QCOMPARE(head.value("memberId"), QJsonValue("880001"));
        // The member id still counts as an id, so the member keys are written again, now empty or
        // "0.00".
        head.insert("memberNumber", "");
        head.insert("memberRemainingPoint", "0.00");
        head.insert("memberBalance", "0.00");
        expected.insert("orderHeadCreateRequest", head);
        QJsonArray payments = expected.value("paymentLineCreateRequestList").toArray();
        // The first build writes the bare "0" of an unset refund; the rebuilt line always has a
        // refund of 0, written "0.00".
        for (int i = 0; i < payments.size(); ++i) {
            QJsonObject payment = payments.at(i).toObject();
            QCOMPARE(payment.value("returnAmount"), QJsonValue("0"));
            payment.insert("returnAmount", "0.00");
            payments.replace(i, payment);
        }
        expected.insert("paymentLineCreateRequestList", payments);
        QJsonArray lines = expected.value("orderLineCreateRequestList").toArray();
        for (int i = 0; i < lines.size(); ++i) {
            QJsonObject line = lines.at(i).toObject();
            // The rebuilt line has none of these keys, so none are written.
            for (const char *key : { "listPoint", "unitPoint", "point", "isGift", "categoryId" })
                line.remove(QLatin1String(key));
            // These texts are always written, so they come back as "".
            for (const char *key : { "requirementIds", "requirementStandard", "promotionObjectId",
                     "promotionObjectType", "promotionType" })
                line.insert(QLatin1String(key), "");
            lines.replace(i, line);
        }
        // promotionObjectName is read back, so the counted line keeps it.
        QCOMPARE(lines.at(0).toObject().value("promotionObjectName"), QJsonValue("满100减10"));
        // The 0.998 line: the stored "1.00" reads back as 1, which the second build writes as "1"
        // with enableDiscount false.
        QJsonObject rounded = lines.at(3).toObject();
        QCOMPARE(rounded.value("discountRate"), QJsonValue("1.00"));
        rounded.insert("enableDiscount", false);
        rounded.insert("discountRate", "1");
        lines.replace(3, rounded);
        expected.insert("orderLineCreateRequestList", lines);
        COMPARE_JSON(second, expected);
        // A second round trip changes nothing further.
        COMPARE_JSON(rebuiltContent(jsonToString(second)), second);

        // The weighed line gets WEIGHT back from its two-decimal quantity text, so "1.50" is
        // written again rather than a count.
        const QJsonObject weighed
            = second.value("orderLineCreateRequestList").toArray().at(1).toObject();
        QCOMPARE(weighed.value("quantity"), QJsonValue("1.50"));
    }

    // A whole-order return starts from the head rebuilt from the sale: what it uploads carries
    // the return's own amounts, never the sale's points, promotion or channel a second time.
    void returnHeadFromARebuiltSale()
    {
        // The sale content passes through text, as it would in storage.
        const QJsonObject stored = stringToJson(jsonToString(saleContent()));
        OrderHeadCreateRequest head
            = orderHeadFromJson(stored.value("orderHeadCreateRequest").toObject());
        // Only the return's own facts are set; everything else comes from the rebuilt head.
        head.setType(QStringLiteral("RETURN"));
        head.setReturnType(QStringLiteral("WHOLE"));
        head.setTotalAmount(Money::fromYuan(-128.5));
        head.setRevenueAmount(Money::fromYuan(-115.65));
        QVector<OrderLineCreateRequest> lines;
        for (const QJsonValue &line : stored.value("orderLineCreateRequestList").toArray())
            lines.append(orderLineFromJson(line.toObject()));

        // The upload copy of the return, so the card, points and balance are dropped as well.
        const QJsonObject content = orderContentForUpload(buildOrderPayload(head, lines));
        const QJsonObject uploaded = content.value("orderHeadCreateRequest").toObject();
        // The expected head lists every key, so any extra channel, point or promotion key fails as
        // unexpected.
        COMPARE_JSON(uploaded,
            QJsonObject({ { "orderNumber", "2024030500012" }, { "type", "RETURN" },
                { "orderTime", "1709605800000" }, { "dateId", "20240305" }, { "posId", "7001" },
                { "shopId", "31" }, { "cashierUserId", "10002" }, { "salesPersonId", "" },
                { "memberId", "880001" }, { "memberName", "王五" }, { "discountRate", "0.900" },
                { "totalAmount", "-128.50" }, { "revenueAmount", "-115.65" }, { "totalCount", "6" },
                { "referenceId", "9001" }, { "returnType", "WHOLE" }, { "isPaid", true },
                { "shiftType", "EARLY" }, { "summary", " 少冰 " } }));
    }

    // Exactly the head's own keys; the rest of what the stored head holds is not read.
    void orderHeadFromStoredJson()
    {
        // The stored head is the built sale head, with its keys in their written text formats.
        const QJsonObject stored = saleContent().value("orderHeadCreateRequest").toObject();
        const OrderHeadCreateRequest head = orderHeadFromJson(stored);
        // Read back, money and counts become JSON numbers (115.65, 6) and discountRate becomes
        // 0.9; isMember is false although the sale set it, and returnType is present as "".
        COMPARE_JSON(head.toJsonObject(),
            QJsonObject({ { "cashierUserId", "10002" }, { "dateId", "20240305" },
                { "discountRate", 0.9 }, { "isMember", false }, { "isPaid", true },
                { "memberId", "880001" }, { "memberName", "王五" },
                { "orderNumber", "2024030500012" }, { "posId", "7001" },
                { "orderTime", "1709605800000" }, { "referenceId", "9001" },
                { "revenueAmount", 115.65 }, { "shiftType", "EARLY" }, { "shopId", "31" },
                { "type", "STANDARD" }, { "totalAmount", 128.5 }, { "summary", " 少冰 " },
                { "totalCount", 6 }, { "returnType", "" } }));
        QVERIFY(!head.hasMember());
        QVERIFY(!head.hasSalesPersonId());
        QVERIFY(!head.hasChannelId());
        QVERIFY(!head.hasPromotionObjectAmount());
        QVERIFY(!head.hasTotalPoint());
        // The record carries its request method name.
        QCOMPARE(head.method, QStringLiteral("api.retail.orderHead.create"));

        // The text discount rate "0.850" reads 0.85, a numeric totalAmount reads as given, and an
        // empty summary counts as none.
        const OrderHeadCreateRequest sparse = orderHeadFromJson(QJsonObject {
            { "discountRate", "0.850" }, { "totalAmount", 12.5 }, { "summary", "" } });
        QCOMPARE(sparse.getDiscountRate(), 0.85);
        QCOMPARE(sparse.getTotalAmount(), 12.5);
        QVERIFY(!sparse.hasSummary());
        QCOMPARE(sparse.getReturnType(), QString());

        // Even an empty object leaves discountRate set, at 0.
        const OrderHeadCreateRequest bare = orderHeadFromJson(QJsonObject());
        QCOMPARE(bare.getDiscountRate(), 0.0); // not the new head's 1.0
        QVERIFY(bare.hasDiscountRate());
        // A discount rate given as a JSON number reads 0; only its text form is read.
        QCOMPARE(
            orderHeadFromJson(QJsonObject { { "discountRate", 0.85 } }).getDiscountRate(), 0.0);
    }

    // The stored quantity decides pricingMethod: text with decimals, "2.00" included, or a number
    // with a fraction gives WEIGHT; whole text or a whole number gives QUANTITY; an absent or
    // unreadable quantity reads 0 with QUANTITY.
    void orderLineFromStoredJson_data()
    {
        QTest::addColumn<QJsonValue>("quantity");
        QTest::addColumn<double>("expectedQuantity");
        QTest::addColumn<QString>("pricingMethod");
        QTest::newRow("weighed text") << QJsonValue("1.50") << 1.5 << "WEIGHT";
        QTest::newRow("weighed whole kilograms") << QJsonValue("2.00") << 2.0 << "WEIGHT";
        QTest::newRow("counted text") << QJsonValue("2") << 2.0 << "QUANTITY";
        QTest::newRow("returned count") << QJsonValue("-2") << -2.0 << "QUANTITY";
        QTest::newRow("number with a fraction") << QJsonValue(0.75) << 0.75 << "WEIGHT";
        QTest::newRow("whole number") << QJsonValue(3) << 3.0 << "QUANTITY";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0 << "QUANTITY";
        QTest::newRow("not a number") << QJsonValue("abc") << 0.0 << "QUANTITY";
    }
    void orderLineFromStoredJson()
    {
        QFETCH(QJsonValue, quantity);
        QFETCH(double, expectedQuantity);
        QFETCH(QString, pricingMethod);
        // With the sale's own keys, which a rebuilt line leaves behind.
        QJsonObject stored { { "id", "123456789" }, { "amount", "12.50000" }, { "unitPrice", 12.5 },
            { "listPrice", "x" }, { "itemId", 1001 }, { "categoryId", "3001" }, { "isGift", true },
            { "point", "16" }, { "listPoint", "10" }, { "promotionObjectId", "4401" },
            { "promotionType", "COUPON" }, { "requirementIds", "77" },
            { "requirementStandard", "少冰" } };
        // An undefined value stands for a quantity key that is absent.
        if (!quantity.isUndefined())
            stored.insert("quantity", quantity);
        const OrderLineCreateRequest line = orderLineFromJson(stored);
        QCOMPARE(line.getQuantity(), expectedQuantity);
        QCOMPARE(line.getPricingMethod(), pricingMethod);
        QCOMPARE(line.getAmount(), 12.5);
        QCOMPARE(line.getUnitPrice(), 12.5);
        // Text that is not a number reads 0, while amount text and a numeric unit price both read
        // 12.5.
        QCOMPARE(line.getListPrice(), 0.0);
        QCOMPARE(line.getItemId(), QString()); // a JSON number is no text
        // No stored discount rate means 0 and not discounted.
        QCOMPARE(line.getDiscountRate(), 0.0);
        QVERIFY(!line.getEnableDiscount());
        // A fresh nonzero id is made instead of the stored one.
        QVERIFY(idValue(line.getId()) != 0);
        QVERIFY(line.getId() != QStringLiteral("123456789"));
        QCOMPARE(line.getPricingQom(), 1.0);
        // None of the sale's keys in the stored object are read back.
        QVERIFY(!line.hasSpecCode());
        QVERIFY(!line.hasIsGift());
        QVERIFY(!line.hasCategoryId());
        QVERIFY(!line.hasPoint());
        QVERIFY(!line.hasListPoint());
        QVERIFY(!line.hasPromotionObjectId());
        QVERIFY(!line.hasPromotionType());
        QVERIFY(!line.hasRequirementIds());
        QVERIFY(!line.hasRequirementStandard());
    }

    void paymentRecordsFromStoredJson()
    {
        const PaymentHeadRecord head = paymentHeadFromJson(QJsonObject {
            { "totalAmount", "30.00" }, { "mallAmount", "20.00" }, { "takeoutAmount", "10.00" } });
        QCOMPARE(head.getTotalAmount(), 30.0);
        QCOMPARE(head.getMallAmount(), 20.0);
        // takeoutAmount is not read even when stored, and an absent thirdpayAmount stays absent.
        QVERIFY(!head.hasTakeoutAmount());
        QVERIFY(!head.hasThirdpayAmount());
        // cashAmount is always set, at 0 when none is stored.
        QVERIFY(head.hasCashAmount());
        QCOMPARE(head.getCashAmount(), 0.0);
        QCOMPARE(head.method, QStringLiteral("api.retail.paymentHead.create"));

        // Builds a stored refund line and adds returnAmount only when a value is given.
        const auto returnOf = [](const QJsonValue &value) {
            QJsonObject stored { { "amount", "-5.00" }, { "type", "CASH" } };
            if (!value.isUndefined())
                stored.insert("returnAmount", value);
            return paymentLineFromJson(stored);
        };
        // Always set, 0 when the stored line had none.
        QCOMPARE(returnOf(QJsonValue(QJsonValue::Undefined)).getReturnAmount(), 0.0);
        QVERIFY(returnOf(QJsonValue(QJsonValue::Undefined)).hasReturnAmount());
        QCOMPARE(returnOf(QJsonValue("0")).getReturnAmount(), 0.0);
        QVERIFY(returnOf(QJsonValue("0")).hasReturnAmount());
        // Unreadable text reads 0 too.
        QCOMPARE(returnOf(QJsonValue("x")).getReturnAmount(), 0.0);
        QCOMPARE(returnOf(QJsonValue("5.00")).getReturnAmount(), 5.0);
        QCOMPARE(returnOf(QJsonValue("0.00")).getReturnAmount(), 0.0);
        QVERIFY(returnOf(QJsonValue("0.00")).hasReturnAmount());
        QCOMPARE(returnOf(QJsonValue("5.00")).getAmount(), -5.0);

        const PaymentLineCreateRequest line
            = paymentLineFromJson(QJsonObject { { "isReturn", true }, { "pointUsed", "200.00" },
                { "summary", "" }, { "oddAmount", "4.50" } });
        // isReturn true is kept as a JSON value, pointUsed text reads 200, the empty summary is
        // kept, oddAmount is not read and a missing capitalAccountId stays unset.
        QCOMPARE(line.getIsReturn(), QJsonValue(true));
        QCOMPARE(line.getPointUsed(), 200.0);
        QVERIFY(line.hasSummary());
        QVERIFY(!line.hasOddAmount());
        QVERIFY(!line.hasCapitalAccountId());
        // isReturn as the text "true" reads false: only a JSON boolean is taken.
        QCOMPARE(paymentLineFromJson(QJsonObject { { "isReturn", "true" } }).getIsReturn(),
            QJsonValue(false));
    }

    // Text is read as a plain decimal and a JSON number as itself; anything else, whether absent,
    // null, a comma decimal, empty text, "inf", a boolean or an object, reads 0.
    void jsonNumberReadsTextAndNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
        QTest::newRow("text") << QJsonValue("12.50") << 12.5;
        QTest::newRow("negative text") << QJsonValue("-0.01") << -0.01;
        QTest::newRow("text that is no number") << QJsonValue("12,50") << 0.0;
        QTest::newRow("empty text") << QJsonValue("") << 0.0;
        QTest::newRow("text inf") << QJsonValue("inf") << 0.0;
        QTest::newRow("number") << QJsonValue(7.25) << 7.25;
        QTest::newRow("boolean") << QJsonValue(true) << 0.0;
        QTest::newRow("object") << QJsonValue(QJsonObject { { "v", 1 } }) << 0.0;
    }
    void jsonNumberReadsTextAndNumbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, expected);
        QJsonObject object;
        // An undefined value stands for an absent key, so nothing is inserted.
        if (!value.isUndefined())
            object.insert("amount", value);
        QCOMPARE(jsonNumber(object, "amount"), expected);
    }
};

int main(int argc, char *argv[])
{
    // Before any local time is worked out: Qt fixes a local time's offset when it is built.
    qputenv("TZ", "CST-8");
    // In POSIX TZ notation, "CST-8" is UTC+8 because the sign is inverted; tzset() makes the C
    // library read the new TZ right away.
    tzset();
    // Runs the test slots under a QCoreApplication, with no GUI.
    return TestSetup::run<QCoreApplication, TestOrderContent>(argc, argv);
}

#include "tst_ordercontent.moc"
