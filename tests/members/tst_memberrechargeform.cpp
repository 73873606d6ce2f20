// The recharge form itself against the fake cloud's member store: what it shows, a cash top-up
// booked end to end, and a booking whose answer was lost.
#include "app/startup.h"
#include "members/MemberFormRules.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "session/PosSession.h"
#include "support/closewaiting.h"
#include "support/dialogdriver.h"
#include "support/fakemembers.h"
#include "support/membercloud.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each test gets a fresh MemberCloud in init; any message the form raises is answered by a
// DialogDriver answer queued before the action.
class TestMemberRechargeForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;

    NativeMember member() const
    {
        // Birth fields are added to the stored member so the birth label has a date to show, "1990
        // / 5 / 7".
        QJsonObject record = m_env->members().memberById(QStringLiteral("880001"));
        record.insert(QStringLiteral("birthYear"), 1990);
        record.insert(QStringLiteral("birthMonth"), 5);
        record.insert(QStringLiteral("birthDate"), 7);
        return NativeMember(record);
    }

    // Types the amount and presses submit (cash) on the shown form; the message that follows is
    // answered with its one button.
    static DialogDriver::AnswerPtr submit(POS_Dlg_VIP_Recharge &form, const QString &amount)
    {
        namedChild<QLineEdit>(&form, "ldt_amount")->setText(amount);
        // Must be queued before the click; the caller checks the returned answer afterwards.
        auto told = DialogDriver::answerMessage();
        QTest::mouseClick(namedChild<QPushButton>(&form, "btn_recharge"), Qt::LeftButton);
        return told;
    }

