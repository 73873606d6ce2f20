// The terminal detail tree as the cloud sends it at login.
#include "core/helpers.h"
#include "records/TerminalRecords.h"
#include "support/guilesssetup.h"

#include <QtTest>

namespace {

// Fixture with deliberate traps: enableAuthorization is the string "true", takeoutList holds two
// entries with id "12", the first shop account has no bank and the template omits
// isPrintShopLocation.
const char *const DETAIL = R"({
  "pos": {"id": "1201", "shopId": "31", "tenantId": "5", "dataVersion": "v7", "posNumber": "P01"},
  "shop": {"id": "31", "name": "一号店", "code": "S01", "tenantId": "5", "operatingUnitId": "8"},
  "template": {"id": "4", "billBlankLines": 2, "billTitle": "欢迎光临", "isShopNumber": true,
               "isShopName": true, "itemNameType": "GOODS_FULL_NAME"},
  "setting": {"id": "6", "isDivideShift": true, "enableEarlyShift": true, "roundUnit": "JIAO",
              "enableAuthorization": "true"},
  "location": {"provinceName": "上海", "address": "南京路 1 号"},
  "memberSetting": {"changeCardFee": 10},
  "shopAccountList": [
    {"id": "a1", "capitalAccountId": "900", "capitalAccountType": "CASH",
     "capitalAccountName": "现金"},
    {"id": "a2", "capitalAccountId": "901", "capitalAccountType": "THIRD_PAY",
     "integrationAccountId": "70", "bank": {"code": "WECHAT"}}],
  "integrationAccountList": [{"id": "70", "appKey": "k", "appSecret": "s", "storeCode": "c"}],
  "orderChannelList": [{"id": "1", "name": "堂食"}, {"id": "2", "name": "外带"}],
  "takeoutList": [{"id": "11"}, {"id": "12", "code": "x"}, {"id": "12"}],
  "capitalAccountList": [{"id": "901", "takeoutId": "12", "takeoutName": "平台"}],
  "memberVocationList": [{"id": "v1", "name": "教师"}],
  "requirementList": [{"id": "r1", "name": "少冰"}, {"id": "r2", "name": "去辣"}]
})";

} // namespace

class TestTerminalRecords : public QObject
{
    Q_OBJECT

private slots:
    // A default-built detail must give empty nested records, false switches and empty lists
    // instead of failing.
    void emptyDetail()
    {
        const PosDetail detail;
        QVERIFY(detail.getPos().getId().isEmpty());
        QCOMPARE(detail.getPos().text, QStringLiteral("{}"));
        const PosSetting setting = detail.getSetting();
        QVERIFY(!setting.getIsDivideShift() && !setting.getEnableAuthorization());
        QVERIFY(detail.getShopAccountList().isEmpty());
        QVERIFY(detail.getRequirementList().isEmpty());
        // On a detail with no takeoutList, a null id gives a record whose text is an empty string,
        // not "{}".
        QCOMPARE(detail.getTakeoutById(QString()).text, QString());
    }

