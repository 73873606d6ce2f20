// Changing the level of a member in the member form: a new member's level is chosen freely; an
// existing member's level changes only when the cashier holds the level right or a supervisor
// with it approves; a refusal is told and asked again, a cancelled prompt puts the level back.
// Runs with the till's application object, its rights and the fake cloud's accounts and clerks.
#include "dialogs/POS_Dlg_Input2.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// The right that lets a level change stand: the account "boss" holds it, and in rows where the
// cashier holds it, it is the only right the app is given.
const QString levelSet = QStringLiteral("pos.member.level.set");
const QString clerkMethod = QStringLiteral("api.pos.humanresource.clerk.find");
const QString shopId = QStringLiteral("31");
const QString cashierUserId = QStringLiteral("10002");
// Every POS_Dlg_Message answered during a row must show exactly this text. The number of such
// messages must equal the row's "refusals".
const QString noRight = QStringLiteral("你无权限使用此操作，请联系管理员！");

// The supervisor prompt: types the account and its password ("pw-" + the user) and presses the
// button.
DialogDriver::AnswerPtr answerPrompt(const QString &user, const QString &button)
{
    // Registers a handler for the next POS_Dlg_Input2 modal. The account field gets the user plus
    // "@1001", the tenant number shared by both accounts and the passport.
    return DialogDriver::onModal<POS_Dlg_Input2>(
        [=](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
            dialog->findChild<QLineEdit *>("ledt_input1")->setText(user + "@1001");
            dialog->findChild<QLineEdit *>("ledt_input2")->setText("pw-" + user);
            DialogDriver::clickButton(dialog, button, answer);
        });
}

} // namespace

// Every row starts from a fresh directory, cloud, member store and session state built in init().
// Rights granted in one row therefore never reach the next.
class TestMemberLevelCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;

