// The nutrition post after a sale, against a nutrition service and cloud on 127.0.0.1: the order
// sent, the wrapped answer, the cloud record and the slip, and the failures that only get logged.
#include "config/DeviceConfig.h"
#include "core/deploy.h"
#include "printing/ReceiptPrinter.h"
#include "sales/CheckoutHandOver.h"
#include "sales/NutritionPost.h"
#include "session/POS_App.h"
#include "support/checkoutfixtures.h"
#include "support/fakecloud.h"
#include "support/fakedevicecatalog.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonDocument>
#include <QtTest>
#include <optional>

namespace {

// Path the fake cloud answers as the nutrition service; the service URL is the deployed base URL
// with this path appended, as serviceAddress shows.
const QString SERVICE_PATH = QStringLiteral("/NutritionInfo/Pos");
// Cloud method that receives the record of an accepted answer; the handler set in initTestCase
// answers it with id "1".
const QString RECORD_METHOD = QStringLiteral("api.pos.lunda.nutrition.create");
// Member's mobile phone: the order sends it as MemberID, and the log checks require that it never
// appears in the log.
const QString PHONE = QStringLiteral("13800138000");

// Item id is "1" before the number, so "M1" gives "1M1"; spec name and code default to empty and
// feed lineQuantity in the quantity rows.
OrderLineCreateRequest line(const QString &number, double quantity,
    const QString &specName = QString(), const QString &specCode = QString())
{
    OrderLineCreateRequest line;
    line.setItemId(QStringLiteral("1") + number);
    line.setItemNumber(number);
    line.setQuantity(quantity);
    line.setSpecName(specName);
    line.setSpecCode(specCode);
    return line;
}

// The reference id set here is what the cloud record carries as orderHeadId; with a member, the
// member id is 7001 but the phone is what the service gets.
OrderHeadCreateRequest head(bool withMember)
{
    OrderHeadCreateRequest head;
    head.setOrderNumber(QStringLiteral("20261212007"));
    head.setOrderTime(QStringLiteral("2026-12-12 20:30:00"));
    head.setReferenceId(QStringLiteral("880000000000000123"));
    if (withMember) {
        NativeMember member = CheckoutFixtures::member(QStringLiteral("7001"));
        member.setMobilePhone(PHONE);
        head.setMemberId(QStringLiteral("7001"));
        head.setMember(member);
    }
    return head;
}

// The service's way of answering: the JSON object's text as one JSON string.
QJsonValue wrapped(const QJsonObject &answer)
{
    // The answer is encoded twice: {"status":"1"} goes out as the JSON string
    // "{\"status\":\"1\"}", and NutritionPost has to parse that text again.
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

// Each test gets a fresh app directory and routing, while one fake cloud serves the whole run and
// its service answer can be replaced per test.
class TestNutritionPost : public QObject
{
    Q_OBJECT

    std::optional<TempAppDir> m_dir;
    FakeCloud m_cloud;
    // Read by the path handler on every request, so a test that assigns it before posting changes
    // the service's answer for that post only.
    QJsonValue m_answer;

    // Valid only between init and cleanup, because m_dir is emplaced in init and reset in cleanup.
    QByteArray log() const { return m_dir->logBytes(); }

private slots:
    // Handlers are registered once; the service handler captures this so it returns whatever
    // m_answer holds when the request arrives.
    void initTestCase()
    {
        TestSetup::logToDailyFile();
        QVERIFY(m_cloud.start());
        m_cloud.setPathHandler(
            SERVICE_PATH, [this](const FakeCloud::Request &) { return m_answer; });
        m_cloud.setHandler(RECORD_METHOD, [](const FakeCloud::Request &) {
            return QJsonObject { { "id", "1" } };
        });
    }
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        CheckoutFixtures::useDeviceConfig(QJsonObject());
        CheckoutFixtures::usePosConfig(QJsonObject());
        CheckoutFixtures::useTerminal(CheckoutFixtures::terminal());
        // Requests go to the fake cloud, and the previous test's requests and forced failures are
        // dropped so the counts start at zero.
        m_cloud.useAsRouter();
        m_cloud.clearRequests();
        m_cloud.clearFailures();
        // Points the service at the fake cloud; without this base URL serviceUrl would be empty
        // and nothing would be posted, as noPostWithoutAllowedHost shows.
        Deploy::setValue(QStringLiteral("nutrition/baseUrl"), m_cloud.baseUrl());
        // Default accepted answer: status is the string "1", and energy 512 is what the slip is
        // expected to receive.
        m_answer = wrapped(
            QJsonObject { { "status", "1" }, { "data", QJsonObject { { "energy", 512 } } } });
    }
    void cleanup()
    {
        // Undoes the base URL and tenant list that single tests set through Deploy.
        Deploy::reset();
        CheckoutFixtures::useDeviceConfig(QJsonObject());
        CheckoutFixtures::usePosConfig(QJsonObject());
        m_dir.reset();
    }

    // Worked rows: a numeric spec name multiplies (250 x 2 = 500); "250g" or "0" falls back to the
    // spec code (12 x 2 = 24, 3 x 2 = 6); with neither, 1.6 becomes 2; 3 x 1.5 = 4.5 is expected
    // as 4.
    void quantity_data()
    {
        QTest::addColumn<QString>("specName");
        QTest::addColumn<QString>("specCode");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("expected");
        QTest::newRow("spec name 250 x 2") << "250"
                                           << "" << 2.0 << 500;
        QTest::newRow("spec name 250g: spec code 12 x 2") << "250g"
                                                          << "12" << 2.0 << 24;
        QTest::newRow("neither: 1.6 rounds to 2") << ""
                                                  << "" << 1.6 << 2;
        QTest::newRow("spec name 0: spec code") << "0"
                                                << "3" << 2.0 << 6;
        QTest::newRow("spec name x 1.5 rounded") << "3"
                                                 << "" << 1.5 << 4;
    }
    void quantity()
    {
        QFETCH(QString, specName);
        QFETCH(QString, specCode);
        QFETCH(double, quantity);
        QFETCH(int, expected);
        QCOMPARE(NutritionPost::lineQuantity(line("M1", quantity, specName, specCode)), expected);
    }

    // Optional parts are left out as keys: no MemberID without a member, and no MList with no
    // lines.
    void orderForTheService()
    {
        const ExternalOrder withoutMember
            = NutritionPost::buildOrder(head(false), { line("M1", 2) });
        QVERIFY(!withoutMember.toJsonObject().contains("MemberID"));
        QCOMPARE(withoutMember.getOrderNum(), QStringLiteral("20261212007"));
        QCOMPARE(withoutMember.getMList().size(), 1);
        QCOMPARE(withoutMember.getMList().first().getMaterialNum(), QStringLiteral("M1"));
        QCOMPARE(withoutMember.getMList().first().getQuantity(), 2);

        const ExternalOrder withMember = NutritionPost::buildOrder(head(true), {});
        QCOMPARE(withMember.getMemberID(), PHONE);
        QVERIFY(!withMember.toJsonObject().contains("MList"));
    }

    void acceptedAnswerIsRecordedAndPrinted()
    {
        RecordingSlipPrinting printer;
        ReceiptPrinter receipt;
        // The service post has already happened when post returns, since the request count below
        // is read without waiting.
        NutritionPost::post(head(true), { line("M1", 2, "250") }, receipt, "Main80", QJsonObject());

        const QVector<FakeCloud::Request> posts = m_cloud.requests(SERVICE_PATH);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().headers.value("content-type"),
            QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(posts.first().json.value("OrderNum").toString(), QStringLiteral("20261212007"));
        QCOMPARE(posts.first().json.value("MemberID").toString(), PHONE);
        // 500 comes from spec name "250" times quantity 2, following the lineQuantity rule.
        QCOMPARE(posts.first()
                     .json.value("MList")
                     .toArray()
                     .first()
                     .toObject()
                     .value("Quantity")
                     .toInt(),
            500);

        // The record goes to the cloud without holding the slip back.
        QTRY_COMPARE(m_cloud.requests(RECORD_METHOD).size(), 1);
        const QVector<FakeCloud::Request> records = m_cloud.requests(RECORD_METHOD);
        QCOMPARE(records.first().param("orderHeadId"), QStringLiteral("880000000000000123"));
        // The record's data parameter is the unwrapped service answer as JSON text, so its status
        // is still the string "1".
        const QJsonObject data
            = QJsonDocument::fromJson(records.first().param("data").toUtf8()).object();
        QCOMPARE(data.value("status").toString(), QStringLiteral("1"));

        QCOMPARE(printer.slips(), QStringList({ "printNutritionReceipt" }));
        QCOMPARE(printer.calls.first().printerName, QStringLiteral("Main80"));
        QCOMPARE(printer.calls.first().nutrition.value("energy").toInt(), 512);
        // The member's phone is sent to the service but must stay out of the daily log.
        QVERIFY(!log().contains(PHONE.toUtf8()));
    }

    void failuresAreOnlyLogged_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("status as a number") << "number";
        QTest::newRow("status 0") << "zero";
        QTest::newRow("service unreachable") << "unreachable";
    }
    // Each failure still makes exactly one request, but prints no slip, sends no cloud record and
    // leaves only the failure line in the log.
    void failuresAreOnlyLogged()
    {
        QFETCH(QString, failure);
        // A numeric status 1 is a failure too: only the string "1" counts as accepted.
        if (failure == "number")
            m_answer = wrapped(QJsonObject { { "status", 1 }, { "data", QJsonObject() } });
        else if (failure == "zero")
            m_answer = wrapped(QJsonObject { { "status", "0" }, { "message", "无数据" } });
        else
            m_cloud.failWithHttpStatus(SERVICE_PATH, 503);
        RecordingSlipPrinting printer;
        ReceiptPrinter receipt;
        NutritionPost::post(head(true), { line("M1", 1) }, receipt, QString(), QJsonObject());
        QCOMPARE(m_cloud.requests(SERVICE_PATH).size(), 1);
        QVERIFY(printer.calls.isEmpty());
        QVERIFY(m_cloud.requests(RECORD_METHOD).isEmpty());
        QVERIFY(log().contains("营养数据分析失败"));
        QVERIFY(!log().contains(PHONE.toUtf8()));
    }

