// The wallet payment client against the payment service's fake library: the command texts, what
// each reply of the service becomes (result code, reply, POS_WOSAI row), refunds, QR codes, the
// credentials each call carries, and database failures in the worker.
#include "core/deploy.h"
#include "devices/CCaptureVideoFrame.h"
#include "payment/WOSAIApi.h"
#include "platform/vendorcall.h"
#include "storage/PosWosaiTable.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "walletfixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace WalletFixtures;

namespace {

// The pay code every attempt sends unless a test passes its own; it holds only digits, so it
// passes the client's letters-and-digits check.
const QString PAY_CODE = QStringLiteral("284512345678901234");

// One payment attempt as the scan dialog makes it.
struct Attempt
{
    // Starts at -1 so that a pay() that never set a result code stays distinguishable from every
    // code the tests expect.
    int result = -1;
    QString reply;
    QString orderSn;
    // Each emission of sign_SkdCall during the call, copied out of the spy before the client
    // object is destroyed.
    QList<QVariantList> signals_;
};

// Fills every field a scan payment carries, with a subject built from the own order id, then calls
// pay(true), which returns only once the outcome is known.
Attempt pay(const QString &ownOrderId, const QString &method, const QString &code = PAY_CODE)
{
    WOSAIApi api;
    api.setSubject(QStringLiteral("连锁(城西店)-") + ownOrderId);
    api.setCustomerStoreId(QStringLiteral("3301"));
    api.setOperator(QStringLiteral("u77"));
    api.setStoreOwnOrderId(ownOrderId);
    api.setPayMethod(method);
    api.setTotalFee(QStringLiteral("1250"));
    api.setCardId(code);
    // Connected before pay() so that an emission made inside the call is counted.
    QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
    Attempt attempt;
    attempt.reply = api.pay(true);
    attempt.result = api.getResultCode();
    // Read after pay() has returned; the replies test expects it to be empty unless the payment
    // ended as paid.
    attempt.orderSn = api.getWosaiOrderId();
    for (const QVariantList &call : qAsConst(finished))
        attempt.signals_.append(call);
    return attempt;
}

} // namespace

class TestWalletClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    // Records the pauses the client takes; take() returns the pauses gathered so far and clears
    // them, so each test checks only its own.
    std::unique_ptr<PauseRecorder> m_pauses;
    // The service the client talks to: its journal holds one line per command as "account verb
    // sign:...", and hold/release stop a verb until the test lets it go.
    FakeCashBar m_service;

    // Inside the per-test application folder, so every test starts with an empty database.
    QString database() const { return m_appDir->appPath(QStringLiteral("pos.db")); }
    // Takes the second space-separated word of each journal line, for example "create" from "?
    // create sign:...", and keeps only the four command verbs.
    QStringList verbsSent()
    {
        QStringList verbs;
        for (const QString &line : m_service.journal())
            verbs << line.section(QLatin1Char(' '), 1, 1);
        return verbs.filter(QRegularExpression(QStringLiteral("^(create|query|refund|qrcode)$")));
    }
    // The service's order number of a store_own_order_id.
    QString orderSnOf(const QString &ownOrderId)
    {
        // Looks up the order number the service gave to that own order id; the tests build
        // expected replies from it, since the service chooses it.
        return WalletFixtures::orderSnOf(m_service, ownOrderId);
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // Made first, since the database path, the log and the QR code folder all live under it.
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_pauses = std::make_unique<PauseRecorder>();
        // The libraries are switched first, so the SDK load finds the service's library; take() on
        // the next line drops any pauses the load itself recorded.
        QVERIFY(loadCashBarSdk());
        m_pauses->take();
        m_service.reset();
        PaymentFixtures::useDetail(walletDetail());
        // The three credentials are static, so a test that sets them would otherwise pass them on
        // to the tests that follow.
        WOSAIApi::setWosaiStoreId(QString());
        WOSAIApi::setWosaiAppId(QString());
        WOSAIApi::setAppKey(QString());
    }

    void cleanup()
    {
        // Clears settings such as devices/vendorCallTimeoutSeconds, which the time-limit tests
        // lower to 0.4 seconds.
        Deploy::reset();
        m_service.reset();
        // Released in the reverse order of init(), with the application folder released last.
        m_pauses.reset();
        m_appDir.reset();
    }

    // Each row gives the exact command text for a verb: credentials come first and are joined by
    // &, then the verb's own fields in a fixed order.
    void commandTexts_data()
    {
        QTest::addColumn<int>("verb");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("operatorId");
        QTest::addColumn<QString>("cardId");
        QTest::addColumn<QString>("command");
        const int create = int(WosaiVerb::Create);
        // A create carries subject, customer store id, operator, own order id, pay method, total
        // fee and card id, after store id, app id and key.
        QTest::newRow("create") << create << true << "连锁(城西店)-1001"
                                << "u77" << PAY_CODE
                                << "create sign:S1&A1&K1&连锁(城西店)-1001&3301&u77&1001&ALIPAY&"
                                   "1250&284512345678901234";
        // With no credentials the three leading fields stay empty, which gives "&&&" before the
        // subject.
        QTest::newRow("create, empty credentials")
            << create << false << "T"
            << "u77" << PAY_CODE << "create sign:&&&T&3301&u77&1001&ALIPAY&1250&284512345678901234";
        // In the subject only, & becomes a full-width ampersand and CR and LF each become a space,
        // so "A&B\r\nC" turns into "A＆B  C" with two spaces.
        QTest::newRow("subject with & and line breaks")
            << create << true << "A&B\r\nC"
            << "u77" << PAY_CODE
            << "create sign:S1&A1&K1&A＆B  C&3301&u77&1001&ALIPAY&1250&284512345678901234";
        // Field names that occur inside a value are passed through unchanged.
        QTest::newRow("key names inside values stay as they are")
            << create << true << "card_id appkey"
            << "total_fee" << PAY_CODE
            << "create sign:S1&A1&K1&card_id appkey&3301&total_fee&1001&ALIPAY&1250&"
               "284512345678901234";
        // In any other field, & or a line break is not rewritten: the whole command comes back
        // empty.
        QTest::newRow("& in another value refuses the command") << create << true << "T"
                                                                << "u77&x" << PAY_CODE << "";
        QTest::newRow("line break in another value refuses the command") << create << true << "T"
                                                                         << "u77" << PAY_CODE + "\n"
                                                                         << "";
        // A query sends only the service's order number, SN9, and the own order id, 1001, after
        // the credentials.
        QTest::newRow("query") << int(WosaiVerb::Query) << true << ""
                               << ""
                               << ""
                               << "query sign:S1&A1&K1&SN9&1001";
        QTest::newRow("query, empty credentials") << int(WosaiVerb::Query) << false << ""
                                                  << ""
                                                  << ""
                                                  << "query sign:&&&SN9&1001";
        // A refund sends the service's order number, the pay method and the amount; it sends no
        // own order id.
        QTest::newRow("refund") << int(WosaiVerb::Refund) << true << ""
                                << ""
                                << ""
                                << "refund sign:S1&A1&K1&SN9&ALIPAY&1250";
        // A QR code request sends subject, own order id, method, fee and then the folder the
        // picture is written to.
        QTest::newRow("qrcode") << int(WosaiVerb::QrCode) << true << "城西店"
                                << ""
                                << ""
                                << "qrcode sign:S1&A1&K1&城西店&1001&ALIPAY&1250&/app/temp/";
    }
    // Calls wosaiCommand directly, with no service and no database, so only the text is compared.
    void commandTexts()
    {
        QFETCH(int, verb);
        QFETCH(bool, credentials);
        QFETCH(QString, subject);
        QFETCH(QString, operatorId);
        QFETCH(QString, cardId);
        QFETCH(QString, command);
        WosaiCredentials account;
        // A default WosaiCredentials stands for a wallet whose credentials are empty.
        if (credentials)
            account = { "S1", "A1", "K1" };
        WosaiFields fields;
        fields.subject = subject.toUtf8();
        fields.customerStoreId = "3301";
        fields.operatorId = operatorId.toUtf8();
        fields.storeOwnOrderId = "1001";
        fields.payMethod = "ALIPAY";
        fields.totalFee = "1250";
        fields.cardId = cardId.toUtf8();
        fields.orderSn = "SN9";
        fields.savePath = "/app/temp/";
        QCOMPARE(QString::fromUtf8(wosaiCommand(WosaiVerb(verb), account, fields)), command);
    }

    // formatSdkError keeps what follows the first point, splits it at &, and turns the first three
    // fields into order number, error code and error text lines.
    void errorLines_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("lines");
        QTest::newRow("three fields") << "Pay Error.1001&DECLINED&交易被拒绝"
                                      << "单号：1001\n错误编号：DECLINED\n错误内容：交易被拒绝\n";
        QTest::newRow("further fields ignored") << "Refund Error.SN&E1&失败&x&y"
                                                << "单号：SN\n错误编号：E1\n错误内容：失败\n";
        // Fields that are present but empty still give their three labelled lines.
        QTest::newRow("empty fields kept") << "Pay Error.&&"
                                           << "单号：\n错误编号：\n错误内容：\n";
        // Fewer than three fields yield an empty string rather than partly filled lines.
        QTest::newRow("two fields") << "Pay Error.1001&DECLINED"
                                    << "";
        // A reply with no point is split as a whole.
        QTest::newRow("no point: the whole reply") << "1001&E&text"
                                                   << "单号：1001\n错误编号：E\n错误内容：text\n";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorLines()
    {
        QFETCH(QString, reply);
        QFETCH(QString, lines);
        QCOMPARE(formatSdkError(reply), lines);
    }

    // Each row sets how the service answers the create and the look-up, runs one payment, and
    // gives the expected result code, reply and whether a look-up was sent.
    void replies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("createPlays");
        QTest::addColumn<QString>("queryPlays");
        QTest::addColumn<QString>("wechatPayWay"); // as the service names WeChat in look-ups
        // When this is non-empty, every look-up reports this pay way whatever wallet was actually
        // used; when it is empty, each payment reports its own.
        QTest::addColumn<QString>("reportedPayWay"); // every look-up says this ("" each its own)
        // When true, the look-up reports the payment status as a number instead of a string.
        QTest::addColumn<bool>("numericStatus");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("reply"); // %sn: the service's order number, %own: ours
        QTest::addColumn<bool>("queried");

        // %sn and %own are filled in by replies() once the order number the service gave is known.
        const QString success = QStringLiteral("Pay Success.%sn&%own");
        // Every row whose look-up cannot confirm the payment ends with this reply, built from the
        // own order id.
        const QString lateFailure = QStringLiteral("Pay Failure.%own&TIMEOUT&支付结果未知");
        QTest::newRow("approved") << "ALIPAY"
                                  << "approved"
                                  << "approved"
                                  << "WECHAT"
                                  << "" << false << 3 << success << false;
        QTest::newRow("approved, WeChat") << "WECHAT"
                                          << "approved"
                                          << "approved"
                                          << "WECHAT"
                                          << "" << false << 3 << success << false;
        QTest::newRow("declined") << "ALIPAY"
                                  << "declined"
                                  << "approved"
                                  << "WECHAT"
                                  << "" << false << 6 << "Pay Error.%own&DECLINED&交易被拒绝"
                                  << false;
        // A create answered as late makes the client send a look-up, and the look-up's answer
        // decides the outcome.
        QTest::newRow("late success") << "ALIPAY"
                                      << "late"
                                      << "approved"
                                      << "WECHAT"
                                      << "" << false << 3 << success << true;
        QTest::newRow("late success, WeChat as WECHAT") << "WECHAT"
                                                        << "late"
                                                        << "approved"
                                                        << "WECHAT"
                                                        << "" << false << 3 << success << true;
        // A WeChat payment is accepted whether the look-up names the pay way WECHAT or WEIXIN.
        QTest::newRow("late success, WeChat as WEIXIN") << "WECHAT"
                                                        << "late"
                                                        << "approved"
                                                        << "WEIXIN"
                                                        << "" << false << 3 << success << true;
        // A look-up that finds the customer still paying ends as failed, with its own reply and
        // not the timeout text.
        QTest::newRow("not paid") << "ALIPAY"
                                  << "unpaid"
                                  << "approved"
                                  << "WECHAT"
                                  << "" << false << 6 << "Pay Failure.%own&USERPAYING&等待用户付款"
                                  << true;
        // The same late payment fails once its status arrives as the number 1 instead of a string.
        QTest::newRow("status as the number 1") << "ALIPAY"
                                                << "late"
                                                << "approved"
                                                << "WECHAT"
                                                << "" << true << 6 << lateFailure << true;
        // A look-up that reports a different wallet from the one asked for counts as not paid.
        QTest::newRow("paid with the other wallet")
            << "ALIPAY"
            << "late"
            << "approved"
            << "WECHAT"
            << "WECHAT" << false << 6 << lateFailure << true;
        // WEIXIN counts as WeChat, so it does not match an Alipay payment.
        QTest::newRow("WEIXIN is no Alipay") << "ALIPAY"
                                             << "late"
                                             << "approved"
                                             << "WECHAT"
                                             << "WEIXIN" << false << 6 << lateFailure << true;
        QTest::newRow("look-up not JSON") << "ALIPAY"
                                          << "late"
                                          << "garbled"
                                          << "WECHAT"
                                          << "" << false << 6 << lateFailure << true;
        QTest::newRow("look-up finds nothing") << "ALIPAY"
                                               << "late"
                                               << "declined"
                                               << "WECHAT"
                                               << "" << false << 6 << lateFailure << true;
        // A create reply that cannot be parsed is passed on unchanged as the reply, and no look-up
        // follows.
        QTest::newRow("garbled") << "ALIPAY"
                                 << "garbled"
                                 << "approved"
                                 << "WECHAT"
                                 << "" << false << 6 << "#?%garbled reply%?#" << false;
    }
    void replies()
    {
        QFETCH(QString, method);
        QFETCH(QString, createPlays);
        QFETCH(QString, queryPlays);
        QFETCH(QString, wechatPayWay);
        QFETCH(QString, reportedPayWay);
        QFETCH(bool, numericStatus);
        QFETCH(int, result);
        QFETCH(QString, reply);
        QFETCH(bool, queried);
        // Set before the payment: the service answers according to the scenario set for each verb.
        m_service.setScenario("create", createPlays.toUtf8().constData());
        m_service.setScenario("query", queryPlays.toUtf8().constData());
        m_service.setWechatPayWay(wechatPayWay.toUtf8().constData());
        m_service.setPayWayOverride(reportedPayWay.toUtf8().constData());
        m_service.setStatusAsNumber(numericStatus);

        const QString own = QStringLiteral("3001");
        const Attempt attempt = pay(own, method);
        const QString orderSn = orderSnOf(own);
        // The placeholders are filled in after the payment, because the order number exists only
        // once the service has assigned it.
        const QString expected = QString(reply).replace("%sn", orderSn).replace("%own", own);
        QCOMPARE(attempt.result, result);
        QCOMPARE(attempt.reply, expected);
        QCOMPARE(attempt.signals_.size(), 1);
        // One emission carrying 1, the code of a pay call, together with the same text that pay()
        // returned.
        QCOMPARE(attempt.signals_.first(), QVariantList({ 1, expected }));
        const bool paid = result == 3;
        QCOMPARE(attempt.orderSn, paid ? orderSn : QString());
        if (paid)
            QVERIFY(!orderSn.isEmpty());
        // Exactly one row per attempt, written as paid flag, refunded flag, order number and
        // reply; failed attempts keep no order number.
        QCOMPARE(wosaiRows(database()),
            QStringList(QStringLiteral("%1,0,%2,%3")
                            .arg(paid ? "1" : "0", paid ? orderSn : QString(), expected)));
        QCOMPARE(
            verbsSent(), queried ? QStringList({ "create", "query" }) : QStringList({ "create" }));
        // A payment without a look-up records one pause of 500; one with a look-up records 500 and
        // then 1000.
        QCOMPARE(m_pauses->take(), queried ? QList<int>({ 500, 1000 }) : QList<int>({ 500 }));
    }

    // What the row holds besides the outcome, and what the service was sent.
    void attemptIsJournalledAsSent()
    {
        // The outcome is not checked here; the test reads only the row and the journal.
        pay(QStringLiteral("3002"), QStringLiteral("ALIPAY"));
        DbProbe probe(database());
        // IFNULL turns each missing credential column into "-", so "---" shows that none of the
        // three was stored, although the service received three masked values.
        QCOMPARE(probe.column("SELECT IFNULL(STORE_ID, '-') || IFNULL(APP_ID, '-') || "
                              "IFNULL(APP_KEY, '-') || ',' || SUBJECT || ',' || CUSTOM_STORE_ID "
                              "|| ',' || OPERATOR || ',' || STORE_OWN_ORDER_ID || ',' || "
                              "PAY_METHOD || ',' || TOTAL_FEE || ',' || CARD_ID FROM POS_WOSAI"),
            QStringList("---,连锁(城西店)-3002,3301,u77,3002,ALIPAY,1250," + PAY_CODE));
        // The row's ID is a positive integer.
        QVERIFY(probe.number("SELECT typeof(ID) = 'integer' AND ID > 0 FROM POS_WOSAI"));
        QCOMPARE(m_service.journal(),
            QStringList("? create sign:***&***&***&连锁(城西店)-3002&3301&u77&3002&ALIPAY&1250&"
                + PAY_CODE));
    }

    void tableIsCreatedOnceWithItsColumns()
    {
        {
            // The inner braces destroy the table object before the probe opens the same database
            // file.
            PosWosaiTable table;
        }
        DbProbe probe(database());
        QCOMPARE(probe.tableSql("POS_WOSAI"),
            QStringLiteral(
                "CREATE TABLE [POS_WOSAI] ( [ID] BIGINT, [STORE_ID] CHAR(256), [APP_ID] CHAR(256), "
                "[APP_KEY] CHAR(256), [SUBJECT] CHAR(256), [CUSTOM_STORE_ID] CHAR(256), "
                "[OPERATOR] CHAR(256), [STORE_OWN_ORDER_ID] CHAR(256), [PAY_METHOD] CHAR(256), "
                "[TOTAL_FEE] CHAR(256), [CARD_ID] CHAR(256), [IS_PAID] BOOLEAN DEFAULT 0, "
                "[IS_REFUNDED] BOOLEAN DEFAULT 0, [RESULT] CHAR(256), [WOSAI_ORDER_ID] CHAR(256), "
                "[CREATION_TIME] DATETIME DEFAULT (datetime('now', 'localtime')))"));
        // If the second construction altered or recreated the table, the schema version would
        // change.
        const qint64 version = probe.schemaVersion();
        {
            PosWosaiTable table;
        }
        QCOMPARE(probe.schemaVersion(), version);
    }

    // Each row is a code that contains something other than ASCII letters and digits, and each is
    // refused before anything is written or sent.
    void payCodeOtherThanLettersAndDigitsIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("blank inside") << "2845 1234";
        QTest::newRow("ampersand") << "2845&card_id";
        QTest::newRow("line break") << "28451234\n";
        // Full-width digits are digits, but they are not ASCII, so they are refused as well.
        QTest::newRow("not ASCII") << "２８４５";
    }
    void payCodeOtherThanLettersAndDigitsIsRefused()
    {
        QFETCH(QString, code);
        const Attempt attempt = pay(QStringLiteral("3003"), QStringLiteral("ALIPAY"), code);
        QCOMPARE(attempt.result, 6);
        // The refusal comes as a reply that formatSdkError can split, with BAD_PAY_CODE as its
        // error code.
        QVERIFY(formatSdkError(attempt.reply).contains(QStringLiteral("错误编号：BAD_PAY_CODE")));
        QCOMPARE(wosaiRows(database()), QStringList());
        QCOMPARE(verbsSent(), QStringList());
    }

    // An attempt that cannot be journalled is never sent; a database error ends it like that.
    void unrecordedAttemptIsNotSent_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("logged");
        // RAISE(IGNORE) drops the insert without any error, so nothing is logged, yet the attempt
        // must still stop; RAISE(ABORT) reports an error, and that error is logged.
        QTest::newRow("insert ignored") << "RAISE(IGNORE)" << false;
        QTest::newRow("insert fails") << "RAISE(ABORT, 'disk full')" << true;
    }
    void unrecordedAttemptIsNotSent()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, logged);
        {
            // Creates the table first, so the trigger has a table to attach to.
            PosWosaiTable table;
        }
        DbProbe probe(database());
        QVERIFY2(probe.run("CREATE TRIGGER refuse BEFORE INSERT ON POS_WOSAI BEGIN SELECT "
                     + trigger + "; END;"),
            qPrintable(probe.error));
        const Attempt attempt = pay(QStringLiteral("3004"), QStringLiteral("ALIPAY"));
        QCOMPARE(attempt.result, 6);
        // The bare reply, without the point and the three fields that the service's own failures
        // carry.
        QCOMPARE(attempt.reply, QStringLiteral("Pay Failure"));
        // The create is never sent; only a look-up for the own order id reaches the service.
        QCOMPARE(verbsSent(), QStringList("query"));
        // The service holds no payment for that own order id.
        QCOMPARE(m_service.payment(QStringLiteral("3004")), QString());
        QCOMPARE(wosaiRows(database()), QStringList());
        QCOMPARE(m_appDir->logBytes().contains("钱包支付记录保存失败"), logged);
    }

    void refundMarksTheRefundedPayment()
    {
        QCOMPARE(pay(QStringLiteral("3005"), QStringLiteral("ALIPAY")).result, 3);
        QCOMPARE(pay(QStringLiteral("3006"), QStringLiteral("ALIPAY")).result, 3);
        const QString first = orderSnOf(QStringLiteral("3005"));
        const QString second = orderSnOf(QStringLiteral("3006"));
        // Drops the pauses of the two payments, so that only the refund's pauses are checked.
        m_pauses->take();

        WOSAIApi api;
        QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
        // Refunds the first payment using its order number; the second payment must stay as it
        // was.
        const QString reply = api.refund(first, QStringLiteral("1250"), "ALIPAY", true);
        // The reply is "Refund Success." followed by the refund reference, the refunded order
        // number and the amount, in that order.
        QCOMPARE(reply, "Refund Success.R" + first + "&" + first + "&1250");
        // 4 is the code the refund tests expect for a refund the service accepted.
        QCOMPARE(api.getResultCode(), 4);
        QCOMPARE(api.getRefundId(), "R" + first);
        QCOMPARE(api.getWosaiOrderId(), first);
        QCOMPARE(finished.count(), 1);
        // A refund emits once, with 2 as its call code.
        QCOMPARE(finished.first(), QVariantList({ 2, reply }));
        // A refund records a single pause and sends no look-up.
        QCOMPARE(m_pauses->take(), QList<int>({ 500 }));
        // The row of the payment refunded, found by its order number, not the refund reference.
        QCOMPARE(wosaiRows(database()).replaceInStrings(QRegularExpression(",Pay Success.*"), ""),
            QStringList({ "1,1," + first, "1,0," + second }));
        // The service also holds the payment as given back, marked by a trailing 1.
        QVERIFY(m_service.payment(QStringLiteral("3005")).endsWith(QStringLiteral(",1")));
    }

    void failedRefundChangesNothing_data()
    {
        QTest::addColumn<QString>("plays");
        QTest::addColumn<QString>("orderSn");
        // "unknown payment": the service would accept the refund, but the order number is one it
        // never issued.
        QTest::newRow("unknown payment") << "approved"
                                         << "789599";
        QTest::newRow("declined") << "declined"
                                  << "";
        QTest::newRow("garbled") << "garbled"
                                 << "";
    }
    void failedRefundChangesNothing()
    {
        QFETCH(QString, plays);
        QFETCH(QString, orderSn);
        // A real payment first, so a refund that wrongly changed a row would show up in the
        // comparison below.
        QCOMPARE(pay(QStringLiteral("3007"), QStringLiteral("WECHAT")).result, 3);
        const QStringList before = wosaiRows(database());
        const QString refunded = orderSn.isEmpty() ? orderSnOf(QStringLiteral("3007")) : orderSn;
        m_service.setScenario("refund", plays.toUtf8().constData());
        WOSAIApi api;
        api.refund(refunded, QStringLiteral("1250"), "WECHAT", true);
        // 7 is the code every failed refund row expects.
        QCOMPARE(api.getResultCode(), 7);
        QCOMPARE(api.getRefundId(), QString());
        QCOMPARE(wosaiRows(database()), before);
        // A garbled reply has no fields for formatSdkError to split, so the order number line is
        // checked only for the other rows.
        if (plays != QLatin1String("garbled"))
            QVERIFY(api.formatSdkError().startsWith("单号：" + refunded + "\n"));
    }

    // A refund answered as done is done, whether or not the journal takes the mark.
    void refundSurvivesAJournalThatCannotBeWritten()
    {
        QCOMPARE(pay(QStringLiteral("3008"), QStringLiteral("ALIPAY")).result, 3);
        DbProbe probe(database());
        // The trigger aborts every update, so the refunded mark cannot be written after the
        // service has accepted the refund.
        QVERIFY(probe.run("CREATE TRIGGER refuse BEFORE UPDATE ON POS_WOSAI BEGIN SELECT "
                          "RAISE(ABORT, 'disk full'); END;"));
        WOSAIApi api;
        api.refund(orderSnOf(QStringLiteral("3008")), QStringLiteral("1250"), "ALIPAY", true);
        QCOMPARE(api.getResultCode(), 4);
        // The failed mark is logged instead of turning the refund into a failure.
        QVERIFY(m_appDir->logBytes().contains("钱包退款记录保存失败"));
    }

    // The checkout may set the other wallet's credentials while a refund runs; the refund keeps
    // the account of the payment it gives back.
    void refundUsesItsOwnWalletsAccount()
    {
        // Gives the service its wallet accounts, so the journal names the account of each call.
        registerAccounts(m_service);
        QCOMPARE(pay(QStringLiteral("3009"), QStringLiteral("ALIPAY")).result, 3);
        QCOMPARE(pay(QStringLiteral("3010"), QStringLiteral("WECHAT")).result, 3);
        const QString alipayOrder = orderSnOf(QStringLiteral("3009"));
        // Clears the journal so that only the refund and the query below are compared.
        m_service.clearJournal();

        // The refund stays inside the library until release(), which lets the timer change the
        // wallet while the refund is still running.
        m_service.hold("refund");
        WOSAIApi refund; // constructed with no credentials: WeChat's were set last
        // A zero timer fires only while refund() waits and runs events: it waits for the held
        // call, then chooses WeChat through another client object, then lets the call go.
        QTimer::singleShot(0, [this] {
            QTRY_COMPARE(m_service.waiting(), 1);
            WOSAIApi other;
            other.setPayMethod(QStringLiteral("WECHAT"));
            m_service.release();
        });
        refund.refund(alipayOrder, QStringLiteral("1250"), "ALIPAY", true);
        QCOMPARE(refund.getResultCode(), 4);
        // The refund went out under the Alipay account, although WeChat was chosen while it ran.
        QCOMPARE(m_service.journal(),
            QStringList("alipay refund sign:***&***&***&" + alipayOrder + "&ALIPAY&1250"));

        // Calls made afterwards carry what was set last.
        m_service.clearJournal();
        WOSAIApi::query(QString(), QStringLiteral("3010"));
        // The static query after the refund goes out under the WeChat account, which was chosen
        // last.
        QCOMPARE(m_service.journal(), QStringList("wechat query sign:***&***&***&&3010"));
    }

    // A payment the service does not answer within the time limit ends as failed, with a text
    // that sends the cashier to check before taking the money again; the screen goes on meanwhile
    // (a timer keeps firing). The next call waits for the stuck one up to its own limit and is
    // refused, unsent, while it still runs; once it has ended, the next call goes through. The
    // stuck call is never ended: it finishes on its own and its late outcome is logged.
    void callPastItsTimeLimit()
    {
        // Sets a time limit of 0.4 seconds; cleanup() resets it, so later tests run with the
        // default.
        Deploy::setValue(QStringLiteral("devices/vendorCallTimeoutSeconds"), QStringLiteral("0.4"));
        m_service.hold("create");
        int ticks = 0;
        // A timer that fires every 20 ms; ticks counts how often the event loop ran while pay()
        // was waiting.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        const auto payment = [](WOSAIApi &api, const QString &ownOrderId) {
            api.setStoreOwnOrderId(ownOrderId);
            api.setPayMethod(QStringLiteral("ALIPAY"));
            api.setTotalFee(QStringLiteral("1250"));
            api.setCardId(PAY_CODE);
        };

        QElapsedTimer clock;
        clock.start();
        {
            WOSAIApi api;
            payment(api, QStringLiteral("3020"));
            QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
            api.pay(true);
            // At least the limit of 400 ms, and well under the time a held call would take, which
            // shows the call was ended by the limit.
            QVERIFY2(clock.elapsed() >= 400 && clock.elapsed() < 5000,
                qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(api.getResultCode(), int(WOSAIApi::PayFailed));
            QVERIFY2(api.formatSdkError().contains(QStringLiteral("请先核实顾客是否已付款")),
                qPrintable(api.formatSdkError()));
            QCOMPARE(finished.count(), 1);
            // A wait that froze the screen would give none; a loaded machine gives fewer than 20.
            QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        } // the caller goes while its call still waits in the library
        // On a loaded machine the call may reach the library only after its caller gave up.
        QTRY_COMPARE(m_service.waiting(), 1);
        // The lane stays busy while the stuck call is still in the library, even though its caller
        // has already gone.
        QVERIFY(VendorCallLane::lane(QStringLiteral("wallet")).isBusy());

        WOSAIApi next;
        payment(next, QStringLiteral("3021"));
        clock.restart();
        next.pay(true);
        // The next call is refused only after waiting its own limit for the lane.
        QVERIFY(clock.elapsed() >= 400);
        QCOMPARE(next.getResultCode(), int(WOSAIApi::PayFailed));
        QVERIFY2(next.formatSdkError().contains(QStringLiteral("上一笔支付仍在处理中")),
            qPrintable(next.formatSdkError()));
        // The refused payment never reached the service: the journal still holds only the stuck
        // create.
        QCOMPARE(verbsSent(), QStringList({ "create" }));

        // The stuck call ends while the next one waits for it: the next one then runs. The stuck
        // call is let go only by the timer, which fires inside that wait and cannot outlive this
        // test (a late release would let a later test's held call through). The wait is generous
        // here, so a slow finish of the stuck call on a loaded machine is not a refusal.
        Deploy::setValue(QStringLiteral("devices/vendorCallTimeoutSeconds"), QStringLiteral("60"));
        // Called with an empty verb before the release is scheduled, so that the next call can
        // complete.
        m_service.holdNew("");
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, [this] { m_service.release(); });
        // 100 ms lies well inside the 60 second wait, so the release fires while next.pay() waits
        // for the lane.
        release.start(100);
        next.pay(true);
        // Shows the release fired during the wait, so no release can leak into a later test.
        QVERIFY(!release.isActive());
        QCOMPARE(next.getResultCode(), int(WOSAIApi::PaySucceeded));
        QCOMPARE(verbsSent(), QStringList({ "create", "create" }));
        // The stuck payment finished after all and reached the service.
        QVERIFY(!m_service.payment(QStringLiteral("3020")).isEmpty());
        QTRY_VERIFY(m_appDir->logBytes().contains("wallet: a call that ran past its time limit"));
        QVERIFY(!VendorCallLane::lane(QStringLiteral("wallet")).isBusy());
    }

    // The wallet's integration id chooses the account: only a usable number such as "501" gives
    // credentials, and every other value sends three empty fields.
    void credentialsOfAWallet_data()
    {
        QTest::addColumn<QJsonValue>("integrationId");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("sent");
        QTest::newRow("account 501") << QJsonValue("501") << "alipay"
                                     << "***&***&***";
        QTest::newRow("id 0") << QJsonValue("0") << "-"
                              << "&&";
        QTest::newRow("no id") << QJsonValue(QJsonValue::Undefined) << "-"
                               << "&&";
        QTest::newRow("id not a number") << QJsonValue("5o1") << "-"
                                         << "&&";
    }
    void credentialsOfAWallet()
    {
        QFETCH(QJsonValue, integrationId);
        QFETCH(QString, account);
        QFETCH(QString, sent);
        registerAccounts(m_service);
        // The wallet detail is switched first; the credentials set after it do not override what
        // that detail gives.
        PaymentFixtures::useDetail(walletDetail(integrationId));
        WOSAIApi::setWosaiStoreId(QStringLiteral("store-wx"));
        WOSAIApi::setWosaiAppId(QStringLiteral("secret-wx"));
        WOSAIApi::setAppKey(QStringLiteral("key-wx"));
        pay(QStringLiteral("3011"), QStringLiteral("ALIPAY"));
        // The first word of the first journal line names the account the call used, or "-" when
        // none was chosen.
        QCOMPARE(m_service.journal().first().section(QLatin1Char(' '), 0, 0), account);
        QVERIFY(m_service.journal().first().contains(" create sign:" + sent + "&连锁"));
    }

    void constructorSetsCredentialsOnlyWhenAllThreeAreGiven()
    {
        registerAccounts(m_service);
        // All three values are given, so they become the credentials used by later calls.
        WOSAIApi given(nullptr, "store-ali", "secret-ali", "key-ali");
        WOSAIApi::query(QString(), QStringLiteral("1"));
        // With the app id empty, nothing is set, so the second query below still goes out under
        // the first account.
        WOSAIApi partial(nullptr, "store-wx", QString(), "key-wx");
        WOSAIApi::query(QString(), QStringLiteral("2"));
        QCOMPARE(m_service.journal(),
            QStringList(
                { "alipay query sign:***&***&***&&1", "alipay query sign:***&***&***&&2" }));
    }

    void callWithoutWaiting()
    {
        m_service.hold("create");
        WOSAIApi api;
        api.setStoreOwnOrderId(QStringLiteral("3012"));
        api.setPayMethod(QStringLiteral("ALIPAY"));
        api.setTotalFee(QStringLiteral("1250"));
        api.setCardId(PAY_CODE);
        QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
        // pay(false) returns an empty reply at once while the create is held in the library.
        QCOMPARE(api.pay(false), QString());
        QTRY_COMPARE(m_service.waiting(), 1);
        // 0 means no outcome is known yet; the signal has not fired either.
        QCOMPARE(api.getResultCode(), 0);
        QCOMPARE(finished.count(), 0);
        m_service.release();
        // The result arrives through the event loop after the release, which is why QTRY is needed
        // here.
        QTRY_COMPARE(api.getResultCode(), 3);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(api.getReply().startsWith(QStringLiteral("Pay Success.")));
    }

    void qrCode()
    {
        WOSAIApi api;
        api.setSubject(QStringLiteral("城西店"));
        api.setStoreOwnOrderId(QStringLiteral("3013"));
        QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
        // qrcode(..., true) waits for the service and returns its reply.
        const QString reply = api.qrcode(QStringLiteral("990"), QStringLiteral("WECHAT"), true);
        const QString orderSn = orderSnOf(QStringLiteral("3013"));
        QCOMPARE(reply, "QRCode Success." + orderSn + "&3013");
        // 12 is the code this test expects for a QR code made.
        QCOMPARE(api.getResultCode(), 12);
        QCOMPARE(api.getWosaiOrderId(), orderSn);
        QCOMPARE(finished.first(), QVariantList({ 3, reply }));
        // The picture is written into temp/ under the application folder, the path the command
        // also carries.
        const QImage picture(m_appDir->appPath(QStringLiteral("temp/qrcode.bmp")));
        QVERIFY(!picture.isNull());
        // The decoded content of the picture is the method, own order id and amount joined by
        // colons.
        QCOMPARE(decodeBarcodeImage(picture), QStringLiteral("WECHAT:3013:990"));
        QCOMPARE(m_service.journal(),
            QStringList("- qrcode sign:&&&城西店&3013&WECHAT&990&"
                + m_appDir->appPath(QStringLiteral("temp/"))));
        // A QR code request writes no POS_WOSAI row.
        QCOMPARE(wosaiRows(database()), QStringList());

        m_service.setScenario("qrcode", "declined");
        // Removes the earlier picture so the check below can show that a declined request writes
        // none.
        QFile::remove(m_appDir->appPath(QStringLiteral("temp/qrcode.bmp")));
        api.qrcode(QStringLiteral("990"), QStringLiteral("WECHAT"), true);
        // 8 is the code a declined QR code request is expected to give.
        QCOMPARE(api.getResultCode(), 8);
        QVERIFY(!QFile::exists(m_appDir->appPath(QStringLiteral("temp/qrcode.bmp"))));
    }

    // A QR code asked for without waiting runs on the wallet lane as well: the caller goes on at
    // once, and a service that does not answer within the time limit ends the call as failed,
    // reported by its signal. A payment asked for behind it waits for the stuck call up to its
    // own limit, then is refused unsent.
    void qrCodeWithoutWaitingHasTheLimit()
    {
        // Sets the same 0.4 second limit as callPastItsTimeLimit.
        Deploy::setValue(QStringLiteral("devices/vendorCallTimeoutSeconds"), QStringLiteral("0.4"));
        m_service.hold("qrcode");
        WOSAIApi api;
        api.setStoreOwnOrderId(QStringLiteral("3014"));
        QSignalSpy finished(&api, &WOSAIApi::sign_SkdCall);
        QElapsedTimer clock;
        clock.start();
        // With false, qrcode returns an empty reply at once and reports its outcome later through
        // sign_SkdCall.
        QCOMPARE(api.qrcode(QStringLiteral("990"), QStringLiteral("WECHAT"), false), QString());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(api.getResultCode(), 0);
        QTRY_COMPARE(finished.count(), 1);
        // The signal came only after the limit had passed, which shows the failure was caused by
        // the limit.
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(api.getResultCode(), int(WOSAIApi::QrCodeFailed));
        QCOMPARE(finished.first().at(0).toInt(), int(WOSAIApi::QrCodeCall));
        QVERIFY2(
            api.getReply().contains(QStringLiteral("未能生成付款码")), qPrintable(api.getReply()));
        // On a loaded machine the call may reach the library only after its caller gave up.
        QTRY_COMPARE(m_service.waiting(), 1);

        WOSAIApi next;
        next.setStoreOwnOrderId(QStringLiteral("3015"));
        next.setPayMethod(QStringLiteral("ALIPAY"));
        next.setTotalFee(QStringLiteral("1250"));
        next.setCardId(PAY_CODE);
        // Waits for the stuck QR code call up to its limit and is then refused.
        next.pay(true);
        QCOMPARE(next.getResultCode(), int(WOSAIApi::PayFailed));
        QVERIFY2(next.formatSdkError().contains(QStringLiteral("上一笔支付仍在处理中")),
            qPrintable(next.formatSdkError()));
        // Only the QR code request reached the service; the refused payment was never sent.
        QCOMPARE(verbsSent(), QStringList({ "qrcode" }));

        // Lets the stuck call finish and waits until the lane is free, so the next test does not
        // find it still busy.
        m_service.release();
        QTRY_VERIFY(!VendorCallLane::lane(QStringLiteral("wallet")).isBusy());
    }
};

POS_TEST_APP_MAIN(TestWalletClient)
#include "tst_walletclient.moc"
