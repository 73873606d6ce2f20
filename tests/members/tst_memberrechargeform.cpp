// The recharge form itself against the fake cloud's member store: what it shows, a cash top-up
// booked end to end, and a booking whose answer was lost.
#include "app/startup.h"
#include "members/MemberFormRules.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "session/session.h"
#include "support/closewaiting.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/pdfprinttarget.h"
#include "support/recordingslipprinting.h"
#include "support/slipbench.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestMemberRechargeForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;

    template<typename Widget> static Widget *get(QWidget *form, const char *name)
    {
        auto *widget = form->findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    NativeMember member() const
    {
        QJsonObject record = m_members->memberById(QStringLiteral("880001"));
        record.insert(QStringLiteral("birthYear"), 1990);
        record.insert(QStringLiteral("birthMonth"), 5);
        record.insert(QStringLiteral("birthDate"), 7);
        return NativeMember(record);
    }

private slots:
    void initTestCase()
    {
        TestSetup::logToDailyFile();
        installApplicationFont(*qApp);
    }

    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->addDemoMembers();
        RECHARGE_RULE_CACHE = RechargeRule();
        NETWORK_UP = true;
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void showsTheMemberAndPreviewsPoints()
    {
        POS_Dlg_VIP_Recharge form(member());
        QCOMPARE(form.result(), 1);
        QCOMPARE(get<QLabel>(&form, "lbl_balance")->text(), QStringLiteral("100.00"));
        QCOMPARE(get<QLabel>(&form, "lbl_old_point")->text(), QStringLiteral("200"));
        QCOMPARE(get<QLabel>(&form, "lbl_card_number")->text(), QStringLiteral("88000001"));
        QCOMPARE(get<QLabel>(&form, "lbl_member_birth")->text(), QStringLiteral("1990 / 5 / 7"));
        auto *amount = get<QLineEdit>(&form, "ldt_amount");
        auto *points = get<QLabel>(&form, "lbl_point");
        amount->setText(QStringLiteral("250"));
        QCOMPARE(points->text(), QStringLiteral("20"));
        amount->setText(QStringLiteral("abc"));
        QCOMPARE(points->text(), QStringLiteral("20"));
    }

    void aFailedLoadIsReportedAndNotShown()
    {
        m_cloud->failWithErrors(FakeMembers::POINT_METHOD, QStringLiteral("积分服务忙"));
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
        get<QLineEdit>(&form, "ldt_amount")->setText(QStringLiteral("300"));
        auto done = DialogDriver::answerMessage();
        QTest::mouseClick(get<QPushButton>(&form, "btn_recharge"), Qt::LeftButton);
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QVERIFY(done->text.contains(QStringLiteral("430.00"))); // 100 + 300 + 30 given
        QCOMPARE(form.result(), 1);
        QCOMPARE(m_members->recharges().size(), 1);
        const QJsonObject booked = m_members->recharges().first();
        QCOMPARE(booked.value(QStringLiteral("payMethod")).toString(), QStringLiteral("CASH"));
        QCOMPARE(booked.value(QStringLiteral("point")).toString(), QStringLiteral("30"));
        QCOMPARE(slips.calls.size(), 1);
        QCOMPARE(slips.calls.first().receipt.member.getRemainBalance(), Money::fromFen(43000));
    }

    // The slip of a booked top-up on the system's default printer, read back from the page.
    void theSlipShowsTheTopUp()
    {
        PdfPrintTarget target;
        target.defaultPrinter = QStringLiteral("POS58");
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        get<QLineEdit>(&form, "ldt_amount")->setText(QStringLiteral("300"));
        auto done = DialogDriver::answerMessage();
        QTest::mouseClick(get<QPushButton>(&form, "btn_recharge"), Qt::LeftButton);
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QCOMPARE(target.jobPrinters(), QStringList { QStringLiteral("POS58") });
        QCOMPARE(slipLines(target.lastJob()),
            QStringList({ "---", "会员名字：王小明", "会员卡号：88000001", "充值金额：300.00",
                "赠送积分：30", "充值余额：430.00", "会员积分：230", "充值方式：现金", "---" }));
    }

    // Every answer that does not say booked or refused: nothing given back or sent again, no slip,
    // exactly the bookings the cloud applied.
    void everyUnclearAnswerLocks_data()
    {
        QTest::addColumn<QString>("failure");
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
            m_cloud->dropConnection(method);
        else if (failure == QLatin1String("text"))
            m_cloud->failWithText(method, "<html>502 Bad Gateway</html>");
        else if (failure == QLatin1String("http"))
            m_cloud->failWithHttpStatus(method, 502);
        else if (failure == QLatin1String("missing"))
            m_members->setRechargeIdReply(FakeMembers::RechargeIdReply::Missing);
        else if (failure == QLatin1String("zero"))
            m_members->setRechargeIdReply(FakeMembers::RechargeIdReply::Zero);
        else if (failure == QLatin1String("number"))
            m_members->setRechargeIdReply(FakeMembers::RechargeIdReply::Number);
        else
            m_cloud->delayReply(method, 3000, 1); // applied at once, answered too late

        RecordingSlipPrinting slips;
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        get<QLineEdit>(&form, "ldt_amount")->setText(QStringLiteral("300"));
        DialogDriver::AnswerPtr closed;
        if (failure == QLatin1String("closed"))
            closed = closeWaitingOnceReceived(*m_cloud, method);
        auto told = DialogDriver::answerMessage();
        QTest::mouseClick(get<QPushButton>(&form, "btn_recharge"), Qt::LeftButton);
        if (closed)
            QVERIFY2(closed->ok(), qPrintable(closed->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, MemberFormRules::RECHARGE_UNKNOWN_TEXT);
        QVERIFY(!get<QPushButton>(&form, "btn_recharge")->isEnabled());
        QCOMPARE(m_members->recharges().size(), applied);
        QCOMPARE(m_cloud->requests(method).size(), 1);
        QVERIFY(slips.calls.isEmpty());
    }

    // The booking was applied but its answer lost: nothing is sent again, the entries lock and
    // leaving is asked first.
    void aLostAnswerLocksTheEntries()
    {
        m_cloud->dropConnection(FakeMembers::RECHARGE_METHOD);
        RecordingSlipPrinting slips;
        POS_Dlg_VIP_Recharge form(member());
        form.show();
        get<QLineEdit>(&form, "ldt_amount")->setText(QStringLiteral("300"));
        auto told = DialogDriver::answerMessage();
        QTest::mouseClick(get<QPushButton>(&form, "btn_recharge"), Qt::LeftButton);
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, MemberFormRules::RECHARGE_UNKNOWN_TEXT);
        QVERIFY(form.isEnabled());
        QVERIFY(!get<QLineEdit>(&form, "ldt_amount")->isEnabled());
        QVERIFY(!get<QPushButton>(&form, "btn_recharge")->isEnabled());
        QCOMPARE(m_members->recharges().size(), 1);
        QVERIFY(slips.calls.isEmpty());

        auto stay = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        QTest::mouseClick(get<QPushButton>(&form, "btn_cancel"), Qt::LeftButton);
        QVERIFY2(stay->ok(), qPrintable(stay->failure));
        QCOMPARE(stay->text, POS_Dlg_VIP_Recharge::LEAVE_UNKNOWN_TEXT);
        QVERIFY(form.result() != -1);

        auto leave = DialogDriver::answerMessage();
        QTest::mouseClick(get<QPushButton>(&form, "btn_cancel"), Qt::LeftButton);
        QVERIFY2(leave->ok(), qPrintable(leave->failure));
        QCOMPARE(form.result(), -1);
        QCOMPARE(m_cloud->requests(FakeMembers::RECHARGE_METHOD).size(), 1);
        QVERIFY(QString::fromUtf8(m_dir->logBytes()).contains(QStringLiteral("付款未退回")));
    }
};

POS_TEST_MAIN(TestMemberRechargeForm)
#include "tst_memberrechargeform.moc"