    void noPostWithoutAllowedHost_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("no host") << "";
        QTest::newRow("plain http to another host") << "http://nutrition.example.com";
    }
    // An empty base URL and plain http to a host other than the fake cloud are both rejected
    // before any request, so serviceUrl comes back empty.
    void noPostWithoutAllowedHost()
    {
        QFETCH(QString, baseUrl);
        Deploy::setValue(QStringLiteral("nutrition/baseUrl"), baseUrl);
        RecordingSlipPrinting printer;
        ReceiptPrinter receipt;
        NutritionPost::post(head(true), { line("M1", 1) }, receipt, QString(), QJsonObject());
        QVERIFY(m_cloud.requests().isEmpty());
        QVERIFY(printer.calls.isEmpty());
        QVERIFY(NutritionPost::serviceUrl().isEmpty());
    }

    void serviceAddress()
    {
        // A base URL with no scheme and a trailing slash gets https and exactly one slash before
        // the path.
        Deploy::setValue(
            QStringLiteral("nutrition/baseUrl"), QStringLiteral("nutrition.example.com/"));
        QCOMPARE(NutritionPost::serviceUrl().toString(),
            QStringLiteral("https://nutrition.example.com/NutritionInfo/Pos"));
    }

    // In the after-sale sequence a failed post leaves the rest of the slips alone.
    void printSequenceGoesOn_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("slip printed") << false;
        QTest::newRow("service fails") << true;
    }
    // After a sale the slips print as two order receipts, then the nutrition slip when the service
    // answers, then the split slip for the kitchen printer; a failing service only takes out its
    // own slip.
    void printSequenceGoesOn()
    {
        QFETCH(bool, serviceFails);
        if (serviceFails)
            m_cloud.failWithHttpStatus(SERVICE_PATH, 500);
        FakeDeviceCatalog catalog({ "Main80", "Kitchen1" });
        RecordingSlipPrinting printer;
        // Main80 is the main printer, and Kitchen1 receives category "1" as a second ticket;
        // together with separate lines this yields the split slip.
        CheckoutFixtures::useDeviceConfig(QJsonObject { { "ticket_main_print", "Main80" },
            { "ticket_second_print",
                QJsonArray { QJsonObject {
                    { secondTicketPrinterKey("Kitchen1"), QJsonArray { "1" } } } } } });
        CheckoutFixtures::usePosConfig(QJsonObject { { "isEnableSeparateLine", true } });
        CheckoutOutcome outcome;
        outcome.result = 1;
        outcome.head = head(false);
        outcome.lines = { line("M1", 1) };
        CheckoutHandOver::printAfterSale(outcome, outcome.lines, QStringLiteral("人民路店"));

        QStringList expected { "printOrderReceipt", "printOrderReceipt" };
        if (!serviceFails)
            expected << "printNutritionReceipt";
        expected << "printSplitReceipt";
        QCOMPARE(printer.slips(), expected);
    }

    void nutritionTenantOrDebugSendsThePost_data()
    {
        QTest::addColumn<QString>("tenants");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("posts");
        QTest::newRow("listed tenant") << "5,82" << false << 1;
        QTest::newRow("debug flag") << "" << true << 1;
        QTest::newRow("neither") << "5" << false << 0;
    }
    // Only tenant 82 is in "5,82"; the debug flag sends the post even with an empty list; tenant
    // list "5" without debug sends nothing.
    void nutritionTenantOrDebugSendsThePost()
    {
        QFETCH(QString, tenants);
        QFETCH(bool, debug);
        QFETCH(int, posts);
        QJsonObject terminal = CheckoutFixtures::terminal();
        QJsonObject pos = terminal.value("pos").toObject();
        // The terminal's pos object is copied, changed and put back because QJsonObject values are
        // stored by value.
        pos.insert("tenantId", "82");
        terminal.insert("pos", pos);
        CheckoutFixtures::useTerminal(terminal);
        Deploy::setValue(QStringLiteral("print/nutritionTenantIds"), tenants);
        POS_App::instance()->setDebug(debug);
        RecordingSlipPrinting printer;
        CheckoutOutcome outcome;
        outcome.head = head(false);
        outcome.lines = { line("M1", 1) };
        CheckoutHandOver::printAfterSale(outcome, outcome.lines, QString());
        // Debug is switched off before the check, so a failing QCOMPARE cannot leave it on for the
        // next row.
        POS_App::instance()->setDebug(false);
        QCOMPARE(m_cloud.requests(SERVICE_PATH).size(), posts);
    }
};

POS_TEST_APP_MAIN(TestNutritionPost)
#include "tst_nutritionpost.moc"
