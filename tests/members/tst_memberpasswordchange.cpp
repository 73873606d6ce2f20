// Setting or changing a member's transaction password without widgets: what the probe concludes,
// the order of the entry checks, the digests that travel and what each answer of the cloud leads
// to.
#include "core/credentials.h"
#include "members/MemberPasswordChange.h"
#include "records/MemberRequests.h"
#include "support/scriptedmemberscreen.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QtTest>

using Confirmed = MemberPasswordChange::Confirmed;

// Registered so that Confirmed can serve as a QTest data column.
Q_DECLARE_METATYPE(MemberPasswordChange::Confirmed)

namespace {

// The method names compared against ScriptedMemberScreen::methods() and used as keys for
// paramsOf().
const QString VERIFY = QStringLiteral("api.pos.security.transactionPassword.verify");
const QString UPDATE = QStringLiteral("api.pos.security.userTransactionPassword.update");
const QString USER_ID = QStringLiteral("u7");

// Wraps the value under "verifyResult" in a success answer. Across the rows, only the boolean true
// counts as acceptance, while "true" as text or 1 do not.
CloudResult verified(const QJsonValue &result)
{
    return ScriptedMemberScreen::success({ { QStringLiteral("verifyResult"), result } });
}

// This refusal is the one that makes the probe conclude a password exists and makes confirm()
// return WrongOld. Refusals with other text give VerifyFailed instead.
const CloudResult WRONG = ScriptedMemberScreen::refusal(QStringLiteral("密码不正确"));
// The answer used by every row named for a closed waiting dialog.
const CloudResult CLOSED = ScriptedMemberScreen::unanswered(-1);

// A change for a member with or without a transaction password, its probe answered.
struct Change
{
    // Consumes the single queued probe answer: WRONG yields a member with a password,
    // verified(true) one without. It then clears the probe from "sent" so tests see only what
    // confirm() sends.
    explicit Change(bool hasPassword)
        : change(screen, USER_ID, QStringLiteral("T9"))
    {
        screen.answers.push_back(hasPassword ? WRONG : verified(true));
        change.probe();
        screen.sent.clear();
    }

    // Must stay declared before "change", which is constructed with a reference to it in the
    // initializer list.
    ScriptedMemberScreen screen;
    MemberPasswordChange change;
};

} // namespace

class TestMemberPasswordChange : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