private slots:
    void init()
    {
        // The cloud must be started and routing before FakeMembers is built on it by reference.
        // The accounts and handler below are also registered on it.
        m_dir = std::make_unique<TempAppDir>();
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->addDemoMembers();
        // "boss" and "weak" share tenant 1001. "weak" holds only "pos.other", so its approval must
        // end in a refusal message.
        m_cloud->addAccount(FakeCloud::Account::make("boss", "1001", "20001", { levelSet }));
        m_cloud->addAccount(FakeCloud::Account::make("weak", "1001", "20003", { "pos.other" }));
        // Answers a result array with one clerk only when the shop id is 31 and the user id is the
        // cashier's or 20001, the id of "boss". Any other pair, such as "weak" with 20003, gets an
        // empty array.
        m_cloud->setHandler(clerkMethod, [](const FakeCloud::Request &request) {
            QJsonArray result;
            for (const QString &userId : { cashierUserId, QStringLiteral("20001") }) {
                if (request.param("shopId") == shopId && request.param("userId") == userId)
                    result.append(QJsonObject { { "userId", userId }, { "userName", "导购" } });
            }
            return QJsonObject { { "result", result } };
        });
        // Resets the session caches of the current session so that levels, source types and
        // card-number state left by an earlier row are not reused. The card-number state is set
        // back to -1.
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().memberSourceTypes.clear();
        PosSession::current().memberLevels.clear();
        PosSession::current().nextCardNumberState = -1;
        PosSession::current().setNetworkUp(true);

        POS_App *app = POS_App::instance();
        // Shop 31 matches what the clerk handler accepts, and "enableAuthorization" is turned on
        // for this till.
        app->setPosDetail(PosDetail(
            QJsonObject { { "pos", QJsonObject { { "id", "7001" }, { "shopId", shopId } } },
                { "setting", QJsonObject { { "enableAuthorization", true } } } }));
        app->setPassport(Passport(QJsonObject {
            { "userId", cashierUserId }, { "userName", "zhang" }, { "tenantNumber", "1001" } }));
        // No rights at all, so the cashier holds the level right only in rows that grant it in
        // levelChange().
        app->setRights({});
    }

    void cleanup()
    {
        // Pending modal handlers are dropped first, so none outlive the row. m_members is released
        // before m_cloud, which it was built on.
        DialogDriver::reset();
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void levelChange_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("cashierHolds");
        // The prompts, in order: a user and the button pressed ("btn_yes" or "btn_close").
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("refusals"); // "no right" messages expected
        QTest::addColumn<bool>("stands");

        // A new member is an empty object, so no prompt is expected even though the cashier holds
        // no right.
        QTest::newRow("new member, no check") << false << false << QStringList() << 0 << true;
        QTest::newRow("cashier holds the right") << true << true << QStringList() << 0 << true;
        QTest::newRow("supervisor approves")
            << true << false << QStringList { "boss", "btn_yes" } << 0 << true;
        QTest::newRow("prompt cancelled")
            << true << false << QStringList { "boss", "btn_close" } << 0 << false;
        // The refusal of "weak" is told once, the prompt is asked again, and the close then puts
        // the level back.
        QTest::newRow("refused, then cancelled")
            << true << false << QStringList { "weak", "btn_yes", "weak", "btn_close" } << 1
            << false;
        QTest::newRow("refused, then approved")
            << true << false << QStringList { "weak", "btn_yes", "boss", "btn_yes" } << 1 << true;
    }

    void levelChange()
    {
        QFETCH(bool, existing);
        QFETCH(bool, cashierHolds);
        QFETCH(QStringList, prompts);
        QFETCH(int, refusals);
        QFETCH(bool, stands);
        // Rights must be set before the form is built for the grant to take effect in this row.
        if (cashierHolds)
            POS_App::instance()->setRights({ levelSet });
        QJsonObject member;
        if (existing) {
            // An existing member whose level text is checked at the end of the test; "isOpenCard"
            // marks the card as open.
            member = FakeMembers::member("880001", "王小明", "88000001", "13800000001", "71");
            member.insert("isOpenCard", true);
        }
        POS_Dlg_VIP_New_Create form(member, false);
        QCOMPARE(form.result(), 1);
        auto *level = form.findChild<QComboBox *>("cb_level");
        QVERIFY(level);
        const QString before = level->currentText();

        // Answers are queued in the order the dialogs must appear. A "weak" approval is followed
        // by the refusal message before the next prompt.
        QList<DialogDriver::AnswerPtr> answers;
        // Without a prompt to answer, one that showed anyway would be closed and seen here.
        const DialogDriver::AnswerPtr unexpected = prompts.isEmpty()
            ? DialogDriver::clickInModal<POS_Dlg_Input2>({ QStringLiteral("btn_close") }, 300)
            : DialogDriver::AnswerPtr();
        for (int i = 0; i + 1 < prompts.size(); i += 2) {
            answers << answerPrompt(prompts.at(i), prompts.at(i + 1));
            if (prompts.at(i) == QLatin1String("weak") && prompts.at(i + 1) == "btn_yes")
                answers << DialogDriver::answerMessage();
        }
        // Choosing index 2 starts the check. The queued handlers answer each prompt and message
        // before this call returns.
        level->setCurrentIndex(2);
        if (unexpected) {
            // Waits longer than the watcher's 300 so that a late prompt would have been closed and
            // marked answered.
            QTest::qWait(500);
            QVERIFY(!unexpected->answered);
        }
        int told = 0;
        // Every queued answer must have run without failure. Only message dialogs are counted and
        // compared with the refusal text.
        for (const DialogDriver::AnswerPtr &answer : qAsConst(answers)) {
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
            if (answer->dialogClass == QLatin1String("POS_Dlg_Message")) {
                QCOMPARE(answer->text, noRight);
                ++told;
            }
        }
        QCOMPARE(told, refusals);
        // A queued answer that no dialog consumed, for example an extra prompt, fails the row
        // here.
        QCOMPARE(DialogDriver::pendingCount(), 0);
        // A change that stands leaves the text of index 2. A refused or cancelled one restores the
        // text read before the change.
        QCOMPARE(level->currentText(), stands ? QStringLiteral("会员价72") : before);
        if (existing)
            QCOMPARE(before, QStringLiteral("折扣71"));
    }
};

POS_TEST_APP_MAIN(TestMemberLevelCheck)
#include "tst_memberlevelcheck.moc"