private slots:
    void initTestCase()
    {
        TestSetup::logToDailyFile();
        installApplicationFont(*qApp);
    }

    void init()
    {
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        // Clears any recharge rule cached in the session by an earlier test.
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().setNetworkUp(true);
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_env.reset();
    }

    void showsTheMemberAndPreviewsPoints()
    {
        POS_Dlg_VIP_Recharge form(member());
        // A result of 1 right after construction means loading succeeded; a failed load leaves -1.
        QCOMPARE(form.result(), 1);
        QCOMPARE(namedChild<QLabel>(&form, "lbl_balance")->text(), QStringLiteral("100.00"));
        QCOMPARE(namedChild<QLabel>(&form, "lbl_old_point")->text(), QStringLiteral("200"));
        QCOMPARE(namedChild<QLabel>(&form, "lbl_card_number")->text(), QStringLiteral("88000001"));
        QCOMPARE(
            namedChild<QLabel>(&form, "lbl_member_birth")->text(), QStringLiteral("1990 / 5 / 7"));
        auto *amount = namedChild<QLineEdit>(&form, "ldt_amount");
        auto *points = namedChild<QLabel>(&form, "lbl_point");
        // With the cloud's rule, "250" previews "20"; "abc" then leaves the label unchanged.
        amount->setText(QStringLiteral("250"));
        QCOMPARE(points->text(), QStringLiteral("20"));
        amount->setText(QStringLiteral("abc"));
        QCOMPARE(points->text(), QStringLiteral("20"));
    }

    void aFailedLoadIsReportedAndNotShown()
    {
        // When the points call fails, the constructor reports the cloud's message followed by its
        // own line and ends with result -1.
        m_env->cloud.failWithErrors(FakeMembers::POINT_METHOD, QStringLiteral("积分服务忙"));
        auto told = DialogDriver::answerMessage();
        POS_Dlg_VIP_Recharge form(member());
        QCOMPARE(form.result(), -1);
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, QStringLiteral("积分服务忙\n充值信息获取异常,请重新获取"));
    }

    void cashTopUpIsBookedAndPrinted()
    {
        RecordingSlipPrinting slips;
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        auto done = submit(form, QStringLiteral("300"));
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QVERIFY(done->text.contains(QStringLiteral("430.00"))); // 100 + 300 + 30 given
        QCOMPARE(form.result(), 1);
        QCOMPARE(m_env->members().recharges().size(), 1);
        const QJsonObject booked = m_env->members().recharges().first();
        // The booking went as CASH with 30 points; the slip's balance is 100 + 300 + 30 = 430.00,
        // 43000 fen.
        QCOMPARE(booked.value(QStringLiteral("payMethod")).toString(), QStringLiteral("CASH"));
        QCOMPARE(booked.value(QStringLiteral("point")).toString(), QStringLiteral("30"));
        QCOMPARE(slips.calls.size(), 1);
        QCOMPARE(slips.calls.first().receipt.member.getRemainBalance(), Money::fromFen(43000));
    }

    // The slip of a booked top-up on the system's default printer, read back from the page.
    void theSlipShowsTheTopUp()
    {
        PdfPrintTarget target;
        // The job must go to whichever printer is the default, here "POS58".
        target.defaultPrinter = QStringLiteral("POS58");
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        auto done = submit(form, QStringLiteral("300"));
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QCOMPARE(target.jobPrinters(), QStringList { QStringLiteral("POS58") });
        // Points on the slip are 200 + 30 = 230, and the balance is 430.00.
        QCOMPARE(slipLines(target.lastJob()),
            QStringList({ "---", "会员名字：王小明", "会员卡号：88000001", "充值金额：300.00",
                "赠送积分：30", "充值余额：430.00", "会员积分：230", "充值方式：现金", "---" }));
    }

    // Every answer that does not say booked or refused: nothing given back or sent again, no slip,
    // exactly the bookings the cloud applied.
    void everyUnclearAnswerLocks_data()
    {
        QTest::addColumn<QString>("failure");
        // applied counts the bookings the fake store holds afterwards: 1 where the cloud applied
        // the recharge and only its answer was unclear, 0 where it failed before applying.
        QTest::addColumn<int>("applied");
        QTest::newRow("connection cut after applying") << "drop" << 1;
        QTest::newRow("not JSON") << "text" << 0;
        QTest::newRow("HTTP 502") << "http" << 0;
        QTest::newRow("no rechargeId") << "missing" << 1;
        QTest::newRow("rechargeId 0") << "zero" << 1;
        QTest::newRow("rechargeId a number") << "number" << 1;
        QTest::newRow("waiting dialog closed") << "closed" << 1;
    }

    void everyUnclearAnswerLocks()
    {
        QFETCH(QString, failure);
        QFETCH(int, applied);
        const QString method = FakeMembers::RECHARGE_METHOD;
        if (failure == QLatin1String("drop"))
            m_env->cloud.dropConnection(method);
        else if (failure == QLatin1String("text"))
            m_env->cloud.failWithText(method, "<html>502 Bad Gateway</html>");
        else if (failure == QLatin1String("http"))
            m_env->cloud.failWithHttpStatus(method, 502);
        else if (failure == QLatin1String("missing"))
            m_env->members().setRechargeIdReply(FakeMembers::RechargeIdReply::Missing);
        else if (failure == QLatin1String("zero"))
            m_env->members().setRechargeIdReply(FakeMembers::RechargeIdReply::Zero);
        else if (failure == QLatin1String("number"))
            m_env->members().setRechargeIdReply(FakeMembers::RechargeIdReply::Number);
        else
            m_env->cloud.delayReply(method, 3000, 1); // applied at once, answered too late

        RecordingSlipPrinting slips;
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        DialogDriver::AnswerPtr closed;
        // For "closed", the waiting dialog is closed as soon as the cloud receives the request,
        // while the reply is held back for 3000 ms.
        if (failure == QLatin1String("closed"))
            closed = closeWaitingOnceReceived(m_env->cloud, method);
        auto told = submit(form, QStringLiteral("300"));
        if (closed)
            QVERIFY2(closed->ok(), qPrintable(closed->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        // Every case ends with the same unknown-outcome message and submit disabled.
        QCOMPARE(told->text, MemberFormRules::RECHARGE_UNKNOWN_TEXT);
        QVERIFY(!namedChild<QPushButton>(&form, "btn_recharge")->isEnabled());
        QCOMPARE(m_env->members().recharges().size(), applied);
        // Exactly one request is made: nothing is sent again.
        QCOMPARE(m_env->cloud.requests(method).size(), 1);
        QVERIFY(slips.calls.isEmpty());
    }

    // The booking was applied but its answer lost: nothing is sent again, the entries lock and
    // leaving is asked first.
    void aLostAnswerLocksTheEntries()
    {
        m_env->cloud.dropConnection(FakeMembers::RECHARGE_METHOD);
        RecordingSlipPrinting slips;
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        auto told = submit(form, QStringLiteral("300"));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, MemberFormRules::RECHARGE_UNKNOWN_TEXT);
        // The form itself stays enabled; only the amount and submit are locked, so cancel can
        // still be pressed.
        QVERIFY(form.isEnabled());
        QVERIFY(!namedChild<QLineEdit>(&form, "ldt_amount")->isEnabled());
        QVERIFY(!namedChild<QPushButton>(&form, "btn_recharge")->isEnabled());
        QCOMPARE(m_env->members().recharges().size(), 1);
        QVERIFY(slips.calls.isEmpty());

        // The first cancel is answered with btn_no, so the form stays and its result is still not
        // -1.
        auto stay = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        QTest::mouseClick(namedChild<QPushButton>(&form, "btn_cancel"), Qt::LeftButton);
        QVERIFY2(stay->ok(), qPrintable(stay->failure));
        QCOMPARE(stay->text, POS_Dlg_VIP_Recharge::LEAVE_UNKNOWN_TEXT);
        QVERIFY(form.result() != -1);

        // The second cancel takes the default answer and the form closes with -1, still with only
        // one request sent.
        auto leave = DialogDriver::answerMessage();
        QTest::mouseClick(namedChild<QPushButton>(&form, "btn_cancel"), Qt::LeftButton);
        QVERIFY2(leave->ok(), qPrintable(leave->failure));
        QCOMPARE(form.result(), -1);
        QCOMPARE(m_env->cloud.requests(FakeMembers::RECHARGE_METHOD).size(), 1);
        // Leaving is written to the log with the text the test searches for.
        QVERIFY(QString::fromUtf8(m_env->dir.logBytes()).contains(QStringLiteral("付款未退回")));
    }
};

POS_TEST_MAIN(TestMemberRechargeForm)
#include "tst_memberrechargeform.moc"
