// The transaction password dialog itself against the fake cloud's member store, as the member
// dialogs open it: the old-password row after the probe, a password set and changed end to end, a
// wrong old password, a refused update, and how each button ends the dialog. Nothing typed reaches
// the log.
#include "core/credentials.h"
#include "members/MemberDialogs.h"
#include "members/POS_Dlg_VIP_ChangePassword.h"
#include "session/POS_App.h"
#include "support/closewaiting.h"
#include "support/dialogdriver.h"
#include "support/fakemembers.h"
#include "support/membercloud.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The demo members: 王小明 has no transaction password, 李小红 has "123456".
const QString WITHOUT = QStringLiteral("880001");
const QString WITH = QStringLiteral("880002");
const QString OLD_PASSWORD = QStringLiteral("123456");
// Mixes non-ASCII text with inner and trailing blanks, so the stored digest proves the exact text
// was hashed.
const QString NEW_PASSWORD = QStringLiteral("会员 Ab12 ");

QLineEdit *edit(QWidget *dialog, const char *name)
{
    return namedChild<QLineEdit>(dialog, name);
}

// Only fills the three fields; pressing a button or key is left to the caller.
void type(QWidget *dialog, const QString &old, const QString &fresh, const QString &confirmation)
{
    edit(dialog, "lineEdit_oldPassword")->setText(old);
    edit(dialog, "lineEdit_newPassword")->setText(fresh);
    edit(dialog, "lineEdit_confirmPassword")->setText(confirmation);
}

} // namespace

class TestMemberPasswordForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;

    // Builds the member from the store's record. userId() feeds both the dialog and the
    // comparisons with request parameters.
    NativeMember member(const QString &id) const
    {
        return NativeMember(m_env->members().memberById(id));
    }
    QString userId(const QString &id) const { return member(id).getUserId(); }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // Each test gets a fresh member store. The passport's "tenantId" is what the update
        // request must carry as "T31".
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        POS_App::instance()->setPassport(Passport(
            QJsonObject { { "userId", "10002" }, { "userName", "zhang" }, { "tenantId", "T31" } }));
    }

    void cleanup()
    {
        DialogDriver::reset();
        m_env.reset();
    }

    // The old-password row is greyed out only when the cloud accepted the probe.
    void oldRowAfterTheProbe_data()
    {
        // "failure" picks how the probe fails: empty for none, "errors", "http" or "closed".
        QTest::addColumn<QString>("memberId");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("oldRowEnabled");
        QTest::newRow("no password") << WITHOUT << "" << false;
        QTest::newRow("password set") << WITH << "" << true;
        QTest::newRow("refused otherwise") << WITHOUT << "errors" << true;
        QTest::newRow("HTTP 502") << WITHOUT << "http" << true;
        QTest::newRow("waiting dialog closed") << WITHOUT << "closed" << true;
    }

    void oldRowAfterTheProbe()
    {
        QFETCH(QString, memberId);
        QFETCH(QString, failure);
        QFETCH(bool, oldRowEnabled);
        DialogDriver::AnswerPtr closed;
        // Failures are armed before the dialog is built, because the probe has already been sent
        // when construction returns.
        if (failure == QLatin1String("errors"))
            m_env->cloud.failWithErrors(FakeMembers::VERIFY_METHOD, QStringLiteral("服务忙"));
        else if (failure == QLatin1String("http"))
            m_env->cloud.failWithHttpStatus(FakeMembers::VERIFY_METHOD, 502);
        else if (failure == QLatin1String("closed")) {
            // Delays the probe's reply 3000 ms so that the waiting dialog is still open when the
            // watcher closes it.
            m_env->cloud.delayReply(FakeMembers::VERIFY_METHOD, 3000, 1);
            closed = closeWaitingOnceReceived(m_env->cloud, FakeMembers::VERIFY_METHOD);
        }

        POS_Dlg_VIP_ChangePassword dialog(userId(memberId));
        if (closed)
            QVERIFY2(closed->ok(), qPrintable(closed->failure));
        // Both the label and the field follow the probe, and only an accepted probe disables them.
        QCOMPARE(dialog.findChild<QLabel *>("label_oldPassword")->isEnabled(), oldRowEnabled);
        QCOMPARE(edit(&dialog, "lineEdit_oldPassword")->isEnabled(), oldRowEnabled);
        const QVector<FakeCloud::Request> probes
            = m_env->cloud.requests(FakeMembers::VERIFY_METHOD);
        QCOMPARE(probes.size(), 1);
        QCOMPARE(probes.first().param("userId"), userId(memberId));
        QCOMPARE(probes.first().param("transactionPassword"),
            QStringLiteral("{3A7C1B04-88E2-4D6F-9C15-70B2AF4E8D61}"));
    }

    // Through the member dialogs' production side: a member without a password gets one with no
    // verification.
    void aPasswordIsSetThroughTheMemberDialogs()
    {
        // The answer is marked failed if the old-password row is enabled for a member without a
        // password. The old field is typed empty.
        auto typed = DialogDriver::onModal<POS_Dlg_VIP_ChangePassword>(
            [](POS_Dlg_VIP_ChangePassword *dialog, DialogDriver::Answer &answer) {
                if (edit(dialog, "lineEdit_oldPassword")->isEnabled())
                    answer.failure = QStringLiteral("old-password row enabled");
                type(dialog, QString(), NEW_PASSWORD, NEW_PASSWORD);
                DialogDriver::clickButton(dialog, QStringLiteral("btn_yes"), answer);
            });
        auto told = DialogDriver::answerMessage();
        QVERIFY(MemberDialogs().changePassword(member(WITHOUT)));
        QVERIFY2(typed->ok(), qPrintable(typed->failure));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->title, QStringLiteral("提示"));
        QCOMPARE(told->text, QStringLiteral("交易密码修改成功!"));

        QCOMPARE(m_env->members().passwordDigest(WITHOUT), utf8PasswordDigest(NEW_PASSWORD));
        // The single verification is the probe, so setting a first password sends no verification
        // of its own.
        QCOMPARE(m_env->cloud.requests(FakeMembers::VERIFY_METHOD).size(), 1); // the probe only
        const QVector<FakeCloud::Request> updates
            = m_env->cloud.requests(FakeMembers::PASSWORD_UPDATE_METHOD);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(updates.first().param("tenantId"), QStringLiteral("T31"));
        QCOMPARE(updates.first().param("id"), userId(WITHOUT));
    }

    // A wrong old password empties and focuses the old field only and sends no update; the right
    // one then changes the password.
    void aWrongOldPasswordIsAskedAgain()
    {
        POS_Dlg_VIP_ChangePassword dialog(userId(WITH));
        // The dialog must be exposed for the focus check after the refusal to be meaningful.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        type(&dialog, QStringLiteral("000000"), NEW_PASSWORD, NEW_PASSWORD);
        auto wrong = DialogDriver::answerMessage();
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_yes"), Qt::LeftButton);
        QVERIFY2(wrong->ok(), qPrintable(wrong->failure));
        QCOMPARE(wrong->text, QStringLiteral("旧密码不正确, 请重新输入!"));
        // Only the old field is emptied and focused; the new and confirmation fields keep what was
        // typed.
        QCOMPARE(edit(&dialog, "lineEdit_oldPassword")->text(), QString());
        QCOMPARE(dialog.focusWidget(), edit(&dialog, "lineEdit_oldPassword"));
        QCOMPARE(edit(&dialog, "lineEdit_newPassword")->text(), NEW_PASSWORD);
        QCOMPARE(edit(&dialog, "lineEdit_confirmPassword")->text(), NEW_PASSWORD);
        QVERIFY(m_env->cloud.requests(FakeMembers::PASSWORD_UPDATE_METHOD).isEmpty());
        QCOMPARE(m_env->members().passwordDigest(WITH), utf8PasswordDigest(OLD_PASSWORD));

        edit(&dialog, "lineEdit_oldPassword")->setText(OLD_PASSWORD);
        auto changed = DialogDriver::answerMessage();
        // Return in the old field presses the default button, which sends the verification and
        // then the update.
        QTest::keyClick(edit(&dialog, "lineEdit_oldPassword"), Qt::Key_Return); // the default
        QVERIFY2(changed->ok(), qPrintable(changed->failure));
        QCOMPARE(changed->text, QStringLiteral("交易密码修改成功!"));
        // A successful change ends the dialog with result 1.
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(m_env->members().passwordDigest(WITH), utf8PasswordDigest(NEW_PASSWORD));
    }

    // A refused update keeps the dialog open with every field as typed; nothing typed is logged.
    void aRefusedUpdateKeepsTheDialog()
    {
        // Only the update is refused, so the verification of the old password still succeeds.
        m_env->cloud.failWithErrors(
            FakeMembers::PASSWORD_UPDATE_METHOD, QStringLiteral("租户无效"));
        POS_Dlg_VIP_ChangePassword dialog(userId(WITH));
        dialog.show();
        type(&dialog, OLD_PASSWORD, NEW_PASSWORD, NEW_PASSWORD);
        auto told = DialogDriver::answerMessage();
        QTest::mouseClick(dialog.findChild<QPushButton *>("btn_yes"), Qt::LeftButton);
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, QStringLiteral("交易密码设置失败\n租户无效"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(edit(&dialog, "lineEdit_oldPassword")->text(), OLD_PASSWORD);
        QCOMPARE(edit(&dialog, "lineEdit_newPassword")->text(), NEW_PASSWORD);
        QCOMPARE(edit(&dialog, "lineEdit_confirmPassword")->text(), NEW_PASSWORD);
        QCOMPARE(m_env->members().passwordDigest(WITH), utf8PasswordDigest(OLD_PASSWORD));

        const QByteArray log = m_env->dir.logBytes();
        // The cloud's message is logged, but neither password nor its digest may be.
        QVERIFY(log.contains("租户无效"));
        for (const QString &secret : { OLD_PASSWORD, NEW_PASSWORD }) {
            QVERIFY(!log.contains(secret.toUtf8()));
            QVERIFY(!log.contains(utf8PasswordDigest(secret).toUtf8()));
        }
    }

    void howTheDialogEnds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        // Close ends with -1, while No and Esc, marked by an empty button, both end with 0.
        QTest::newRow("close") << "btn_close" << -1;
        QTest::newRow("no") << "btn_no" << 0;
        QTest::newRow("Esc") << "" << 0;
    }

    void howTheDialogEnds()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        POS_Dlg_VIP_ChangePassword dialog(userId(WITH));
        auto ended = DialogDriver::onModal<POS_Dlg_VIP_ChangePassword>(
            [button](POS_Dlg_VIP_ChangePassword *shown, DialogDriver::Answer &answer) {
                type(shown, OLD_PASSWORD, NEW_PASSWORD, NEW_PASSWORD);
                if (button.isEmpty())
                    QTest::keyClick(shown, Qt::Key_Escape);
                else
                    DialogDriver::clickButton(shown, button, answer);
            });
        // Every ending is reached with all three fields typed, yet no update is sent and the
        // stored digest is unchanged.
        QCOMPARE(dialog.exec(), result);
        QVERIFY2(ended->ok(), qPrintable(ended->failure));
        QVERIFY(m_env->cloud.requests(FakeMembers::PASSWORD_UPDATE_METHOD).isEmpty());
        QCOMPARE(m_env->members().passwordDigest(WITH), utf8PasswordDigest(OLD_PASSWORD));
    }
};

POS_TEST_APP_MAIN(TestMemberPasswordForm)
#include "tst_memberpasswordform.moc"
