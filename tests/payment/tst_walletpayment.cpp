// A wallet payment without its dialog, against the payment service's fake library: what a payment
// by pay code sends and reports, and 付款确认, which journals only a payment the service shows made
// with the chosen wallet.
#include "payment/WOSAIApi.h"
#include "payment/WalletPayment.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"
#include "walletfixtures.h"

#include <QtTest>
#include <memory>

using namespace WalletFixtures;

namespace {

// The customer's pay code in every case except "not a pay code"; it is sent as the last field of
// each create command.
const QString PAY_CODE = QStringLiteral("284512345678901234");
// The id of the payment under test. It is the suffix of the subject, the store_own_order_id the
// fake records and is queried by, and the order number in every error text.
const quint64 PAYMENT_ID = 5001;

} // namespace

class TestWalletPayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_appDir;
    std::unique_ptr<PauseRecorder> m_pauses;
    // The fake is reset in init() and cleanup(), so each case starts with an empty journal and no
    // payments, and the two accounts are registered again.
    FakeCashBar m_service;

    QString database() const { return m_appDir->appPath(QStringLiteral("pos.db")); }
    QStringList commands(const QString &verb) { return commandsOf(m_service, verb); }
    // Empty when the fake holds no payment for 5001, so a case that paid nothing compares against
    // an empty string.
    QString paidOrderSn() { return orderSnOf(m_service, QString::number(PAYMENT_ID)); }
    // Builds a fresh WalletPayment from the terminal record and passport that init() installs, so
    // it is only meaningful after init().
    WalletPayment payment() const
    {
        return WalletPayment(
            PAYMENT_ID, POS_App::instance()->getPosDetail(), POS_App::instance()->getPassport());
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // Each case gets its own app directory, so POS_WOSAI starts empty, and a new recorder that
    // takes the client's pauses instead of sleeping them.
    void init()
    {
        m_appDir = std::make_unique<TempAppDir>();
        useFakeLibraries();
        m_pauses = std::make_unique<PauseRecorder>();
        m_service.reset();
        registerAccounts(m_service);
        PaymentFixtures::useDetail(walletDetail());
        logIn();
    }
    void cleanup()
    {
        m_service.reset();
        m_pauses.reset();
        m_appDir.reset();
    }

    void fields()
    {
        QCOMPARE(payment().subject(), QStringLiteral("连锁(城西店)-5001"));
        QCOMPARE(payment().paymentIdText(), QStringLiteral("5001"));
        QCOMPARE(WalletPayment::payMethod(1), QStringLiteral("ALIPAY"));
        QCOMPARE(WalletPayment::payMethod(2), QStringLiteral("WECHAT"));
        // Both 2 and 7 give WECHAT; of these three ways, only 1 gives ALIPAY.
        QCOMPARE(WalletPayment::payMethod(7), QStringLiteral("WECHAT"));
    }

    void payByCode_data()
    {
        QTest::addColumn<QString>("plays");
        QTest::addColumn<int>("payWay");
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("command"); // empty: nothing is sent
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("error");

        // Each command reads: account, verb, three fields shown as ***, subject, shop 3301,
        // operator u77, 5001, method, amount in fen, pay code. For example, 3500 fen is sent as
        // 3500.
        QTest::newRow("Alipay approved")
            << "approved" << 1 << PAY_CODE << qint64(3500)
            << "alipay create sign:***&***&***&连锁(城西店)-5001&3301&u77&5001&ALIPAY&3500&"
                + PAY_CODE
            << true << "";
        QTest::newRow("WeChat approved, lowered amount")
            << "approved" << 2 << PAY_CODE << qint64(1999)
            << "wechat create sign:***&***&***&连锁(城西店)-5001&3301&u77&5001&WECHAT&1999&"
                + PAY_CODE
            << true << "";
        QTest::newRow("declined")
            << "declined" << 2 << PAY_CODE << qint64(3500)
            << "wechat create sign:***&***&***&连锁(城西店)-5001&3301&u77&5001&WECHAT&3500&"
                + PAY_CODE
            << false << "单号：5001\n错误编号：DECLINED\n错误内容：交易被拒绝\n";
        // A code with a dot gets no create command at all. Its error still names 5001.
        QTest::newRow("not a pay code")
            << "approved" << 1 << "2845.1234" << qint64(3500) << "" << false
            << "单号：5001\n错误编号：BAD_PAY_CODE\n错误内容：付款码无效\n";
    }
    void payByCode()
    {
        QFETCH(QString, plays);
        QFETCH(int, payWay);
        QFETCH(QString, code);
        QFETCH(qint64, fen);
        QFETCH(QString, command);
        QFETCH(bool, paid);
        QFETCH(QString, error);
        // Sets whether the fake approves or declines the next create.
        m_service.setScenario("create", plays.toUtf8().constData());

        const WalletPayment::Outcome outcome
            = payment().payByCode(code, payWay, Money::fromFen(fen));
        QCOMPARE(outcome.paid, paid);
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.orderSn, paid ? paidOrderSn() : QString());
        // Without this, a paid case could pass by comparing two empty strings.
        if (paid)
            QVERIFY(!outcome.orderSn.isEmpty());
        QCOMPARE(commands("create"), command.isEmpty() ? QStringList() : QStringList(command));
        // The client journals the attempt itself; a success is one paid row.
        QCOMPARE(wosaiRows(database()).filter(QRegularExpression("^1,")).size(), paid ? 1 : 0);
    }

    void confirm_data() { addConfirmationRows(); }
    void confirm()
    {
        QFETCH(int, payWay);
        QFETCH(QString, paidWith);
        QFETCH(bool, found);
        if (!paidWith.isEmpty())
            m_service.customerPays(QString::number(PAYMENT_ID), paidWith.toUtf8().constData());

        const WalletPayment::Outcome outcome = payment().confirm(payWay, Money::fromFen(3450));
        const QString account = payWay == 1 ? "alipay" : "wechat";
        // The query goes to the chosen wallet's account, even when the customer paid with the
        // other one. Its fields are empty before 5001.
        QCOMPARE(commands("query"), QStringList(account + " query sign:***&***&***&&5001"));
        QCOMPARE(outcome.paid, found);
        // When the payment is not found, no row is journalled at all, not even a failed one.
        if (!found) {
            QVERIFY(outcome.orderSn.isEmpty());
            QCOMPARE(wosaiRows(database()), QStringList());
            return;
        }
        const QString orderSn = paidOrderSn();
        QVERIFY(!orderSn.isEmpty());
        QCOMPARE(outcome.orderSn, orderSn);
        // The single row: paid 1, refunded 0, the service's order number, and "Pay Success".
        QCOMPARE(wosaiRows(database()), QStringList("1,0," + orderSn + ",Pay Success"));
        // Unlike the create command, which carries shop 3301, CUSTOM_STORE_ID holds pos 1201.
        // CARD_ID stays empty, and the 3450 fen is stored as 3450.
        QCOMPARE(journalledFields(database()),
            QStringLiteral("连锁(城西店)-5001,1201,u77,5001,%1,3450,")
                .arg(payWay == 1 ? "ALIPAY" : "WECHAT"));
    }
};

POS_TEST_APP_MAIN(TestWalletPayment)

#include "tst_walletpayment.moc"
