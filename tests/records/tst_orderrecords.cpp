// Order head, order lines, payment records, the order holder, the promotion and external order
// records, and the print-side copy of an order.
#include "core/helpers.h"
#include "core/ids.h"
#include "printing/ReceiptPrinter.h"
#include "records/OrderRecords.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// The holder's members are for the dialogs that derive from it.
class OrderProbe : public POS_Order
{
public:
    using POS_Order::POS_Order;
    // Returns a copy of the protected member record, so the test can see what the holder's
    // constructors leave in it without reaching into the dialog code.
    NativeMember memberRecord() const { return member; }
};

// An id counts as freshly generated only when idValue gives a nonzero value and the decimal text
// of that value reproduces the id character for character.
bool isFreshId(const QString &id)
{
    // Both halves are needed. The zero check rejects ids that read as 0. The round trip rejects
    // padded or mixed text: if idValue reads "00123" as 123, the rendering "123" differs from
    // "00123" and the id does not count as fresh.
    return idValue(id) != 0 && QString::number(idValue(id)) == id;
}

} // namespace

class TestOrderRecords : public QObject
{
    Q_OBJECT

private slots:
    void newHeadHoldsOnlyDiscountRate()
    {
        const OrderHeadCreateRequest head;
        // Compares the whole serialised text, so any further default key on a new head fails here.
        // QJsonDocument writes the double 1.0 as 1.
        QCOMPARE(head.toJsonText(), QStringLiteral(R"({"discountRate":1})"));
        QCOMPARE(head.getDiscountRate(), 1.0);
        QCOMPARE(head.method, QStringLiteral("api.retail.orderHead.create"));
        QCOMPARE(OrderHeadCreateRequest::methodName(), head.method);
        // The text field stays empty even though params already hold discountRate, so a new head's
        // text is not a mirror of its params.
        QVERIFY(head.text.isEmpty());
        // The base request starts with no params at all, which shows the discountRate default
        // comes from OrderHeadCreateRequest's own constructor.
        QVERIFY(OrderHeadRequestBase().params.isEmpty());

        // Object keys read back as empty records built from "{}".
        QCOMPARE(head.getMember().text, QStringLiteral("{}"));
        QVERIFY(head.getMember().getId().isEmpty());
        const RetailCheckoutTryResponse promotion = head.getRetailCheckoutTryResponse();
        QCOMPARE(promotion.text, QStringLiteral("{}"));
        // A response record read back out of the head carries no method name, unlike the create
        // requests.
        QVERIFY(promotion.method.isEmpty());
        // A missing discountAmount reads as 0.0.
        QCOMPARE(promotion.getDiscountAmount(), 0.0);
        QCOMPARE(head.getCouponDefinition().text, QStringLiteral("{}"));
    }

    void headValuesAndCopies()
    {
        OrderHeadCreateRequest head;
        // Setting a null QString still writes the key, so hasMemberId reports that the key is
        // present, not that it has content.
        head.setMemberId(QString());
        QVERIFY(head.hasMemberId());
        QVERIFY(head.getMemberId().isEmpty());

        NativeMember member(QStringLiteral(R"({"id":"42","balance":3.5})"));
        head.setMember(member);
        head.setOrderNumber(QStringLiteral("2024050100001"));
        // The copy is independent: its order number changes below while head keeps the ...0001
        // value, and the method name carries over.
        OrderHeadCreateRequest copy = head;
        copy.setOrderNumber(QStringLiteral("2024050100002"));
        QCOMPARE(head.getOrderNumber(), QStringLiteral("2024050100001"));
        QCOMPARE(copy.method, head.method);
        QCOMPARE(head.getMember().getBalance(), 3.5);

        // A fetched member is a copy: changing it leaves the head's member alone.
        NativeMember fetched = head.getMember();
        // The fetched copy's balance becomes 9 yuan, while the head's member keeps 3.5.
        fetched.setBalance(Money::fromYuan(9));
        QCOMPARE(head.getMember().getBalance(), 3.5);

        CouponDefinition coupon(QStringLiteral(R"({"id":"5","profitType":"free"})"));
        head.setCouponDefinition(coupon);
        // The getter is expected to return the profit type in upper case, so the stored "free"
        // reads back as "FREE".
        QCOMPARE(head.getCouponDefinition().getProfitType(), QStringLiteral("FREE"));
    }

