// Getters of the concrete records read only their own JSON kind: a value of another kind, a
// missing key and null all give the kind's default.
#include "core/helpers.h"
#include "records/LoginRecords.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"
#include "records/TerminalRecords.h"
#include "support/guilesssetup.h"

#include <QtTest>
#include <functional>

namespace {

// One getter under test: the JSON key it reads, a lambda that wraps the object in its record and
// calls the getter, and the value that getter must give for anything but its own kind.
struct Reader
{
    QString key;
    // Builds a new record from the object on each call, so no state carries over between rows or
    // between the missing and null checks.
    std::function<QVariant(const QJsonObject &)> read;
    QVariant empty; // what every other kind, null and a missing key read as
};

// The head and payment requests are not built from an object, so their JSON is placed in params
// directly; the other records take the object in their constructor.
template<typename Request> Request requestFrom(const QJsonObject &object)
{
    Request request;
    request.params = object;
    return request;
}

// Keyed by the names the data rows use, so strictKinds can look a reader up by its "reader"
// column; a misspelt name fails the QVERIFY2 there instead of testing nothing.
QMap<QString, Reader> readers()
{
    const QVariant noText = QString();
    // Amounts, quantities and prices default to the double 0.0 and whole numbers and counts to the
    // int 0, each matching the type the wrapped getter value has.
    const QVariant zero = 0.0;
    const QVariant zeroInt = 0;
    const QVariant no = false;
    // Nested records are compared by their JSON text, and an absent or wrongly kinded record
    // serializes as the empty object.
    const QVariant emptyRecord = QStringLiteral("{}");
    using O = const QJsonObject &;
    // Lists of records are compared by size only, while string lists are compared entry by entry.
    return {
        { "head memberId",
            { "memberId",
                [](O o) { return QVariant(requestFrom<OrderHeadCreateRequest>(o).getMemberId()); },
                noText } },
        { "head totalAmount",
            { "totalAmount",
                [](O o) {
                    // Money is compared through toYuan, so a stored 12.5 reads back as the plain
                    // double 12.5.
                    return QVariant(
                        requestFrom<OrderHeadCreateRequest>(o).getTotalAmount().toYuan());
                },
                zero } },
        { "head isPaid",
            { "isPaid",
                [](O o) { return QVariant(requestFrom<OrderHeadCreateRequest>(o).getIsPaid()); },
                no } },
        { "head member",
            { "member",
                [](O o) {
                    // The member record goes through toJsonText, so an array or a string under
                    // "member" must come back as "{}".
                    return QVariant(
                        requestFrom<OrderHeadCreateRequest>(o).getMember().toJsonText());
                },
                emptyRecord } },
        { "head couponDefinition",
            { "couponDefinition",
                [](O o) {
                    // The coupon definition is compared through its text member rather than
                    // toJsonText.
                    return QVariant(
                        requestFrom<OrderHeadCreateRequest>(o).getCouponDefinition().text);
                },
                emptyRecord } },
        { "line quantity",
            { "quantity", [](O o) { return QVariant(OrderLineCreateRequest(o).getQuantity()); },
                zero } },
        { "line itemForRetail",
            { "itemForRetail",
                [](O o) {
                    // The goods record on an order line is compared by its JSON text, so a number
                    // under "itemForRetail" gives "{}".
                    return QVariant(OrderLineCreateRequest(o).getItemForRetail().toJsonText());
                },
                emptyRecord } },
        { "line rfIdDeviceIds",
            { "rfIdDeviceIds",
                [](O o) { return QVariant(OrderLineCreateRequest(o).getRfIdDeviceIds()); },
                QStringList() } },
        { "payment capitalAccountId",
            { "capitalAccountId",
                [](O o) {
                    // The payment request is filled through params like the head request.
                    return QVariant(requestFrom<PaymentLineCreateRequest>(o).getCapitalAccountId());
                },
                noText } },
        { "pos id", { "id", [](O o) { return QVariant(Pos(o).getId()); }, noText } },
        { "setting enableAuthorization",
            { "enableAuthorization",
                [](O o) { return QVariant(PosSetting(o).getEnableAuthorization()); }, no } },
        { "template billBlankLines",
            { "billBlankLines", [](O o) { return QVariant(PrintTemplate(o).getBillBlankLines()); },
                zeroInt } },
        { "detail shopAccountList",
            { "shopAccountList",
                [](O o) { return QVariant(PosDetail(o).getShopAccountList().size()); }, zeroInt } },
        { "member birthMonth",
            { "birthMonth", [](O o) { return QVariant(NativeMember(o).getBirthMonth()); },
                zeroInt } },
        { "member balance",
            { "balance", [](O o) { return QVariant(NativeMember(o).getBalance().toYuan()); },
                zero } },
        { "member level",
            { "level", [](O o) { return QVariant(NativeMember(o).getLevel().text); },
                emptyRecord } },
        { "member coupons",
            { "couponEntityList",
                [](O o) { return QVariant(NativeMember(o).getCouponEntityList().size()); },
                zeroInt } },
        { "coupon profitType",
            { "profitType", [](O o) { return QVariant(CouponDefinition(o).getProfitType()); },
                noText } },
        { "goods retailPrice",
            { "retailPrice", [](O o) { return QVariant(ItemForRetail(o).getRetailPrice()); },
                zero } },
        { "goods pointBuyValue",
            { "pointBuyValue", [](O o) { return QVariant(ItemForRetail(o).getPointBuyValue()); },
                zeroInt } },
        { "clerk userId",
            { "userId", [](O o) { return QVariant(Clerk(o).getUserId()); }, noText } },
        { "rights result",
            { "result", [](O o) { return QVariant(AuthListByLoginResponse(o).getResult()); },
                QStringList() } },
    };
}

} // namespace