    void treeParsing()
    {
        // The fixture is parsed from UTF-8 text so that the Chinese names compare equal to the
        // QStringLiteral values.
        const PosDetail detail { QString::fromUtf8(DETAIL) };
        QVERIFY(detail.hasPos());
        const Pos pos = detail.getPos();
        QCOMPARE(pos.getId(), QStringLiteral("1201"));
        QCOMPARE(pos.getShopId(), QStringLiteral("31"));
        QCOMPARE(pos.getDataVersion(), QStringLiteral("v7"));
        QCOMPARE(detail.getShop().getName(), QStringLiteral("一号店"));
        QCOMPARE(detail.getShop().getCode(), QStringLiteral("S01"));

        const PrintTemplate bill = detail.getTemplate();
        QCOMPARE(bill.getBillBlankLines(), 2);
        QCOMPARE(bill.getBillTitle(), QStringLiteral("欢迎光临"));
        QVERIFY(bill.getIsShopNumber());
        // The template has no isPrintShopLocation key, so the getter falls back to false.
        QVERIFY(!bill.getIsPrintShopLocation());
        // Receipt layouts read the template's other switches straight from its object.
        QCOMPARE(bill.toJsonObject().value("itemNameType").toString(),
            QStringLiteral("GOODS_FULL_NAME"));

        const PosSetting setting = detail.getSetting();
        QVERIFY(setting.getIsDivideShift());
        QVERIFY(setting.getEnableEarlyShift());
        QVERIFY(!setting.getEnableNightShift());
        QVERIFY(!setting.getEnableAuthorization()); // the text "true" is not true
        // hasEnableAuthorization reports the key as present even though its value reads as false,
        // so presence and value are separate checks.
        QVERIFY(setting.hasEnableAuthorization());
        QCOMPARE(setting.getRoundUnit(), QStringLiteral("JIAO"));
        QCOMPARE(detail.getLocation().getAddress(), QStringLiteral("南京路 1 号"));
        // The member setting is checked only for the presence of its key.
        QVERIFY(detail.getMemberSetting().hasValue("changeCardFee"));

        const QVector<CapitalAccount> accounts = detail.getShopAccountList();
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.at(0).getCapitalAccountName(), QStringLiteral("现金"));
        // The first account has no "bank", so its bank record serializes as "{}".
        QCOMPARE(accounts.at(0).getBank().text, QStringLiteral("{}"));
        QCOMPARE(accounts.at(1).getBank().getCode(), QStringLiteral("WECHAT"));
        QCOMPARE(accounts.at(1).getIntegrationAccountId(), QStringLiteral("70"));
        // value(0) gives a default record when the list is empty, so a missing list shows up as a
        // failed comparison rather than an out-of-range access.
        QCOMPARE(detail.getIntegrationAccountList().value(0).getStoreCode(), QStringLiteral("c"));