    void newLineDefaults()
    {
        const OrderLineCreateRequest line;
        QCOMPARE(line.method, QStringLiteral("api.retail.orderLine.create"));
        QCOMPARE(OrderLineCreateRequest::methodName(), line.method);
        // The generated id must pass isFreshId. The id text is printed on failure so a bad value
        // shows in the log.
        QVERIFY2(isFreshId(line.getId()), qPrintable(line.getId()));
        // The full params object is compared, so a new line must hold exactly these five keys: an
        // added or dropped default fails the test. The id is read back from the line itself
        // because it is generated.
        QJsonObject expected { { "id", line.getId() }, { "enableDiscount", false },
            { "discountRate", 1.0 }, { "pricingMethod", "QUANTITY" }, { "pricingQom", 1.0 } };
        QCOMPARE(line.params, expected);
    }

    void lineIdRule_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("keptId"); // empty: a new id is expected
        // Each row builds a line from JSON and states whether its id survives. Only a JSON string
        // of digits that fits in 64 unsigned bits is kept; anything else gets a new id.
        QTest::newRow("no id") << R"({"itemId":"1"})"
                               << "";
        QTest::newRow("zero") << R"({"id":"0"})"
                              << "";
        QTest::newRow("empty") << R"({"id":""})"
                               << "";
        QTest::newRow("null") << R"({"id":null})"
                              << "";
        QTest::newRow("letters") << R"({"id":"12a"})"
                                 << "";
        QTest::newRow("negative") << R"({"id":"-5"})"
                                  << "";
        // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value, so it is
        // replaced even though it is all digits.
        QTest::newRow("beyond 64 bits") << R"({"id":"18446744073709551616"})"
                                        << "";
        // A JSON number is not kept, even though it is a valid integer; only string ids are.
        QTest::newRow("number") << R"({"id":123})"
                                << "";
        QTest::newRow("digits") << R"({"id":"123"})"
                                << "123";
        // Leading zeros are kept as written. The line's keep rule is therefore looser than
        // isFreshId, which would reject "00123".
        QTest::newRow("leading zeros") << R"({"id":"00123"})"
                                       << "00123";
        // 2^64 − 1, the largest unsigned 64-bit value, is the upper edge that is still kept.
        QTest::newRow("largest") << R"({"id":"18446744073709551615"})"
                                 << "18446744073709551615";
    }
    void lineIdRule()
    {
        QFETCH(QString, json);
        QFETCH(QString, keptId);
        // Constructs through the JSON constructor, the path a stored or received line takes,
        // rather than the default constructor.
        const OrderLineCreateRequest line(stringToJson(json));
        if (keptId.isEmpty())
            QVERIFY2(isFreshId(line.getId()), qPrintable(line.getId()));
        else
            QCOMPARE(line.getId(), keptId);
        // Rebuilt lines get no defaults, and their text is what they were built from.
        QVERIFY(!line.hasDiscountRate());
        // An absent discountRate reads as 0.0, not the 1 that a default-constructed line holds.
        QCOMPARE(line.getDiscountRate(), 0.0);
        QVERIFY(!line.hasPricingMethod());
        // Rebuilt lines still carry the create method name, so they can be sent without setting it
        // again.
        QCOMPARE(line.method, QStringLiteral("api.retail.orderLine.create"));
    }

    void linesInVectorsKeepOrGetIds()
    {
        const OrderLineCreateRequest first;
        const OrderLineCreateRequest second;
        // Each default construction draws its own id, so two new lines never share one.
        QVERIFY(first.getId() != second.getId());
        // Copying keeps the source's id rather than drawing a new one.
        const OrderLineCreateRequest copy = first;
        QCOMPARE(copy.getId(), first.getId());

        QVector<OrderLineCreateRequest> lines { first };
        // resize default-constructs the two new elements. Each gets its own id and the usual
        // defaults, so the set below holds three distinct ids.
        lines.resize(3);
        QCOMPARE(lines.at(0).getId(), first.getId());
        const QSet<QString> ids { lines.at(0).getId(), lines.at(1).getId(), lines.at(2).getId() };
        QCOMPARE(ids.size(), 3);
        QCOMPARE(lines.at(2).getPricingMethod(), QStringLiteral("QUANTITY"));
        QCOMPARE(lines.at(2).getDiscountRate(), 1.0);
    }

    void quantityText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // A QUANTITY line prints its count with no decimals, whatever precision is asked for: 2
        // with 3 decimals gives "2".
        QTest::newRow("by count") << R"({"pricingMethod":"QUANTITY","quantity":2})" << 3 << "2";
        // A WEIGHT line uses the requested precision: 0.5 with 3 decimals gives "0.500".
        QTest::newRow("by weight")
            << R"({"pricingMethod":"WEIGHT","quantity":0.5})" << 3 << "0.500";
        // With no pricing method the quantity is rounded to the precision: 1.256 with 2 decimals
        // gives "1.26".
        QTest::newRow("no method") << R"({"quantity":1.256})" << 2 << "1.26";
        // The method match is case-sensitive: lower-case "quantity" is not treated as a count, so
        // 2 prints as "2.00".
        QTest::newRow("lower-case method")
            << R"({"pricingMethod":"quantity","quantity":2})" << 2 << "2.00";
        // A quantity stored as a JSON string reads as 0, giving "0.00".
        QTest::newRow("quantity as text")
            << R"({"pricingMethod":"WEIGHT","quantity":"2"})" << 2 << "0.00";
        // A negative count, as on a return, keeps its sign and prints with no decimals: "-3".
        QTest::newRow("return") << R"({"pricingMethod":"QUANTITY","quantity":-3})" << 2 << "-3";
    }
    void quantityText()
    {
        QFETCH(QString, json);
        QFETCH(int, decimals);
        // QTEST compares the result against the "text" column of the current row.
        QTEST(OrderLineCreateRequest(stringToJson(json)).getQuantityText(decimals), "text");
    }

    void lineTagsAndGoods()
    {
        OrderLineCreateRequest line;
        // An empty list still writes the key, as an empty array, so hasRfIdDeviceIds turns true.
        line.setRfIdDeviceIds({});
        QCOMPARE(line.params.value("rfIdDeviceIds"), QJsonValue(QJsonArray()));
        QVERIFY(line.hasRfIdDeviceIds());
        QVERIFY(line.getRfIdDeviceIds().isEmpty());
        line.setRfIdDeviceIds({ "E2001", "E2002" });
        QCOMPARE(line.getRfIdDeviceIds(), QStringList({ "E2001", "E2002" }));

        ItemForRetail item;
        item.setId(QStringLiteral("77"));
        item.setRetailPrice(8.5);
        line.setItemForRetail(item);
        QCOMPARE(line.getItemForRetail().getRetailPrice(), 8.5);
        // The item's text is compact JSON holding only the two keys that were set, and it survives
        // being stored in and read back from the line.
        QCOMPARE(line.getItemForRetail().text, QStringLiteral(R"({"id":"77","retailPrice":8.5})"));
    }

    void paymentRecords()
    {
        PaymentLineCreateRequest line;
        // Unlike an order line, a new payment line starts with no params.
        QVERIFY(line.params.isEmpty());
        QCOMPARE(line.method, QStringLiteral("api.retail.paymentLine.create"));
        QVERIFY(line.getType().isEmpty());
        QCOMPARE(line.getAmount(), 0.0);
        // A missing isReturn reads as an undefined QJsonValue rather than false, so callers can
        // tell "not set" apart from false.
        QVERIFY(line.getIsReturn().isUndefined());
        QVERIFY(!line.hasIsReturn());
        line.setIsReturn(false);
        QCOMPARE(line.getIsReturn(), QJsonValue(false));
        QVERIFY(line.hasIsReturn());
        line.setIsOnline(true);
        QCOMPARE(line.params.value("isOnline"), QJsonValue(true));

        // Default-constructed elements in a vector also start empty but carry the method name.
        QVector<PaymentLineCreateRequest> lines(2);
        QVERIFY(lines.at(1).params.isEmpty());
        QCOMPARE(lines.at(1).method, line.method);

        const PaymentHeadRecord head;
        QVERIFY(head.params.isEmpty());
        QCOMPARE(head.method, QStringLiteral("api.retail.paymentHead.create"));
        // Every amount on a new payment head reads as zero; the money fields go through toYuan and
        // addPoint is a plain number.
        QCOMPARE(
            head.getTotalAmount().toYuan() + head.getThirdpayAmount().toYuan() + head.getAddPoint(),
            0.0);
    }

    void orderHolder()
    {
        OrderHeadCreateRequest head;
        // Replacing params wholesale also drops the discountRate default, which is why the
        // holder's head below has none.
        head.params = QJsonObject { { "orderNumber", "2024050100003" } };
        OrderLineCreateRequest line;
        // The two-argument constructor gives a payment head with the create method name but no
        // params, no payment lines, and an empty member.
        const OrderProbe order(head, { line });
        QVERIFY(!order.getOrderHead().hasDiscountRate());
        QCOMPARE(order.getOrderHead().getOrderNumber(), QStringLiteral("2024050100003"));
        QVERIFY(order.getPaymentHead().params.isEmpty());
        QCOMPARE(order.getPaymentHead().method, QStringLiteral("api.retail.paymentHead.create"));
        QVERIFY(order.getPaymentLines().isEmpty());
        QCOMPARE(order.memberRecord().toJsonText(), QStringLiteral("{}"));

        // getOrderLines hands back a copy. Changing the copy's quantity leaves the holder's line
        // without one, and the copy keeps the original id.
        QVector<OrderLineCreateRequest> lines = order.getOrderLines();
        lines[0].setQuantity(5);
        QVERIFY(!order.getOrderLines().at(0).hasQuantity());
        QCOMPARE(lines.at(0).getId(), line.getId());

        PaymentHeadRecord paymentHead;
        paymentHead.setCashAmount(Money::fromYuan(10));
        PaymentLineCreateRequest cash;
        cash.setAmount(Money::fromYuan(10));
        // The four-argument constructor keeps duplicate payment lines, so two identical entries
        // count as two. A default head passed in still carries discountRate 1.
        const OrderProbe paid(OrderHeadCreateRequest(), {}, paymentHead, { cash, cash });
        QCOMPARE(paid.getPaymentHead().getCashAmount(), 10.0);
        QCOMPARE(paid.getPaymentLines().size(), 2);
        QCOMPARE(paid.getOrderHead().getDiscountRate(), 1.0);
    }

    void promotionRecords()
    {
        const RetailCheckoutTryResponse none;
        // A missing promotionInfoList reads as the number 0, not as undefined.
        QCOMPARE(none.getPromotionInfoList(), QJsonValue(0));
        const RetailCheckoutTryResponse reply(
            QJsonObject { { "discountAmount", 3.5 }, { "cartItemList", QJsonValue::Null },
                { "promotionInfoList", QJsonArray { QJsonObject { { "id", "9" } } } } });
        QCOMPARE(reply.getDiscountAmount(), 3.5);
        // A key holding null also reads as 0, and hasCartItemList counts it as absent.
        QCOMPARE(reply.getCartItemList(), QJsonValue(0));
        QVERIFY(!reply.hasCartItemList());
        QCOMPARE(reply.getPromotionInfoList().toArray().size(), 1);

        OrderHeadCreateRequest head;
        head.setRetailCheckoutTryResponse(reply);
        PromotionTakeRequest take;
        // The promotion cost comes from the response stored on the head, so the 3.5 travels
        // through setRetailCheckoutTryResponse and back out again.
        take.setPromotionCost(head.getRetailCheckoutTryResponse().getDiscountAmount());
        QCOMPARE(take.method, QStringLiteral("api.pos.promotion.take"));
        QCOMPARE(take.params.value("promotionCost"), QJsonValue(3.5));

        CouponUse use;
        use.setMemberId(QStringLiteral("1"));
        use.setCouponEntityId(QStringLiteral("2"));
        CouponsUseRequest coupons;
        coupons.setOrderId(QStringLiteral("3"));
        coupons.setCouponUseList({ use });
        QCOMPARE(CouponsUseRequest::methodName(), QStringLiteral("api.pos.promotion.coupons.use"));
        // The compact text lists keys alphabetically, because QJsonObject keeps its keys sorted;
        // that is why couponEntityId comes before memberId.
        QCOMPARE(coupons.toJsonText(),
            QStringLiteral(
                R"({"couponUseList":[{"couponEntityId":"2","memberId":"1"}],"orderId":"3"})"));
        // The entries the finishing step builds as plain JSON values go in as they are, in order.
        coupons.setCouponUseList(
            QList<QJsonValue> { QJsonObject { { "couponEntityId", "5" } }, use.toJsonObject() });
        // The second call replaces the earlier list rather than appending to it, so only the two
        // new entries remain.
        QCOMPARE(coupons.toJsonText(),
            QStringLiteral(R"({"couponUseList":[{"couponEntityId":"5"},)"
                           R"({"couponEntityId":"2","memberId":"1"}],"orderId":"3"})"));
    }

    void externalOrder()
    {
        ExternalOrder order;
        // This record has no method name.
        QVERIFY(order.method.isEmpty());
        // Unlike rfIdDeviceIds, an empty MList writes no key at all.
        order.setMList({});
        QVERIFY(!order.params.contains("MList"));

        ExternalOrderLine first;
        first.setMaterialNum(QStringLiteral("A1"));
        first.setQuantity(3);
        ExternalOrderLine second;
        second.setMaterialNum(QStringLiteral("B2"));
        second.setQuantity(1);
        order.setMList({ first, second });
        order.setOrderNum(QStringLiteral("2024050100000"));
        // The keys start with capitals. Quantities are written as JSON integers and the lines keep
        // the order they were given in.
        QCOMPARE(order.toJsonText(),
            QStringLiteral(
                R"({"MList":[{"MaterialNum":"A1","Quantity":3},{"MaterialNum":"B2","Quantity":1}],"OrderNum":"2024050100000"})"));
    }

    void receiptPrinterCopiesOrder()
    {
        const ReceiptPrinter fresh;
        // A fresh printer holds default records: its order head already has the discountRate 1
        // default.
        QCOMPARE(fresh.orderHead.toJsonText(), QStringLiteral(R"({"discountRate":1})"));
        QCOMPARE(fresh.paymentHead.method, QStringLiteral("api.retail.paymentHead.create"));
        QCOMPARE(fresh.member.toJsonText(), QStringLiteral("{}"));
        QVERIFY(fresh.shopCode.isEmpty() && fresh.cashierName.isEmpty());
        QVERIFY(fresh.orderLines.isEmpty() && fresh.promotionQuantities.isEmpty());

        ReceiptPrinter printer;
        OrderHeadCreateRequest head;
        head.setNumberSlip(QStringLiteral("12"));
        // setOrderHead stores a copy. Changing the slip to "13" afterwards does not reach the
        // printer, which still reads "12".
        printer.setOrderHead(head);
        head.setNumberSlip(QStringLiteral("13"));
        printer.setShopCode(QStringLiteral("S01"));
        printer.setShopName(QStringLiteral("一号店"));
        // The promotion names are stored in the promotionObjectNames field.
        printer.setPromotionNames({ "满减" });
        printer.setPromotionQuantities({ 2 });
        QCOMPARE(printer.orderHead.getNumberSlip(), QStringLiteral("12"));
        QCOMPARE(printer.shopCode, QStringLiteral("S01"));
        QCOMPARE(printer.shopName, QStringLiteral("一号店"));
        QCOMPARE(printer.promotionObjectNames, QStringList { "满减" });
        QCOMPARE(printer.promotionQuantities, QVector<int> { 2 });
        // Fields that were not set stay empty: setting other values does not fill
        // salesPersonNumber.
        QVERIFY(printer.salesPersonNumber.isEmpty());
    }
};

POS_TEST_GUILESS_MAIN(TestOrderRecords)
#include "tst_orderrecords.moc"
