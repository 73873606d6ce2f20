// The card change dialog itself against the fake cloud's member store, driven as a cashier would:
// the fee label and the box, the number field's limit, a change sent and applied, the cloud's
// refusals and lost answers keeping the dialog open, how it ends, and the member dialogs' entry.
#include "api/POS_Dlg_Http.h"
#include "members/MemberCardChange.h"
#include "members/MemberDialogs.h"
#include "members/POS_Dlg_Card_Change.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/namedchild.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// Id of a demo member added in `init`; `member` and the store lookups use it.
const QString MEMBER_ID = QStringLiteral("880001");

MemberSetting settings(const QString &json)
{
    return MemberSetting(json);
}

QString feeShown(QWidget *form)
{
    return namedChild<QLabel>(form, "lbl_fee")->text();
}

} // namespace

class TestMemberCardChangeForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // The fake cloud answers the requests made in these tests, and `FakeMembers` keeps the member
    // store on it and records each reissue it applies.
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;

    // Reads the member from the fake store on each call, so it reflects any card change already
    // applied.
    Member member() const { return Member(m_members->memberById(MEMBER_ID)); }

    // Types the entries and confirms with the button; the answer to the message that follows is
    // scheduled first.
    DialogDriver::AnswerPtr confirm(POS_Dlg_Card_Change &form, const QString &number,
        bool isMiss = false, const QString &description = QString())
    {
        // The box is clicked only when its state differs, and with a real click, so the fee label
        // follows it as it would for a cashier.
        namedChild<QLineEdit>(&form, "ledt_number")->setText(number);
        if (namedChild<QCheckBox>(&form, "cbx_isMiss")->isChecked() != isMiss)
            QTest::mouseClick(namedChild<QCheckBox>(&form, "cbx_isMiss"), Qt::LeftButton);
        namedChild<QTextEdit>(&form, "txtedt_remarks")->setPlainText(description);
        auto told = DialogDriver::answerMessage();
        QTest::mouseClick(namedChild<QPushButton>(&form, "btn_enter"), Qt::LeftButton);
        return told;
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // Runs before each row: a new temp dir, a started fake cloud that requests are routed to, the
    // demo members, and a session marked as online.
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->addDemoMembers();
        PosSession::current().setNetworkUp(true);
    }

    void cleanup()
    {
        // Scheduled answers are cleared first so none carries into the next row. The `PosDetail` a
        // test may set is then undone, and the members are dropped before the cloud they were
        // built on, the reverse of `init`.
        DialogDriver::reset();
        POS_App::instance()->setPosDetail(PosDetail());
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void showsTheFormAndTheFee()
    {
        POS_Dlg_Card_Change form(settings(R"({"changeCardFee": 10})"), member());
        QCOMPARE(form.windowTitle(), QStringLiteral("换卡"));
        QVERIFY(form.windowFlags().testFlag(Qt::SubWindow));
        QVERIFY(namedChild<QPushButton>(&form, "btn_enter")->isDefault());
        QCOMPARE(namedChild<QLineEdit>(&form, "ledt_number")->placeholderText(),
            QStringLiteral("请输入新的卡号"));
        // The box is clicked only after `show`, so the click reaches a visible widget.
        form.show();
        auto *box = namedChild<QCheckBox>(&form, "cbx_isMiss");
        QVERIFY(!box->isChecked());
        QCOMPARE(feeShown(&form), QStringLiteral("换卡费：￥10.00元"));
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QCOMPARE(feeShown(&form), QStringLiteral("换卡费：￥0.00元"));
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(feeShown(&form), QStringLiteral("换卡费：￥10.00元"));
        // Toggling the box only changes the label; it never sends a request.
        QCOMPARE(m_cloud->requests(FakeMembers::REISSUE_METHOD).size(), 0);
    }

    void theNumberFieldTakesTheSettingsLength_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("kept");
        const QString all = QStringLiteral("1234567890");
        QTest::newRow("8") << R"({"changeCardFee": 0, "numberLength": 8})"
                           << "12345678";
        // A limit of 0, -1, 8.5 or none leaves the field unlimited, matching the 0 that
        // `numberLimit` returns for these values.
        QTest::newRow("0") << R"({"changeCardFee": 0, "numberLength": 0})" << all;
        QTest::newRow("-1") << R"({"changeCardFee": 0, "numberLength": -1})" << all;
        QTest::newRow("8.5") << R"({"changeCardFee": 0, "numberLength": 8.5})" << all;
        QTest::newRow("absent") << R"({"changeCardFee": 0})" << all;
    }

    void theNumberFieldTakesTheSettingsLength()
    {
        QFETCH(QString, setting);
        QFETCH(QString, kept);
        POS_Dlg_Card_Change form(settings(setting), member());
        form.show();
        auto *number = namedChild<QLineEdit>(&form, "ledt_number");
        // Ten characters are typed, so with a limit of 8 the last two must be dropped.
        QTest::keyClicks(number, QStringLiteral("1234567890"));
        QCOMPARE(number->text(), kept);
    }

    void aChangeIsSentTrimmedAndApplied()
    {
        POS_Dlg_Card_Change form(settings(R"({"changeCardFee": 10})"), member());
        form.show();
        // Blanks around the number and a two-line description: the number must arrive trimmed and
        // the description unchanged, line break included.
        auto told
            = confirm(form, QStringLiteral("  88000200 "), true, QStringLiteral("卡丢失\n补办"));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->title, QStringLiteral("提示"));
        QCOMPARE(told->text, QStringLiteral("会员卡换卡成功"));
        // A result of 1 is the accepted end; the failure rows expect 0 while the dialog stays
        // open.
        QCOMPARE(form.result(), 1);
        QCOMPARE(m_members->reissues().size(), 1);
        const QJsonObject sent = m_members->reissues().first();
        QCOMPARE(sent.value(QStringLiteral("cardNumber")).toString(), QStringLiteral("88000200"));
        QCOMPARE(sent.value(QStringLiteral("memberId")).toString(), MEMBER_ID);
        QCOMPARE(sent.value(QStringLiteral("isMiss")), QJsonValue(true));
        QCOMPARE(
            sent.value(QStringLiteral("description")).toString(), QStringLiteral("卡丢失\n补办"));
        // The fee is shown to the cashier but is never part of the request.
        QVERIFY(!sent.contains(QStringLiteral("changeCardFee")));
        QCOMPARE(m_members->memberById(MEMBER_ID).value(QStringLiteral("cardNumber")).toString(),
            QStringLiteral("88000200"));
        // The caller reads the new number from the field after the dialog ended.
        QCOMPARE(MemberCardChange::cardNumber(namedChild<QLineEdit>(&form, "ledt_number")->text()),
            QStringLiteral("88000200"));
    }

    void enterInTheNumberFieldConfirms()
    {
        POS_Dlg_Card_Change form(settings(R"({"changeCardFee": 10})"), member());
        form.show();
        auto *number = namedChild<QLineEdit>(&form, "ledt_number");
        number->setFocus();
        QTest::keyClicks(number, QStringLiteral("88000300"));
        // The answer is scheduled before Return, as in `confirm`.
        auto told = DialogDriver::answerMessage();
        QTest::keyClick(number, Qt::Key_Return);
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, MemberCardChange::DONE_TEXT);
        QCOMPARE(m_members->reissues().size(), 1);
        // The box was never touched, so `isMiss` goes out as false.
        QCOMPARE(m_members->reissues().first().value(QStringLiteral("isMiss")), QJsonValue(false));
    }

    // Whatever went wrong, the dialog stays open with the entries as they were, the failure is
    // logged, and the cashier may confirm again.
    void aFailureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("applied");
        // The fake store refuses 88000002 as a card number already taken.
        QTest::newRow("number taken") << ""
                                      << "88000002"
                                      << "卡号已存在" << 0;
        // Two blanks trim to an empty number, which is still sent; the refusal text comes from the
        // cloud's answer.
        QTest::newRow("empty number") << ""
                                      << "  "
                                      << "卡号不能为空" << 0;
        QTest::newRow("errors reply") << "errors"
                                      << "88000200"
                                      << "会员卡服务忙" << 0;
        QTest::newRow("HTTP 502") << "http"
                                  << "88000200" << MemberCardChange::NO_ANSWER_TEXT << 0;
        QTest::newRow("not JSON") << "text"
                                  << "88000200" << MemberCardChange::NO_ANSWER_TEXT << 0;
        // In the last two rows the cloud applies the change although the POS gets no answer, so
        // one reissue is expected in the store.
        QTest::newRow("connection cut after applying")
            << "drop"
            << "88000200" << MemberCardChange::NO_ANSWER_TEXT << 1;
        QTest::newRow("waiting dialog closed")
            << "closed"
            << "88000200" << MemberCardChange::NO_ANSWER_TEXT << 1;
    }

    void aFailureKeepsTheDialogOpen()
    {
        QFETCH(QString, failure);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(int, applied);
        const QString method = FakeMembers::REISSUE_METHOD;
        DialogDriver::AnswerPtr closing;
        // Each failure is set up on the reissue method only, before the form is confirmed.
        if (failure == QLatin1String("errors"))
            m_cloud->failWithErrors(method, QStringLiteral("会员卡服务忙"), 1);
        else if (failure == QLatin1String("http"))
            m_cloud->failWithHttpStatus(method, 502, 1);
        else if (failure == QLatin1String("text"))
            m_cloud->failWithText(method, "<html>502 Bad Gateway</html>", 1);
        else if (failure == QLatin1String("drop"))
            m_cloud->dropConnection(method, 1);
        else if (failure == QLatin1String("closed")) {
            m_cloud->delayReply(method, 3000, 1);
            // Closed once the cloud has applied the change, before its answer comes.
            closing = DialogDriver::onModal<POS_Dlg_Http>(
                [this](POS_Dlg_Http *wait, DialogDriver::Answer &answer) {
                    if (!QTest::qWaitFor([this] { return !m_members->reissues().isEmpty(); }))
                        answer.failure = QStringLiteral("the change did not reach the cloud");
                    DialogDriver::clickButton(wait, QStringLiteral("btn_close"), answer);
                });
        }

        POS_Dlg_Card_Change form(settings(R"({"changeCardFee": 10})"), member());
        form.show();
        auto told = confirm(form, number, true, QStringLiteral("补办"));
        if (closing)
            QVERIFY2(closing->ok(), qPrintable(closing->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, message);
        // The form is still shown with result 0, every entry kept, and the fee at 0.00 because the
        // box stayed ticked.
        QVERIFY(form.isVisible());
        QCOMPARE(form.result(), 0);
        QCOMPARE(namedChild<QLineEdit>(&form, "ledt_number")->text(), number);
        QVERIFY(namedChild<QCheckBox>(&form, "cbx_isMiss")->isChecked());
        QCOMPARE(
            namedChild<QTextEdit>(&form, "txtedt_remarks")->toPlainText(), QStringLiteral("补办"));
        QCOMPARE(feeShown(&form), QStringLiteral("换卡费：￥0.00元"));
        // Exactly one request reaches the cloud in every row, the blank number included.
        QCOMPARE(m_cloud->requests(method).size(), 1);
        // This polls, so a change the cloud applies after the form has already returned still
        // counts.
        QTRY_COMPARE(m_members->reissues().size(), applied);
        QVERIFY(QString::fromUtf8(m_dir->logBytes()).contains(QStringLiteral("会员换卡失败:")));

        // Confirming again sends the entries again; a change the cloud already applied is one
        // the cashier can see on the member.
        if (applied == 0) {
            // The retry uses another number. A single reissue in total then shows that the failed
            // attempt applied nothing.
            auto again = confirm(form, QStringLiteral("88000400"), true, QStringLiteral("补办"));
            QVERIFY2(again->ok(), qPrintable(again->failure));
            QCOMPARE(again->text, MemberCardChange::DONE_TEXT);
            QCOMPARE(form.result(), 1);
            QCOMPARE(m_members->reissues().size(), 1);
        }
    }

    void cancelAndEscEndTheDialog_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("result");
        // The cancel button makes `exec` return -1 while Esc returns 0, so the two ways out
        // differ; neither sends a request.
        QTest::newRow("cancel button") << false << -1;
        QTest::newRow("Esc") << true << 0;
    }

    void cancelAndEscEndTheDialog()
    {
        QFETCH(bool, escape);
        QFETCH(int, result);
        POS_Dlg_Card_Change form(settings(R"({"changeCardFee": 10})"), member());
        auto leaving = DialogDriver::onModal<POS_Dlg_Card_Change>(
            [escape](POS_Dlg_Card_Change *dialog, DialogDriver::Answer &answer) {
                // A number is typed first, so leaving with the field filled must still send
                // nothing.
                namedChild<QLineEdit>(dialog, "ledt_number")->setText(QStringLiteral("88000200"));
                if (escape)
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(dialog, QStringLiteral("btn_cancel"), answer);
            });
        QCOMPARE(form.exec(), result);
        QVERIFY2(leaving->ok(), qPrintable(leaving->failure));
        QCOMPARE(m_cloud->requests(FakeMembers::REISSUE_METHOD).size(), 0);
    }

    // The member dialogs' entry: the terminal's member settings decide whether the dialog opens.
    void theMemberDialogsOpenItOnlyWithAFee()
    {
        // The settings give a length but no fee, so `changeCard` must refuse with a notice and
        // open no dialog.
        POS_App::instance()->setPosDetail(PosDetail(QJsonObject {
            { QStringLiteral("memberSetting"), QJsonObject { { "numberLength", 8 } } } }));
        auto refused = DialogDriver::answerMessage();
        QVERIFY(!MemberDialogs::create()->changeCard(member()));
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QCOMPARE(refused->text, QStringLiteral("未设置换卡规则，请系统管理员设置后再使用此功能！"));

        POS_App::instance()->setPosDetail(PosDetail(QJsonObject { { QStringLiteral("memberSetting"),
            QJsonObject { { "changeCardFee", 5 }, { "numberLength", 8 } } } }));
        // The hook reads the fee label, types the number and confirms, all inside the modal dialog
        // opened by `changeCard`.
        auto form = DialogDriver::onModal<POS_Dlg_Card_Change>(
            [](POS_Dlg_Card_Change *dialog, DialogDriver::Answer &answer) {
                answer.text = feeShown(dialog);
                auto *number = namedChild<QLineEdit>(dialog, "ledt_number");
                // Ten characters with a leading blank: the limit of 8 keeps " 8800050", which the
                // trim then sends as 8800050.
                QTest::keyClicks(number, QStringLiteral(" 8800050099"));
                DialogDriver::clickButton(dialog, QStringLiteral("btn_enter"), answer);
            });
        auto done = DialogDriver::answerMessage();
        QVERIFY(MemberDialogs::create()->changeCard(member()));
        QVERIFY2(form->ok(), qPrintable(form->failure));
        QCOMPARE(form->text, QStringLiteral("换卡费：￥5.00元"));
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QCOMPARE(done->text, MemberCardChange::DONE_TEXT);
        QCOMPARE(m_members->memberById(MEMBER_ID).value(QStringLiteral("cardNumber")).toString(),
            QStringLiteral("8800050")); // the leading blank counts towards the 8
        // Only one request in total shows that the refused first attempt sent none.
        QCOMPARE(m_cloud->requests(FakeMembers::REISSUE_METHOD).size(), 1);
    }
};

POS_TEST_APP_MAIN(TestMemberCardChangeForm)
#include "tst_membercardchangeform.moc"