        const QVector<OrderChannel> channels = detail.getOrderChannelList();
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels.at(1).getName(), QStringLiteral("外带"));
        QCOMPARE(detail.getMemberVocationList().value(0).getName(), QStringLiteral("教师"));
        const QVector<Requirement> remarks = detail.getRequirementList();
        QCOMPARE(remarks.size(), 2);
        QCOMPARE(remarks.at(1).getName(), QStringLiteral("去辣"));
    }

    // The list conversions keep array order and give an empty record for a non-object.
    void listConversions()
    {
        // The leading 1 is not an object, yet it keeps index 0 as an empty record, so the size
        // stays 2 both directly and through PosDetail.
        const QJsonArray array
            = stringToJsonArray(QStringLiteral(R"([1,{"capitalAccountId":"7"}])"));
        const QVector<CapitalAccount> accounts = CapitalAccount::fromJsonArray(array);
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.at(0).toJsonText(), QStringLiteral("{}"));
        QCOMPARE(accounts.at(1).getCapitalAccountId(), QStringLiteral("7"));
        QCOMPARE(
            PosDetail(QJsonObject { { "shopAccountList", array } }).getShopAccountList().size(), 2);

        // A null between two objects still produces an entry, with an empty id, so the three
        // positions are kept.
        const QVector<OrderChannel> channels = OrderChannel::fromJsonArray(
            stringToJsonArray(QStringLiteral(R"([{"id":"2"},null,{"id":"1"}])")));
        QCOMPARE(channels.size(), 3);
        QCOMPARE(channels.at(0).getId(), QStringLiteral("2"));
        QVERIFY(channels.at(1).getId().isEmpty());
        QVERIFY(OrderChannel::fromJsonArray(QJsonArray()).isEmpty());
        QCOMPARE(IntegrationAccount::fromJsonArray(QJsonArray { QJsonObject { { "id", "3" } } })
                     .value(0)
                     .getId(),
            QStringLiteral("3"));

        // A setter on a default record writes only that key, so the text is exactly {"id":"2"}.
        OrderChannel preset;
        preset.setId(QStringLiteral("2"));
        QCOMPARE(preset.toJsonText(), QStringLiteral(R"({"id":"2"})"));
    }

    // The "list" column is raw JSON placed under "takeoutList"; "found" is compact JSON text,
    // whose keys come out sorted, hence {"code":"x","id":"12"}.
    void takeoutById_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("found"); // JSON text of the platform returned
        const QString three = QStringLiteral(R"([{"id":"11"},{"id":"12","code":"x"},{"id":"12"}])");
        // Of the two entries with id "12", the first one, which has a code, is returned.
        QTest::newRow("first match") << three << "12"
                                     << R"({"code":"x","id":"12"})";
        QTest::newRow("no match") << three << "13"
                                  << "{}";
        QTest::newRow("case matters") << R"([{"id":"a"}])"
                                      << "A"
                                      << "{}";
        // The lookup compares text exactly: "a" does not match "A", and the number 12 does not
        // match "12".
        QTest::newRow("number id") << R"([{"id":12,"code":"n"}])"
                                   << "12"
                                   << "{}";
        // A missing id reads as empty, so an empty search id matches {"code":"y"}, which comes
        // before the entry with an explicit "".
        QTest::newRow("empty id matches missing id") << R"([{"id":"1"},{"code":"y"},{"id":""}])"
                                                     << ""
                                                     << R"({"code":"y"})";
        // A number and a string entry are passed over, and the object with a matching id is found.
        QTest::newRow("entries not objects") << R"([5,"12",{"id":"12"}])"
                                             << "12"
                                             << R"({"id":"12"})";
        QTest::newRow("list not an array") << R"({"id":"12"})"
                                           << "12"
                                           << "{}";
    }
    void takeoutById()
    {
        QFETCH(QString, list);
        QFETCH(QString, id);
        QFETCH(QString, found);
        // The detail is built from JSON text, so "list" may be any JSON value, including an
        // object.
        const PosDetail detail(QStringLiteral(R"({"takeoutList":%1})").arg(list));
        QCOMPARE(detail.getTakeoutById(id).toJsonText(), found);
    }

    // The wallet buttons take a capital account's credentials by its "integrationAccountId".
    void integrationAccount_data()
    {
        // Here "list" goes under "integrationAccountList"; a null QString leaves that key out
        // entirely.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("found"); // JSON text of the account returned
        const QString two = QStringLiteral(
            R"([{"id":"70","storeCode":"a"},{"id":"71","storeCode":"b"},{"id":"71"}])");
        // A single account is returned whatever id is asked for, even an empty one.
        QTest::newRow("only entry, other id") << R"([{"id":"70","storeCode":"a"}])"
                                              << "99"
                                              << R"({"id":"70","storeCode":"a"})";
        QTest::newRow("only entry, empty id") << R"([{"id":"70","storeCode":"a"}])"
                                              << ""
                                              << R"({"id":"70","storeCode":"a"})";
        // With several accounts the id must match, and of the two with "71" the first, with
        // storeCode "b", is returned.
        QTest::newRow("several, by id") << two << "71"
                                        << R"({"id":"71","storeCode":"b"})";
        QTest::newRow("several, none matching") << two << "72"
                                                << "{}";
        // With several accounts an empty id matches none of them and gives "{}".
        QTest::newRow("several, empty id") << two << ""
                                           << "{}";
        QTest::newRow("empty list") << "[]"
                                    << "70"
                                    << "{}";
        QTest::newRow("no list") << QString() << "70"
                                 << "{}";
    }
    void integrationAccount()
    {
        QFETCH(QString, list);
        QFETCH(QString, id);
        QFETCH(QString, found);
        // A null list gives "{}" with no key at all; splicing an empty string would produce
        // invalid JSON.
        const PosDetail detail(list.isNull()
                ? QStringLiteral("{}")
                : QStringLiteral(R"({"integrationAccountList":%1})").arg(list));
        QCOMPARE(detail.getIntegrationAccount(id).toJsonText(), found);
    }
};

POS_TEST_GUILESS_MAIN(TestTerminalRecords)
#include "tst_terminalrecords.moc"
