/*
 * Tests MemberFormLoad against a scripted screen that replays queued cloud replies in order and
 * records each request, dialog title, message and wait text. A form load must ask for the recharge
 * rule, then source types, then levels. It must stop at the first failure with one dialog and a
 * log line, and a second form is served from the caches kept on PosSession. The next-card-number
 * cases walk the session's nextCardNumberState through peeks and takes. init resets those session
 * caches and flags before each test, so the shared session does not carry state from one case into
 * the next.
 */
#include "members/MemberFormLoad.h"
#include "session/PosSession.h"
#include "support/scriptedmemberscreen.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// Cloud method names, compared against screen.methods() to check which requests went out and in
// what order.
const QString RULE = QStringLiteral("api.pos.membership.rechargeRule.get");
const QString SOURCES = QStringLiteral("api.pos.membership.memberSourceTypeList.get");
const QString LEVELS = QStringLiteral("api.pos.membership.memberLevelList.get");
const QString NEXT_NUMBER = QStringLiteral("api.pos.nextMemberNumber.get");

// Builds a list payload with one object per id, whose name is a fixed prefix plus that id; an
// empty list gives an empty array, which the load treats as a failure.
QJsonArray namedIds(const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(QJsonObject { { QStringLiteral("id"), id },
            { QStringLiteral("name"), QStringLiteral("名称") + id } });
    return array;
}

// An empty id leaves the "id" key out of the rule, which aRuleWithoutIdIsFetchedEachTime uses to
// check that such a rule is not reused.
CloudResult ruleReply(const QString &id)
{
    QJsonObject rule { { QStringLiteral("amount"), 100 }, { QStringLiteral("point"), 10 } };
    if (!id.isEmpty())
        rule.insert(QStringLiteral("id"), id);
    return ScriptedMemberScreen::success({ { QStringLiteral("rechargeRule"), rule } });
}

CloudResult listReply(const QString &key, const QStringList &ids)
{
    return ScriptedMemberScreen::success({ { key, namedIds(ids) } });
}

CloudResult numberReply(const QString &number)
{
    return ScriptedMemberScreen::success({ { QStringLiteral("seqNumber"), number } });
}

// Reduces loaded records to their ids so list order can be compared directly; there is one
// overload per record type.
QStringList idsOf(const QVector<MemberSourceType> &records)
{
    QStringList ids;
    for (const MemberSourceType &record : records)
        ids << record.getId();
    return ids;
}

QStringList idsOf(const QVector<MemberLevel> &records)
{
    QStringList ids;
    for (const MemberLevel &record : records)
        ids << record.getId();
    return ids;
}

// The number the form would show, or "<none>" when it was never told; the scripted screen answers
// at once.
QString peek(ScriptedMemberScreen &screen)
{
    QString shown = QStringLiteral("<none>");
    MemberFormLoad::peekNextCardNumber(screen, [&shown](const QString &number) { shown = number; });
    return shown;
}

// The number taken; "<none>" inside when it was never told.
std::optional<QString> take(ScriptedMemberScreen &screen)
{
    std::optional<QString> taken = QStringLiteral("<none>");
    MemberFormLoad::takeNextCardNumber(
        screen, [&taken](const std::optional<QString> &number) { taken = number; });
    return taken;
}

} // namespace

class TestMemberFormLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    // nextCardNumberState -1 means never answered, the value noNumberIsAskedWhileTheNetworkIsDown
    // expects to stay; the network is set up so number requests are allowed.
    void init()
    {
        PosSession::current().rechargeRuleCache = RechargeRule();
        PosSession::current().memberSourceTypes.clear();
        PosSession::current().memberLevels.clear();
        PosSession::current().nextCardNumberState = -1;
        PosSession::current().setNetworkUp(true);
    }

    // Each row queues replies only up to the failing one, and methods lists exactly the requests
    // expected, so any request after the failure breaks the comparison. An empty list fails like a
    // refusal. The rule failure appends a fixed retry line to the refusal text and uses a
    // different title than the list failures.
    void failuresStopTheLoad_data()
    {
        QTest::addColumn<QList<CloudResult>>("answers");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");

        const CloudResult rule = ruleReply(QStringLiteral("3"));
        const CloudResult sources = listReply(QStringLiteral("sourceTypes"), { "1" });
        QTest::newRow("rule fails")
            << QList<CloudResult> { ScriptedMemberScreen::refusal(QStringLiteral("无规则")) }
            << QStringList { RULE } << "提示"
            << "无规则\n充值信息获取异常,请重新获取"
            << "会员充值规则获取失败:";
        QTest::newRow("source types fail")
            << QList<CloudResult> { rule, ScriptedMemberScreen::refusal(QStringLiteral("忙")) }
            << QStringList { RULE, SOURCES } << "表单获取失败"
            << "忙"
            << "会员来源类型列表获取失败:";
        QTest::newRow("no source types")
            << QList<CloudResult> { rule, listReply(QStringLiteral("sourceTypes"), {}) }
            << QStringList { RULE, SOURCES } << "表单获取失败"
            << ""
            << "会员来源类型列表获取失败:";
        QTest::newRow("levels fail")
            << QList<CloudResult> { rule, sources, ScriptedMemberScreen::unanswered(5) }
            << QStringList { RULE, SOURCES, LEVELS } << "表单获取失败"
            << ""
            << "会员等级列表获取失败:";
        QTest::newRow("no levels")
            << QList<CloudResult> { rule, sources, listReply(QStringLiteral("levels"), {}) }
            << QStringList { RULE, SOURCES, LEVELS } << "表单获取失败"
            << ""
            << "会员等级列表获取失败:";
    }

    void failuresStopTheLoad()
    {
        QFETCH(QList<CloudResult>, answers);
        QFETCH(QStringList, methods);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        TempAppDir dir;
        ScriptedMemberScreen screen;
        screen.answers.assign(answers.begin(), answers.end());

        // A failed load yields an empty optional, and exactly one dialog must have been shown.
        QVERIFY(!MemberFormLoad::load(screen));
        QCOMPARE(screen.methods(), methods);
        QCOMPARE(screen.titles, QStringList { title });
        QCOMPARE(screen.messages, QStringList { message });
        QVERIFY(QString::fromUtf8(dir.logBytes()).contains(logged));
        // Levels are fetched last, so a load that stops at any step must leave no levels cached.
        QVERIFY(PosSession::current().memberLevels.isEmpty());
    }

    // The first load fills the caches from the replies; the second must send nothing and return
    // the cached lists.
    void aSecondFormTakesTheCaches()
    {
        ScriptedMemberScreen screen;
        screen.answers = { ruleReply(QStringLiteral("3")),
            listReply(QStringLiteral("sourceTypes"), { "9", "10" }),
            listReply(QStringLiteral("levels"), { "9", "10" }) };
        const std::optional<MemberFormLoad::Lists> first = MemberFormLoad::load(screen);
        QVERIFY(first);
        // The rule request and the list requests use different wait texts; sent[1] is the
        // source-type request.
        QCOMPARE(screen.sent[0].waitText, QStringLiteral("会员充值信息获取中……"));
        QCOMPARE(screen.sent[1].waitText, QStringLiteral("创建会员表单获取中……"));
        QCOMPARE(first->rule.getId(), QStringLiteral("3"));
        QCOMPARE(idsOf(first->sourceTypes), QStringList({ "9", "10" })); // reply order
        QCOMPARE(idsOf(first->levels), QStringList({ "9", "10" }));

        ScriptedMemberScreen again;
        const std::optional<MemberFormLoad::Lists> second = MemberFormLoad::load(again);
        QVERIFY(second);
        QVERIFY(again.sent.empty());
        QCOMPARE(second->rule.getId(), QStringLiteral("3"));
        // Cached lists come back sorted by id as text, so "10" sorts before "9" even though the
        // reply had "9" first.
        QCOMPARE(idsOf(second->sourceTypes), QStringList({ "10", "9" })); // id text order
        QCOMPARE(idsOf(second->levels), QStringList({ "10", "9" }));
    }

    // Both lists are pre-seeded so only the rule can be asked for; each of the two passes must
    // send RULE again, because the reply carries no id.
    void aRuleWithoutIdIsFetchedEachTime()
    {
        PosSession::current().memberSourceTypes.insert(QStringLiteral("1"), MemberSourceType());
        PosSession::current().memberLevels.insert(QStringLiteral("1"), MemberLevel());
        for (int form = 0; form < 2; ++form) {
            ScriptedMemberScreen screen;
            screen.answers = { ruleReply(QString()) };
            QVERIFY(MemberFormLoad::load(screen));
            QCOMPARE(screen.methods(), QStringList { RULE });
        }
    }

    // nextCardNumberState goes 1 after a number arrives and 0 after the cloud returns an empty
    // one; peeks send isOnlyRead true with no wait text.
    void nextNumberStates()
    {
        ScriptedMemberScreen screen;
        screen.answers = { numberReply(QStringLiteral("880001")) };
        QCOMPARE(peek(screen), QStringLiteral("880001"));
        QCOMPARE(PosSession::current().nextCardNumberState, 1);
        QCOMPARE(screen.paramsOf(NEXT_NUMBER), QJsonObject({ { "isOnlyRead", true } }));
        QVERIFY(screen.sent[0].waitText.isEmpty());

        // A failed call changes nothing.
        QCOMPARE(peek(screen), QString());
        QCOMPARE(PosSession::current().nextCardNumberState, 1);

        // An empty seqNumber is the cloud having none, which moves the state to 0.
        screen.answers = { numberReply(QString()) };
        QCOMPARE(peek(screen), QString());
        QCOMPARE(PosSession::current().nextCardNumberState, 0);

        // Once the cloud had none, forms do not ask again.
        const size_t asked = screen.sent.size();
        QCOMPARE(peek(screen), QString());
        QCOMPARE(screen.sent.size(), asked);

        // The refresh button takes a number and asks again from then on.
        screen.answers = { numberReply(QStringLiteral("880002")) };
        // take sends isOnlyRead false and moves state 0 back to 1, so later peeks ask the cloud
        // again.
        QCOMPARE(take(screen), std::optional<QString>(QStringLiteral("880002")));
        QCOMPARE(screen.sent.back().params, QJsonObject({ { "isOnlyRead", false } }));
        QCOMPARE(PosSession::current().nextCardNumberState, 1);

        // A refresh without a number leaves the state.
        screen.answers = { numberReply(QString()) };
        QVERIFY(!take(screen));
        QCOMPARE(PosSession::current().nextCardNumberState, 1);
    }

    void noNumberIsAskedWhileTheNetworkIsDown()
    {
        // With the network down, peek must not send a request, must still call back with an empty
        // string, and must leave the state at -1.
        PosSession::current().setNetworkUp(false);
        ScriptedMemberScreen screen;
        QCOMPARE(peek(screen), QString());
        QVERIFY(screen.sent.empty());
        QCOMPARE(PosSession::current().nextCardNumberState, -1);
    }
};

// Test entry point from testsetup, run without a GUI.
POS_TEST_GUILESS_MAIN(TestMemberFormLoad)
#include "tst_memberformload.moc"
