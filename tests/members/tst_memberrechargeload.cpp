/*
 * Drives the member top-up loader against a scripted screen whose answers serve its cloud calls in
 * order. A load asks for the balance, then the points, then the recharge rule. The first failure
 * stops it with one prompt, a log line and no cached rule. A successful load formats balance and
 * points and stores the rule in the session cache, where the member form later finds it without a
 * call; a rule lacking an id is stored yet asked for again.
 */
#include "members/MemberFormLoad.h"
#include "members/MemberRecharge.h"
#include "session/PosSession.h"
#include "support/scriptedmemberscreen.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// Cloud method names. The scripted screen records each call under its method, so the expected call
// lists and counts match against these.
const QString BALANCE = QStringLiteral("api.pos.membership.memberBalance.get");
const QString POINT = QStringLiteral("api.pos.membership.memberPoint.get");
const QString RULE = QStringLiteral("api.pos.membership.rechargeRule.get");

// A successful rule reply carrying the given id, so a test can tell which of two fetched rules
// ended up in use.
CloudResult ruleReply(const QString &id)
{
    return ScriptedMemberScreen::success({ { QStringLiteral("rechargeRule"),
        QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("amount"), 100 },
            { QStringLiteral("point"), 10 } } } });
}

NativeMember member()
{
    return NativeMember(QJsonObject { { QStringLiteral("id"), QStringLiteral("9001") },
        { QStringLiteral("name"), QStringLiteral("李四") },
        { QStringLiteral("mobilePhone"), QStringLiteral("13300000001") } });
}

} // namespace

class TestMemberRechargeLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    // The rule cache lives in PosSession::current(), which every test here shares. Clearing it
    // keeps a rule stored by one test from letting the next skip its rule call.
    void init() { PosSession::current().rechargeRuleCache = RechargeRule(); }

    // Each row fails one step later than the one before, so the expected call list grows by one
    // while the message always ends in the same retry text. An unanswered call carries no server
    // text, which leaves the message starting with a bare line break.
    void failuresStopTheLoad_data()
    {
        QTest::addColumn<QList<CloudResult>>("answers");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");

        const CloudResult balance
            = ScriptedMemberScreen::success({ { QStringLiteral("balance"), 12.5 } });
        const CloudResult point = ScriptedMemberScreen::success({ { QStringLiteral("point"), 7 } });
        QTest::newRow("balance refused")
            << QList<CloudResult> { ScriptedMemberScreen::refusal(QStringLiteral("会员不存在")) }
            << QStringList { BALANCE } << "会员不存在\n充值信息获取异常,请重新获取"
            << "会员充值余额获取失败:";
        QTest::newRow("balance unanswered")
            << QList<CloudResult> { ScriptedMemberScreen::unanswered(5) } << QStringList { BALANCE }
            << "\n充值信息获取异常,请重新获取"
            << "会员充值余额获取失败:";
        QTest::newRow("points refused")
            << QList<CloudResult> { balance, ScriptedMemberScreen::refusal(QStringLiteral("忙")) }
            << QStringList { BALANCE, POINT } << "忙\n充值信息获取异常,请重新获取"
            << "会员积分获取失败:";
        QTest::newRow("rule refused")
            << QList<CloudResult> { balance, point,
                   ScriptedMemberScreen::refusal(QStringLiteral("无规则")) }
            << QStringList { BALANCE, POINT, RULE } << "无规则\n充值信息获取异常,请重新获取"
            << "会员充值规则获取失败:";
    }

    void failuresStopTheLoad()
    {
        QFETCH(QList<CloudResult>, answers);
        QFETCH(QStringList, methods);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        TempAppDir dir;
        ScriptedMemberScreen screen;
        screen.answers.assign(answers.begin(), answers.end());

        // On failure load returns an empty optional, and only the calls up to the failing one may
        // have been made.
        QVERIFY(!MemberRecharge::load(screen, member()));
        QCOMPARE(screen.methods(), methods);
        QCOMPARE(screen.titles, QStringList { QStringLiteral("提示") });
        QCOMPARE(screen.messages, QStringList { message });
        QVERIFY(QString::fromUtf8(dir.logBytes()).contains(logged));
        // A failed load must not leave a rule in the shared cache.
        QVERIFY(!PosSession::current().rechargeRuleCache.hasId());
    }

    void loadsBalancePointsAndTheSharedRule()
    {
        ScriptedMemberScreen screen;
        screen.answers = { ScriptedMemberScreen::success({ { QStringLiteral("balance"), 12.5 } }),
            ScriptedMemberScreen::success({ { QStringLiteral("point"), 7.6 } }),
            ruleReply(QStringLiteral("3")) };
        const std::optional<MemberRecharge::Loaded> loaded = MemberRecharge::load(screen, member());
        QVERIFY(loaded);
        QCOMPARE(loaded->balanceText, QStringLiteral("12.50"));
        // The points 7.6 come back as "8", rounded to a whole number, while the balance 12.5 keeps
        // two decimals as "12.50".
        QCOMPARE(loaded->pointText, QStringLiteral("8"));
        QCOMPARE(loaded->rule.getId(), QStringLiteral("3"));
        QCOMPARE(screen.paramsOf(BALANCE),
            QJsonObject({ { QStringLiteral("memberId"), QStringLiteral("9001") } }));
        QCOMPARE(screen.paramsOf(POINT),
            QJsonObject({ { QStringLiteral("memberId"), QStringLiteral("9001") } }));
        for (const ScriptedMemberScreen::Sent &call : screen.sent)
            QCOMPARE(call.waitText, QStringLiteral("会员充值信息获取中……"));

        // The member form finds the rule in the shared cache and does not ask again.
        ScriptedMemberScreen form;
        const std::optional<RechargeRule> rule = MemberFormLoad::loadRechargeRule(form);
        QVERIFY(rule);
        QCOMPARE(rule->getId(), QStringLiteral("3"));
        QVERIFY(form.sent.empty());
    }

    // A rule without an id is cached but counts as none: the next top-up asks again.
    void aRuleWithoutIdIsFetchedAgain()
    {
        // The third answer is a bare success with no rule object. The load still succeeds and
        // caches a rule without an id.
        ScriptedMemberScreen screen;
        screen.answers = { ScriptedMemberScreen::success({ { QStringLiteral("balance"), 0 } }),
            ScriptedMemberScreen::success({ { QStringLiteral("point"), 0 } }),
            ScriptedMemberScreen::success({}) };
        QVERIFY(MemberRecharge::load(screen, member()));
        screen.answers = { ScriptedMemberScreen::success({ { QStringLiteral("balance"), 0 } }),
            ScriptedMemberScreen::success({ { QStringLiteral("point"), 0 } }),
            ruleReply(QStringLiteral("4")) };
        const std::optional<MemberRecharge::Loaded> loaded = MemberRecharge::load(screen, member());
        QVERIFY(loaded);
        // There are two rule calls in all, because the id-less rule from the first load did not
        // satisfy the second.
        QCOMPARE(screen.count(RULE), 2);
        QCOMPARE(loaded->rule.getId(), QStringLiteral("4"));
    }
};

POS_TEST_GUILESS_MAIN(TestMemberRechargeLoad)
#include "tst_memberrechargeload.moc"
