// The recharge form with the till's own payment dialogs on the fake vendor libraries, loaded
// through the till's loader: a bank-card top-up taken on the card terminal and booked, and a WeChat
// scan whose booking the cloud refuses, given back through the wallet service with the wallet's own
// account.
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "devices/bankterminal.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "payment/POS_Dlg_Payment_Other_WOSAI.h"
#include "payment/walletfixtures.h"
#include "session/PosSession.h"
#include "support/dialogdriver.h"
#include "support/fakelibraries.h"
#include "support/fakemembers.h"
#include "support/membercloud.h"
#include "support/recordingslipprinting.h"
#include "support/testsetup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

const QString MEMBER_ID = QStringLiteral("880001"); // balance 100.00, 200 points

// The wallet shop of the wallet tests with a bank-card account besides.
QJsonObject shop()
{
    // Starts from the wallet tests' shop detail and appends a BANK account "6002", the
    // capitalAccountId the bank-card booking is expected to carry.
    QJsonObject detail = WalletFixtures::walletDetail();
    QJsonArray accounts = detail.value("shopAccountList").toArray();
    accounts.append(PaymentFixtures::account("6002", "BANK", "银行卡"));
    detail.insert("shopAccountList", accounts);
    return detail;
}

} // namespace

// Drives the recharge form through both fake payment paths; init gives each test a new cloud and
// freshly reset fakes.
class TestMemberRechargeDevices : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;
    // Created in init and dropped in cleanup, like the cloud, so each test records only its own
    // pauses.
    std::unique_ptr<WalletFixtures::PauseRecorder> m_pauses;
    // The fake terminal and wallet service keep replies and journals across calls, so they are
    // reset in both init and cleanup.
    FakeTl m_terminal;
    FakeCashBar m_service;

    // Types the amount, chooses the tender and presses submit on the shown form.
    static void submit(QWidget *form, const QString &amount, const char *tender)
    {
        // The tender is clicked before the amount is typed; any dialog raised by the click on
        // submit must already have its answer queued with DialogDriver.
        QTest::mouseClick(form->findChild<QRadioButton *>(tender), Qt::LeftButton);
        form->findChild<QLineEdit *>("ldt_amount")->setText(amount);
        QTest::mouseClick(form->findChild<QPushButton *>("btn_recharge"), Qt::LeftButton);
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        // Clears any recharge rule cached in the session by an earlier test.
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().setNetworkUp(true);

        // The fake libraries are put in place before the wallet accounts, shop detail, login and
        // configuration are set up on them.
        useFakeLibraries();
        m_pauses = std::make_unique<WalletFixtures::PauseRecorder>();
        m_terminal.reset();
        m_service.reset();
        WalletFixtures::registerAccounts(m_service);
        PaymentFixtures::useDetail(shop());
        WalletFixtures::logIn();
        loadConfig();
        PosConfig settings;
        loadPosConfig(settings);
        POS_Dlg_Bank_Universal::resetPortChecked();
    }

    void cleanup()
    {
        // DialogDriver is reset first so that answers a test never used do not reach the next one;
        // the cloud is dropped last.
        DialogDriver::reset();
        m_terminal.reset();
        m_service.reset();
        m_pauses.reset();
        m_env.reset();
    }

    void bankCardTopUpOnTheTerminal()
    {
        configureTerminal(QStringLiteral("通联支付"));
        // Two replies are queued by key; the second carries "000777", which the booking must send
        // back as paymentTransactionId.
        m_terminal.setReply("127", tlReply("00"));
        m_terminal.setReply("2", tlReply("00", QByteArray(), "000777", "6222020200112233445"));
        // The cashier gets one callback to see whether the terminal is waiting and one to release
        // it, and records the outcome of each run.
        BankCashier cashier(
            [this] { return m_terminal.waiting(); }, [this] { m_terminal.release(); });
        RecordingSlipPrinting slips;

        POS_Dlg_VIP_Recharge form(NativeMember(m_env->members().memberById(MEMBER_ID)));
        // A result of 1 before the form is shown means the member's recharge data loaded.
        QCOMPARE(form.result(), 1);
        form.show();
        // Queued before submit so that the message raised after booking is answered.
        auto booked = DialogDriver::answerMessage();
        submit(&form, QStringLiteral("300"), "rd_btn_bank");
        QVERIFY2(booked->ok(), qPrintable(booked->failure));
        QVERIFY(booked->text.contains(QStringLiteral("430.00"))); // 100 + 300 + 30 given
        QCOMPARE(form.result(), 1);

        // The terminal must have been asked for exactly 300.00.
        QVERIFY(m_terminal.journal().contains(
            QStringLiteral("Trans_Str(01^^^^2^300.00^^^^^^^^^^^^^^)")));
        QVERIFY(!cashier.runs.isEmpty());
        QCOMPARE(cashier.runs.last().outcome, QStringLiteral("收款成功~"));
        QCOMPARE(m_env->members().recharges().size(), 1);
        const QJsonObject recharge = m_env->members().recharges().first();
        QCOMPARE(recharge.value("payMethod").toString(), QStringLiteral("BANK"));
        QCOMPARE(recharge.value("capitalAccountId").toString(), QStringLiteral("6002"));
        QCOMPARE(recharge.value("paymentTransactionId").toString(), QStringLiteral("000777"));
        QCOMPARE(slips.calls.size(), 1);
        // The slip records the recharge amount, 30000 fen.
        QCOMPARE(slips.calls.first().receipt.member.getRechargeAmount(), Money::fromFen(30000));
    }

    // The refund goes to the service that took the payment, for the fee in fen, with WeChat's own
    // account.
    void refusedWalletTopUpIsGivenBack()
    {
        // The cloud answers the recharge call with an error once the wallet payment has gone
        // through.
        m_env->cloud.failWithErrors(FakeMembers::RECHARGE_METHOD, QStringLiteral("会员已冻结"));
        POS_Dlg_VIP_Recharge form(NativeMember(m_env->members().memberById(MEMBER_ID)));
        form.show();
        // When the wallet dialog opens, a payment code is typed and Return pressed.
        auto scanned = DialogDriver::onModal<POS_Dlg_Payment_Other_WOSAI>(
            [](POS_Dlg_Payment_Other_WOSAI *wallet, DialogDriver::Answer &) {
                auto *code = wallet->findChild<QLineEdit *>(QStringLiteral("ledt_pay_code"));
                QTest::keyClicks(code, QStringLiteral("134512345678901234"));
                QTest::keyClick(code, Qt::Key_Return);
            });
        // Three messages are answered in this order: the payment, the refusal, the refund.
        auto paid = DialogDriver::answerMessage();
        auto refused = DialogDriver::answerMessage();
        auto givenBack = DialogDriver::answerMessage();
        submit(&form, QStringLiteral("100"), "rd_btn_wechat");
        for (const auto &answer : { scanned, paid, refused, givenBack })
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(paid->text, QStringLiteral("支付成功"));
        QCOMPARE(refused->text, QStringLiteral("会员已冻结\n充值失败,请重新充值"));
        QCOMPARE(givenBack->title, QStringLiteral("微信支付"));
        QCOMPARE(givenBack->text, QStringLiteral("微信支付退款成功！"));
        // After a refund the form stays open with submit enabled, so another try can be made.
        QVERIFY(form.isVisible());
        QVERIFY(form.findChild<QPushButton *>("btn_recharge")->isEnabled());

        // One create call, made to the wechat service.
        const QStringList created = m_service.journal().filter(QStringLiteral(" create sign:"));
        QCOMPARE(created.size(), 1);
        QVERIFY(created.first().startsWith(QStringLiteral("wechat ")));
        // The order id is the seventh '&'-separated field after "sign:".
        const QString orderId
            = created.first().section(QStringLiteral("sign:"), 1).split('&').value(6);
        const QStringList payment = m_service.payment(orderId).split(',');
        // Field 3 of the stored payment is the fee in fen, 10000 for 100 yuan; field 4 being "1"
        // marks it refunded.
        QCOMPARE(payment.value(3), QStringLiteral("10000"));
        QCOMPARE(payment.value(4), QStringLiteral("1")); // refunded
        const QStringList refunds = m_service.journal().filter(QStringLiteral(" refund sign:"));
        QCOMPARE(refunds.size(), 1);
        QVERIFY(refunds.first().startsWith(QStringLiteral("wechat ")));
        // The refund names the payment's first field, WECHAT and the same 10000 fen.
        QVERIFY(refunds.first().endsWith(payment.value(0) + QStringLiteral("&WECHAT&10000")));
        // Nothing was booked.
        QCOMPARE(m_env->members().recharges().size(), 0);
    }
};

POS_TEST_APP_MAIN(TestMemberRechargeDevices)
#include "tst_memberrechargedevices.moc"