class TestRecordKinds : public QObject
{
    Q_OBJECT

private slots:
    // Each row places one raw JSON value under the reader's key; strings need their own quotes in
    // the value column, which is what separates a number 12.5 from the text "12.5".
    void strictKinds_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("value"); // JSON text of the key's value
        QTest::addColumn<QVariant>("expected");

        // The reader name is Latin-1 and the value is taken as UTF-8 before it is spliced into the
        // JSON text.
        const auto row = [](const char *name, const char *reader, const char *value,
                             const QVariant &expected) {
            QTest::newRow(name) << QString::fromLatin1(reader) << QString::fromUtf8(value)
                                << expected;
        };
        row("id as text", "head memberId", R"("123")", QStringLiteral("123"));
        // A number is not turned into text: 123 under "memberId" reads as an empty string.
        row("id as number", "head memberId", "123", QString());
        row("terminal id as number", "pos id", "12", QString());
        row("clerk id as number", "clerk userId", "5", QString());
        row("payment account id as number", "payment capitalAccountId", "7", QString());
        row("amount as number", "head totalAmount", "12.5", 12.5);
        // Digits in a string are not parsed as a number, so "12.5" reads as 0.0.
        row("amount as digits", "head totalAmount", R"("12.5")", 0.0);
        row("quantity as digits", "line quantity", R"("2")", 0.0);
        row("balance as digits", "member balance", R"("5")", 0.0);
        row("price as digits", "goods retailPrice", R"("8.50")", 0.0);
        // Only a JSON boolean counts: the string "true" and the number 1 both read as false.
        row("true as text", "setting enableAuthorization", R"("true")", false);
        row("true", "setting enableAuthorization", "true", true);
        row("paid as 1", "head isPaid", "1", false);
        row("month 7", "member birthMonth", "7", 7);
        // A fraction is not truncated: 2.9 gives 0 rather than 2, while 3.0 is accepted as the int
        // 3.
        row("month 2.9", "member birthMonth", "2.9", 0);
        row("blank lines 2.9", "template billBlankLines", "2.9", 0);
        row("blank lines 3.0", "template billBlankLines", "3.0", 3);
        // 3000000000 is a whole number but exceeds the int range, so it reads as 0.
        row("points beyond int", "goods pointBuyValue", "3000000000", 0);
        row("member as []", "head member", "[]", QStringLiteral("{}"));
        row("member as text", "head member", R"("x")", QStringLiteral("{}"));
        row("member", "head member", R"({"id":"9"})", QStringLiteral(R"({"id":"9"})"));
        row("coupon definition as []", "head couponDefinition", "[]", QStringLiteral("{}"));
        row("level as []", "member level", "[]", QStringLiteral("{}"));
        row("goods record as number", "line itemForRetail", "1", QStringLiteral("{}"));
        row("accounts as object", "detail shopAccountList", "{}", 0);
        // An object where an array belongs gives an empty list, even when the object itself has an
        // "id".
        row("coupons as object", "member coupons", R"({"id":"1"})", 0);
        row("tags as text", "line rfIdDeviceIds", R"("a,b")", QStringList());
        // A non-string entry keeps its place as an empty string, so ["a",1] gives "a" then "".
        row("tags with a number", "line rfIdDeviceIds", R"(["a",1])", QStringList({ "a", "" }));
        row("rights with a number", "rights result", R"(["a",1,"b"])",
            QStringList({ "a", "", "b" }));
        row("profit kind as number", "coupon profitType", "1", QString());
    }
    // Builds {"key":value} from the row and applies the reader to it.
    void strictKinds()
    {
        QFETCH(QString, reader);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        const QMap<QString, Reader> all = readers();
        QVERIFY2(all.contains(reader), qPrintable(reader));
        const Reader &r = all.value(reader);
        // For reader "head totalAmount" and value 12.5 this yields {"totalAmount":12.5}.
        const QJsonObject object = stringToJson(QStringLiteral(R"({"%1":%2})").arg(r.key, value));
        // Confirms the value parsed and the key exists, so a malformed value cannot pass as a
        // missing key that reads as the default.
        QVERIFY2(object.contains(r.key), qPrintable(value));
        QCOMPARE(r.read(object), expected);
    }

    // Checks every reader twice, once with no key and once with the key present but null; both
    // must give that reader's empty value.
    void missingAndNullReadAsDefault()
    {
        const QMap<QString, Reader> all = readers();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            QCOMPARE(it->read(QJsonObject()), it->empty);
            QCOMPARE(it->read(QJsonObject { { it->key, QJsonValue::Null } }), it->empty);
        }
    }
};

POS_TEST_GUILESS_MAIN(TestRecordKinds)
#include "tst_recordkinds.moc"