private slots:
    // The log checks below read this daily log through TempAppDir::logBytes().
    void initTestCase() { TestSetup::logToDailyFile(); }
    // A fresh directory per test keeps one test's log lines out of the next test's log checks.
    void init() { m_dir = std::make_unique<TempAppDir>(); }
    void cleanup() { m_dir.reset(); }

    // Only a probe the cloud accepted ({"verifyResult": true}) means the member has no password;
    // a success of another shape proves nothing and is logged as a failed probe.
    void probe_data()
    {
        // "logged" expects the failure line. Only the three conclusive answers skip it: accepted,
        // verifyResult false, and the wrong-password refusal.
        QTest::addColumn<CloudResult>("answer");
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<bool>("logged");
        QTest::newRow("accepted") << verified(true) << false << false;
        QTest::newRow("success without verifyResult")
            << ScriptedMemberScreen::success() << true << true;
        QTest::newRow("success with another member")
            << ScriptedMemberScreen::success({ { "result", QJsonArray { 1, 2, 3 } } }) << true
            << true;
        QTest::newRow("verifyResult as text") << verified("true") << true << true;
        QTest::newRow("verifyResult as number") << verified(1) << true << true;
        QTest::newRow("verifyResult false") << verified(false) << true << false;
        QTest::newRow("wrong password") << WRONG << true << false;
        QTest::newRow("other refusal")
            << ScriptedMemberScreen::refusal(QStringLiteral("会员不存在")) << true << true;
        QTest::newRow("no answer") << ScriptedMemberScreen::unanswered(99) << true << true;
        QTest::newRow("waiting dialog closed") << CLOSED << true << true;
    }

    void probe()
    {
        QFETCH(CloudResult, answer);
        QFETCH(bool, hasPassword);
        QFETCH(bool, logged);
        // Built directly rather than through Change so that the probe's own request and answer can
        // be inspected.
        ScriptedMemberScreen screen;
        screen.answers.push_back(answer);
        MemberPasswordChange change(screen, USER_ID, QStringLiteral("T9"));
        change.probe();

        QCOMPARE(change.hasTransactionPassword(), hasPassword);
        // Whatever the answer, the probe sends exactly one verification with this fixed password
        // value and shows no message.
        QCOMPARE(screen.methods(), QStringList { VERIFY });
        QCOMPARE(screen.sent.front().params,
            QJsonObject({ { "userId", USER_ID },
                { "transactionPassword", "{3A7C1B04-88E2-4D6F-9C15-70B2AF4E8D61}" } }));
        QCOMPARE(screen.sent.front().waitText, QStringLiteral("正在获取会员信息..."));
        QVERIFY(screen.messages.isEmpty());
        // The log line names the member by its user id, so "u7" must appear.
        QCOMPARE(m_dir->logBytes().contains("交易密码状态获取失败: 会员 u7"), logged);
    }

    // The checks run in order and stop at the first that fails, before any call.
    void entryChecks_data()
    {
        // Order traced by the rows: a missing old password is reported first, but only when the
        // member has a password. Next, both new fields empty gives NewEmpty. Last, any exact
        // difference gives Mismatch; for example "" against "x" is Mismatch, not NewEmpty.
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<Confirmed>("confirmed");
        QTest::addColumn<QString>("message");
        const QString oldMissing = QStringLiteral("请输入原密码!");
        const QString mismatch = QStringLiteral("您输入的密码不匹配, 请重新输入!");
        const QString newEmpty = QStringLiteral("新密码不能为空, 请重新输入!");
        QTest::newRow("old missing before empty new") << true << ""
                                                      << ""
                                                      << "" << Confirmed::OldMissing << oldMissing;
        QTest::newRow("old missing before mismatch") << true << ""
                                                     << "a"
                                                     << "b" << Confirmed::OldMissing << oldMissing;
        QTest::newRow("both new empty") << false << ""
                                        << ""
                                        << "" << Confirmed::NewEmpty << newEmpty;
        QTest::newRow("both new empty, old given") << true << "1"
                                                   << ""
                                                   << "" << Confirmed::NewEmpty << newEmpty;
        QTest::newRow("new empty, confirmation not") << false << ""
                                                     << ""
                                                     << "x" << Confirmed::Mismatch << mismatch;
        QTest::newRow("confirmation empty") << false << ""
                                            << "x"
                                            << "" << Confirmed::Mismatch << mismatch;
        QTest::newRow("letter case differs") << false << ""
                                             << "Ab12"
                                             << "aB12" << Confirmed::Mismatch << mismatch;
        QTest::newRow("trailing blank differs") << true << "1"
                                                << "Ab12 "
                                                << "Ab12" << Confirmed::Mismatch << mismatch;
    }

    void entryChecks()
    {
        QFETCH(bool, hasPassword);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(Confirmed, confirmed);
        QFETCH(QString, message);
        // The probe answer is already consumed and no further answers are queued, so every row
        // must end before any call.
        Change run(hasPassword);
        QCOMPARE(run.change.confirm(oldPassword, newPassword, confirmation), confirmed);
        // Each failed check shows exactly one message, and every one carries the same title.
        QCOMPARE(run.screen.messages, QStringList { message });
        QCOMPARE(run.screen.titles, QStringList { QStringLiteral("提示") });
        QVERIFY(run.screen.sent.empty());
    }

    // Passwords travel as the MD5 of their UTF-8 bytes exactly as typed; the old one only to the
    // verification, the new one only to the update.
    void digests_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("oldDigest");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("newDigest");
        QTest::newRow("trailing blank kept") << "abc"
                                             << "900150983cd24fb0d6963f7d28e17f72"
                                             << "abc "
                                             << "28a53e303da9f5742476fd6b62434540";
        QTest::newRow("not ASCII") << "会员密码"
                                   << "7f139efe070f161aa8120a780735e131"
                                   << "123456"
                                   << "e10adc3949ba59abbe56e057f20f883e";
    }

    void digests()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, oldDigest);
        QFETCH(QString, newPassword);
        QFETCH(QString, newDigest);
        // A member with a password, so both calls go out. The first answer accepts the old
        // password and the second stores the new one.
        Change run(true);
        run.screen.answers = { verified(true), ScriptedMemberScreen::success() };
        // The confirmation equals the new password, so only the digests are under test.
        QCOMPARE(run.change.confirm(oldPassword, newPassword, newPassword), Confirmed::Changed);

        QCOMPARE(run.screen.methods(), QStringList({ VERIFY, UPDATE }));
        // The verification carries only the user id and the old digest. The update carries the
        // tenant id given to the constructor ("T9"), the user id as "id" and the new digest.
        QCOMPARE(run.screen.paramsOf(VERIFY),
            QJsonObject({ { "userId", USER_ID }, { "transactionPassword", oldDigest } }));
        QCOMPARE(run.screen.paramsOf(UPDATE),
            QJsonObject(
                { { "tenantId", "T9" }, { "id", USER_ID }, { "transactionPassword", newDigest } }));
        QCOMPARE(run.screen.sent.back().waitText, QStringLiteral("正在修改交易密码..."));
    }

    // The update goes out only after the cloud accepted the old password (or the member has none).
    void outcomes_data()
    {
        // When the cloud sends a message, the text shown is a fixed prefix plus that message; for
        // example the update prefix followed by "租户无效". Unanswered or closed calls show the prefix
        // alone.
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QList<CloudResult>>("answers");
        QTest::addColumn<Confirmed>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("methods");
        const QString changed = QStringLiteral("交易密码修改成功!");
        const QString wrongOld = QStringLiteral("旧密码不正确, 请重新输入!");
        const QString verifyFailed = QStringLiteral("原密码验证失败, 交易密码未修改\n");
        const QString updateFailed = QStringLiteral("交易密码设置失败\n");
        const CloudResult stored = ScriptedMemberScreen::success();
        const CloudResult refusedUpdate = ScriptedMemberScreen::refusal(QStringLiteral("租户无效"));
        const QStringList both { VERIFY, UPDATE };
        const QStringList verifyOnly { VERIFY };
        const QStringList updateOnly { UPDATE };

        // Without a password no verification is sent, so the single answer goes to the update.
        QTest::newRow("no password: stored") << false << QList<CloudResult> { stored }
                                             << Confirmed::Changed << changed << updateOnly;
        QTest::newRow("no password: update refused")
            << false << QList<CloudResult> { refusedUpdate } << Confirmed::UpdateFailed
            << updateFailed + "租户无效" << updateOnly;
        QTest::newRow("old accepted: stored")
            << true << QList<CloudResult> { verified(true), stored } << Confirmed::Changed
            << changed << both;
        // A success that lacks a boolean "verifyResult" is a failed verification, not a wrong
        // password. Only verifyResult false and WRONG lead to WrongOld.
        QTest::newRow("old answered without verifyResult")
            << true << QList<CloudResult> { stored } << Confirmed::VerifyFailed << verifyFailed
            << verifyOnly;
        QTest::newRow("old answered with verifyResult as text")
            << true << QList<CloudResult> { verified("true") } << Confirmed::VerifyFailed
            << verifyFailed << verifyOnly;
        QTest::newRow("old accepted: update dialog closed")
            << true << QList<CloudResult> { verified(true), CLOSED } << Confirmed::UpdateFailed
            << updateFailed << both;
        QTest::newRow("old wrong") << true << QList<CloudResult> { WRONG } << Confirmed::WrongOld
                                   << wrongOld << verifyOnly;
        QTest::newRow("old verifyResult false") << true << QList<CloudResult> { verified(false) }
                                                << Confirmed::WrongOld << wrongOld << verifyOnly;
        QTest::newRow("verification refused otherwise")
            << true << QList<CloudResult> { ScriptedMemberScreen::refusal("会员不存在") }
            << Confirmed::VerifyFailed << verifyFailed + "会员不存在" << verifyOnly;
        QTest::newRow("verification unanswered")
            << true << QList<CloudResult> { ScriptedMemberScreen::unanswered(99) }
            << Confirmed::VerifyFailed << verifyFailed << verifyOnly;
        QTest::newRow("verification dialog closed")
            << true << QList<CloudResult> { CLOSED } << Confirmed::VerifyFailed << verifyFailed
            << verifyOnly;
    }

    void outcomes()
    {
        QFETCH(bool, hasPassword);
        QFETCH(QList<CloudResult>, answers);
        QFETCH(Confirmed, confirmed);
        QFETCH(QString, message);
        QFETCH(QStringList, methods);
        Change run(hasPassword);
        // Answers are consumed in order, one per call.
        run.screen.answers.assign(answers.cbegin(), answers.cend());
        QCOMPARE(run.change.confirm(
                     QStringLiteral("654321"), QStringLiteral("Ab12"), QStringLiteral("Ab12")),
            confirmed);
        QCOMPARE(run.screen.messages, QStringList { message });
        QCOMPARE(run.screen.methods(), methods);
        // Every queued answer must be consumed, so a call that stops early leaves one behind and
        // fails here.
        QVERIFY(run.screen.answers.empty());
    }

    // Confirming again after a failed update checks the old password again before storing.
    void aFailedUpdateIsConfirmedAgainInFull()
    {
        // Four answers cover two full rounds: verify accepted then update refused, then verify
        // accepted then update stored.
        Change run(true);
        run.screen.answers = { verified(true), ScriptedMemberScreen::refusal("服务忙"),
            verified(true), ScriptedMemberScreen::success() };
        const QString old = QStringLiteral("654321");
        const QString fresh = QStringLiteral("Ab12");
        QCOMPARE(run.change.confirm(old, fresh, fresh), Confirmed::UpdateFailed);
        QCOMPARE(run.change.confirm(old, fresh, fresh), Confirmed::Changed);
        // The second confirm() repeats the verification instead of reusing the first acceptance.
        QCOMPARE(run.screen.methods(), QStringList({ VERIFY, UPDATE, VERIFY, UPDATE }));
        QCOMPARE(
            run.screen.messages, QStringList({ "交易密码设置失败\n服务忙", "交易密码修改成功!" }));
    }

    // Failures are logged with the member and the cloud's message, never with what was typed.
    void failuresAreLoggedWithoutPasswords()
    {
        // The first round stops at a refused verification. The second is verified, then its update
        // is refused, so both failure log lines are written.
        Change run(true);
        run.screen.answers = { ScriptedMemberScreen::refusal("会员不存在"), verified(true),
            ScriptedMemberScreen::refusal("服务忙") };
        const QString old = QStringLiteral("654321");
        const QString fresh = QStringLiteral("Ab12");
        QCOMPARE(run.change.confirm(old, fresh, fresh), Confirmed::VerifyFailed);
        QCOMPARE(run.change.confirm(old, fresh, fresh), Confirmed::UpdateFailed);

        const QByteArray log = m_dir->logBytes();
        QVERIFY(log.contains("交易密码验证失败: 会员 u7, -1 会员不存在"));
        QVERIFY(log.contains("交易密码设置失败: 会员 u7, -1 服务忙"));
        // Neither the typed text nor its digest may appear anywhere in the log.
        for (const QString &secret : { old, fresh }) {
            QVERIFY(!log.contains(secret.toUtf8()));
            QVERIFY(!log.contains(utf8PasswordDigest(secret).toUtf8()));
        }
    }
};

POS_TEST_GUILESS_MAIN(TestMemberPasswordChange)
#include "tst_memberpasswordchange.moc"
