// The member log-in without the sales screen: a screen whose pads, choice list and questions
// answer from a script, and whose cloud calls go to a fake cloud with a member store. Keyword
// filter and choice list, card checks, completion (figures, coupons, level table, point rule),
// transaction password, registration, top-up and log-out, with what the cloud received and what
// the log holds.
#include "api/POS_Http.h"
#include "core/credentials.h"
#include "members/MemberDialogs.h"
#include "records/MemberRequests.h"
#include "sales/MemberLogin.h"
#include "session/POS_App.h"
#include "session/memberlevels.h"
#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/recordingslipprinting.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

namespace {

// Level id given to every member record in init and to the level list the fake store holds.
// Completion therefore finds a 95 % discount level for each of them, which is why attached members
// price the 10.00 line at 9.50.
const QString LEVEL_ID = QStringLiteral("7");
// Mixes non-ASCII and ASCII characters, so the digests made by utf8PasswordDigest cover more than
// plain ASCII. The log checks at the end of password() look for this text and for its digest.
const QString PASSWORD = QStringLiteral("交易密码Pw1");

// Answers as the script says; cloud calls are real calls to the fake cloud (no waiting dialog).
class ScriptedScreen : public MemberScreen
{
public:
    // Returned by checkOnline. The offline row of nothingSearched sets it false and expects
    // Offline with no cloud request at all.
    bool online = true;
    // Queue read one entry per keyword pad. An empty queue and a nullopt entry both come back as a
    // cancelled pad.
    QList<std::optional<QString>> keywords;
    // The row chosen in the choice list; -1 cancel, -2 OK without a selection.
    int choice = 0;
    // Queue for the password pad, read the same way. password() turns an empty scripted entry into
    // nullopt, which is a cancelled pad.
    QList<std::optional<QString>> passwords;
    // Answers to askYesNo, taken in order. Once the list is used up every further question is
    // answered no.
    QList<bool> retryAnswers;
    // Methods whose waiting dialog the cashier closes before the call is sent.
    QStringList closedWaits;

    QStringList messages;
    QStringList questions;
    QVector<QStringList> offered; // the ids each choice list showed
    // Every wait text callCloud receives, including those of calls the cashier closes.
    // attachedMemberIsComplete compares the whole sequence, so it records the order of the cloud
    // calls.
    QStringList waitTexts;
    // Counts pad openings even when the queue is empty. registration uses it to show the card
    // number replaces the pad, and hostilePasswordReplies uses the password count to see whether
    // the pad opened.
    int keywordPads = 0;
    int passwordPads = 0;

    bool checkOnline() override { return online; }
    std::optional<QString> askKeyword() override
    {
        ++keywordPads;
        return keywords.isEmpty() ? std::nullopt : keywords.takeFirst();
    }
    // Records the ids shown before answering. Choice -1 returns nullopt. Any other index outside
    // the list, such as -2, returns a member built from an empty object, and keyword_data expects
    // both to end as Cancelled.
    std::optional<NativeMember> chooseMember(const QVector<NativeMember> &members) override
    {
        QStringList ids;
        for (const NativeMember &member : members)
            ids << member.getId();
        offered << ids;
        if (choice == -1)
            return std::nullopt;
        if (choice < 0 || choice >= members.size())
            return NativeMember(QJsonObject());
        return members.at(choice);
    }
    std::optional<QString> askPassword() override
    {
        ++passwordPads;
        return passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
    }
    void showMessage(const QString &text) override { messages << text; }
    bool askYesNo(const QString &text) override
    {
        questions << text;
        return !retryAnswers.isEmpty() && retryAnswers.takeFirst();
    }
    // The bool argument is ignored. A method listed in closedWaits fails once with code -1 and is
    // removed from the list, so only its first call is closed. Any other request is posted at once
    // to the fake cloud and its answer is wrapped with CloudResult::of.
    CloudResult callCloud(const ApiRequest &request, const QString &waitText, bool) override
    {
        waitTexts << waitText;
        if (closedWaits.contains(request.method)) {
            closedWaits.removeOne(request.method);
            CloudResult closed;
            closed.code = -1;
            return closed;
        }
        POS_Http http(request.method, request.toJsonObject());
        const int code = http.post(true);
        return CloudResult::of(http, code);
    }
};

// The member form and the top-up form as a script.
class ScriptedMemberDialogs : public MemberDialogs
{
public:
    // What the member form returns. Left as nullopt, the form counts as cancelled, as in
    // registrationCancelled.
    std::optional<NativeMember> registered;
    // Result of the top-up form. recharges counts how often the form was opened, whatever it
    // returns.
    bool toppedUp = false;
    int recharges = 0;

    std::optional<NativeMember> registerMember() override { return registered; }
    bool recharge(const NativeMember &) override
    {
        ++recharges;
        return toppedUp;
    }
};

// Builds a one-unit cart line whose list price, unit price and amount all equal price. memberOnly
// clears enableAmountBuy on the item, and logoutWithMemberOnlyGoods expects such lines to be
// removed at log-out. goods("1", 10.0) shows 10.00, or 9.50 once a 95 % member is priced in.
OrderLineCreateRequest goods(const QString &itemId, double price, bool memberOnly = false)
{
    OrderLineCreateRequest line;
    line.setItemId(itemId);
    line.setListPrice(price);
    line.setUnitPrice(price);
    line.setQuantity(1);
    line.setAmount(price);
    ItemForRetail item;
    item.setRetailPrice(price);
    item.setEnableAmountBuy(!memberOnly);
    line.setItemForRetail(item);
    return line;
}

// Coupon tied to definition "5". couponsUsedUp registers that definition, and the definition
// handler in couponDefinitions returns it.
QJsonObject coupon(const QString &id)
{
    return QJsonObject { { "id", id }, { "couponDefinitionId", "5" } };
}

} // namespace

// Lets Outcome be a QTest column type, so the data functions can hold it and QFETCH can read it.
Q_DECLARE_METATYPE(MemberLogin::Outcome)

class TestMemberLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Created in init and reset in cleanup for each test, so every test starts with an empty fake
    // cloud and an empty cart.
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeMembers> m_members;
    std::unique_ptr<SaleState> m_sale;
    // Reset by assignment in init, so scripts and recorded texts never carry over from one test to
    // the next.
    ScriptedScreen m_screen;

    // Each call builds a new MemberLogin over the current sale and screen. Whatever a later call
    // in the same test sees remembered, such as the level table in unknownLevelAskedAgain, is held
    // outside this object.
    MemberLogin login() { return MemberLogin(*m_sale, m_screen); }
    // Number of requests the fake cloud received for that method since the test began.
    int requestsOf(const QString &method) const { return m_cloud->requests(method).size(); }
    // Unit price of a cart row as money text, read as yuan. For example 9.5 gives "9.50".
    QString unitPrice(int row) const
    {
        return Money::fromYuan(m_sale->cart().line(row).getUnitPrice()).text();
    }
    // Member A (95 % level) attached, with a line at its list price the member's level would
    // re-price.
    void attachA()
    {
        // Member A is attached directly and never added to the fake store, so no search can return
        // it. Its id "1000" shows whether a log-in replaced it.
        NativeMember a(m_members->member("1000", "老会员", "70000000", "16600000000", LEVEL_ID));
        a.setLevel(MemberLevel(FakeMembers::discountLevel(LEVEL_ID, 95)));
        m_sale->setMember(a);
        // The line is added after setMember and keeps its 10.00 list price until a log-in attempt
        // prices the cart again. nothingSearched confirms this with its 10.00 expectation.
        m_sale->cart().refreshOrderTree(goods("1", 10.0), true);
    }

private slots:
    // The log goes to a daily file, and tests read it back through m_dir->logBytes.
    void initTestCase() { TestSetup::logToDailyFile(); }

    // Order matters: the temporary application directory comes first, then the fake cloud is
    // started and used as router, then the member store is registered on that cloud. Member 12 has
    // no balance or points set. Member 13's card is stored in upper case. Member 14's name
    // contains "138" and its phone ends in 0004.
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        m_cloud = std::make_unique<FakeCloud>();
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_members = std::make_unique<FakeMembers>(*m_cloud);
        m_members->setLevels({ FakeMembers::discountLevel(LEVEL_ID, 95) });
        QJsonObject first
            = FakeMembers::member("11", "王小明", "88000001", "13800000001", LEVEL_ID);
        first.insert("balance", 120.5);
        first.insert("point", 300);
        m_members->addMember(first);
        m_members->addMember(
            FakeMembers::member("12", "李小红", "88000002", "13800000002", LEVEL_ID));
        m_members->addMember(FakeMembers::member("13", "Abc", "AB770001", "15000000003", LEVEL_ID));
        m_members->addMember(
            FakeMembers::member("14", "张138", "99000004", "17000000004", LEVEL_ID));
        // The level table, the point rule cache and the coupon definitions are process-wide. They
        // are emptied here so that levels, rules and definitions are fetched again in each test.
        PosSession::current().memberLevels.clear();
        PosSession::current().pointRuleCache = PointRule(QJsonObject());
        POS_App::instance()->setCouponDefinitions({});
        m_sale = std::make_unique<SaleState>();
        m_screen = ScriptedScreen();
    }

    // Teardown runs in reverse order of creation: the sale first, then the store before the cloud
    // it registered on, and the directory last.
    void cleanup()
    {
        m_sale.reset();
        m_members.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    // The cloud's search answers by name, card or phone in any letter case; the till keeps the
    // members whose phone or card contains the keyword as typed.
    void keptMembers_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one by card") << "88000001" << QStringList { "11" };
        // The cloud also returns member 14, whose name contains "138". The till drops it because
        // neither its phone nor its card contains "138".
        QTest::newRow("two by phone, not the name") << "138" << QStringList { "11", "12" };
        // The cloud matches the upper-case card AB770001, but the till compares as typed, so
        // nothing is kept.
        QTest::newRow("letter case counts") << "ab77" << QStringList();
        QTest::newRow("upper case as stored") << "AB77" << QStringList { "13" };
        // The cloud finds the member by name. Its phone and card do not contain the keyword, so it
        // is dropped.
        QTest::newRow("name only") << "王小明" << QStringList();
        // Member 14's phone 17000000004 ends in 0004, and its card 99000004 also contains it.
        QTest::newRow("phone end") << "0004" << QStringList { "14" };
    }
    // Searches through POS_Http directly rather than through a log-in. This passes the raw cloud
    // result to the static keptMembers filter.
    void keptMembers()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, kept);

        MembersSearchRequest search;
        search.setType(QStringLiteral("ALL"));
        search.setKeyword(keyword);
        POS_Http http(search.method, search.toJsonObject());
        QCOMPARE(http.post(true), 0);
        QVERIFY(!http.result().isEmpty()); // the cloud returns more than the till keeps
        QStringList ids;
        for (const NativeMember &member : MemberLogin::keptMembers(http.result(), keyword))
            ids << member.getId();
        QCOMPARE(ids, kept);
    }

    // With member A attached: the keyword, the choice made when several are kept, the outcome,
    // the member attached after, the choice list shown, and whether the cart was priced again.
    void keyword_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("choice");
        QTest::addColumn<MemberLogin::Outcome>("outcome");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("price");

        const QStringList both = { "11", "12" };
        // A single kept member is attached without a choice list, and its 95 % level prices the
        // line at 9.50.
        QTest::newRow("one kept") << "88000001" << 0 << MemberLogin::Outcome::Attached << "11"
                                  << QStringList() << "9.50";
        QTest::newRow("several, second row chosen")
            << "138" << 1 << MemberLogin::Outcome::Attached << "12" << both << "9.50";
        // Cancelling keeps member A and leaves the line at 10.00. Unlike a failed search, a
        // cancelled choice does not price the cart again.
        QTest::newRow("several, cancelled")
            << "138" << -1 << MemberLogin::Outcome::Cancelled << "1000" << both << "10.00";
        // OK without a selection returns an empty-object member, which ends the same way as
        // cancelling.
        QTest::newRow("several, OK without selection")
            << "138" << -2 << MemberLogin::Outcome::Cancelled << "1000" << both << "10.00";
        // The search runs but keeps nobody, so NotFound is returned and the not-found message is
        // shown once.
        QTest::newRow("none kept")
            << "ab77" << 0 << MemberLogin::Outcome::NotFound << "1000" << QStringList() << "10.00";
    }
    void keyword()
    {
        QFETCH(QString, keyword);
        QFETCH(int, choice);
        QFETCH(MemberLogin::Outcome, outcome);
        QFETCH(QString, attached);
        QFETCH(QStringList, offered);
        QFETCH(QString, price);

        attachA();
        m_screen.keywords = { keyword };
        m_screen.choice = choice;
        QCOMPARE(login().login(), outcome);

        QCOMPARE(m_sale->member().getId(), attached);
        // Compares only the first choice list shown, or an empty list when none was shown.
        QCOMPARE(m_screen.offered.isEmpty() ? QStringList() : m_screen.offered.first(), offered);
        QCOMPARE(unitPrice(0), price);
        // Every row reaches the cloud, so the search request always carries the keyword as typed
        // and the type "ALL".
        QCOMPARE(m_cloud->lastRequest(FakeMembers::SEARCH_METHOD).param("keyword"), keyword);
        QCOMPARE(
            m_cloud->lastRequest(FakeMembers::SEARCH_METHOD).param("type"), QStringLiteral("ALL"));
        QCOMPARE(m_screen.messages,
            outcome == MemberLogin::Outcome::NotFound ? QStringList { MemberLogin::NOT_FOUND_TEXT }
                                                      : QStringList());
        // The detail call is only expected after the member was chosen and accepted.
        if (outcome != MemberLogin::Outcome::Attached)
            QCOMPARE(requestsOf(FakeMembers::DETAIL_METHOD), 0);
    }

    // Starts with no member attached. The stored balance of 120.5 yuan reads back as 12050 fen.
    // Point rule id "9001" comes from the fake cloud's point rule answer.
    void attachedMemberIsComplete()
    {
        m_screen.keywords = { QStringLiteral("88000001") };
        QCOMPARE(login().login(), MemberLogin::Outcome::Attached);
        const NativeMember member = m_sale->member();
        QCOMPARE(member.getName(), QStringLiteral("王小明"));
        QCOMPARE(member.getBalance(), Money::fromFen(12050));
        QCOMPARE(member.getPoint(), 300.0);
        QCOMPARE(member.getLevel().getId(), LEVEL_ID);
        QCOMPARE(member.getPointRule().getId(), QStringLiteral("9001"));
        QVERIFY(member.hasCouponEntityList());
        QCOMPARE(
            m_cloud->lastRequest(FakeMembers::DETAIL_METHOD).param("id"), QStringLiteral("11"));
        // Five cloud calls in this order, one per wait text. The level list is fetched because
        // init emptied the level table.
        QCOMPARE(m_screen.waitTexts,
            (QStringList { "会员信息获取中……", "会员详细信息获取中……", "会员等级获取中……",
                "会员积分规则获取中……", "交易信息获取中……" }));
    }

    // "散客", a cancelled pad and a till that is not online send nothing and change nothing.
    void nothingSearched_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<MemberLogin::Outcome>("outcome");
        QTest::newRow("walk-in") << true << QVariant("散客") << MemberLogin::Outcome::Cancelled;
        QTest::newRow("pad cancelled") << true << QVariant() << MemberLogin::Outcome::Cancelled;
        QTest::newRow("offline") << false << QVariant("88000001") << MemberLogin::Outcome::Offline;
    }
    void nothingSearched()
    {
        QFETCH(bool, online);
        QFETCH(QVariant, typed);
        QFETCH(MemberLogin::Outcome, outcome);

        attachA();
        m_screen.online = online;
        // An invalid QVariant scripts a cancelled pad. Otherwise its text is typed.
        m_screen.keywords
            = { typed.isValid() ? std::optional<QString>(typed.toString()) : std::nullopt };
        QCOMPARE(login().login(), outcome);
        QVERIFY(m_cloud->requests().isEmpty());
        QCOMPARE(m_sale->member().getId(), QStringLiteral("1000"));
        QCOMPARE(unitPrice(0), QStringLiteral("10.00"));
    }

    // Searching by name makes the cloud return one member that the till then drops. The log must
    // record the failure and the count of returned members, but not that member's phone or card.
    void notFoundLogsNoReplyContent()
    {
        m_screen.keywords = { QStringLiteral("王小明") };
        QCOMPARE(login().login(), MemberLogin::Outcome::NotFound);
        const QString log = QString::fromUtf8(m_dir->logBytes());
        QVERIFY2(log.contains(QStringLiteral("会员模糊查询失败")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("返回1个会员")));
        QVERIFY(!log.contains(QStringLiteral("13800000001")));
        QVERIFY(!log.contains(QStringLiteral("88000001")));
    }

    // A 502 from the search refuses the log-in and keeps A. The cart is priced for A again, so
    // 9.50 is expected, not the 10.00 seen after a cancel.
    void failedSearchRepricesForTheMemberBefore()
    {
        attachA();
        m_cloud->failWithHttpStatus(FakeMembers::SEARCH_METHOD, 502);
        m_screen.keywords = { QStringLiteral("88000001") };
        QCOMPARE(login().login(), MemberLogin::Outcome::Refused);
        QCOMPARE(m_sale->member().getId(), QStringLiteral("1000"));
        QCOMPARE(unitPrice(0), QStringLiteral("9.50"));
    }

    // The card flags of a member with "isOpenCard" (absent: no key).
    void cardChecks_data()
    {
        QTest::addColumn<QVariant>("openCard");
        QTest::addColumn<QVariant>("cardHold");
        QTest::addColumn<QVariant>("active");
        QTest::addColumn<QVariant>("cardActive");
        QTest::addColumn<QString>("refusal");

        const QVariant absent;
        const QString lost = QStringLiteral("会员已挂失，无法使用！");
        const QString expired = QStringLiteral("会员卡已失效,无法使用!");
        const QString inactive = QStringLiteral("会员卡未激活,无法使用!");
        // Without isOpenCard, no refusal is expected, even though the hold flag is true.
        QTest::newRow("no card") << absent << QVariant(true) << QVariant(false) << QVariant(false)
                                 << QString();
        QTest::newRow("card not open")
            << QVariant(false) << QVariant(true) << QVariant(false) << absent << QString();
        // The rows show that absent flags alone are no refusal when isOpenCard is true, while a
        // present isActive with no isCardActive is refused as inactive.
        QTest::newRow("open, no flags")
            << QVariant(true) << absent << absent << absent << QString();
        // With all flags true except the hold, the hold alone gives the lost-card refusal.
        QTest::newRow("lost") << QVariant(true) << QVariant(true) << QVariant(true)
                              << QVariant(true) << lost;
        QTest::newRow("not lost, all active")
            << QVariant(true) << QVariant(false) << QVariant(true) << QVariant(true) << QString();
        QTest::newRow("expired") << QVariant(true) << absent << QVariant(false) << QVariant(true)
                                 << expired;
        QTest::newRow("card inactive")
            << QVariant(true) << absent << absent << QVariant(false) << inactive;
        QTest::newRow("active, card flag absent")
            << QVariant(true) << absent << QVariant(true) << absent << inactive;
        QTest::newRow("card active, member flag absent")
            << QVariant(true) << absent << absent << QVariant(true) << QString();
    }
    void cardChecks()
    {
        QFETCH(QVariant, openCard);
        QFETCH(QVariant, cardHold);
        QFETCH(QVariant, active);
        QFETCH(QVariant, cardActive);
        QFETCH(QString, refusal);

        QJsonObject record
            = FakeMembers::member("21", "卡会员", "66000021", "18800000021", LEVEL_ID);
        // An invalid QVariant leaves the key out of the record, which is how absent is kept
        // distinct from false.
        const auto put = [&record](const char *key, const QVariant &value) {
            if (value.isValid())
                record.insert(QLatin1String(key), value.toBool());
        };
        put("isOpenCard", openCard);
        put("isCardHold", cardHold);
        put("isActive", active);
        put("isCardActive", cardActive);
        // The static check must agree with what a full log-in does with the same record.
        QCOMPARE(MemberLogin::cardRefusal(NativeMember(record)), refusal);

        m_members->addMember(record);
        attachA();
        m_screen.keywords = { QStringLiteral("66000021") };
        const MemberLogin::Outcome outcome = login().login();
        if (refusal.isEmpty()) {
            QCOMPARE(outcome, MemberLogin::Outcome::Attached);
            QCOMPARE(m_sale->member().getId(), QStringLiteral("21"));
        } else {
            QCOMPARE(outcome, MemberLogin::Outcome::Refused);
            QCOMPARE(m_screen.messages, QStringList { refusal });
            QCOMPARE(m_sale->member().getId(), QStringLiteral("1000"));
            QCOMPARE(requestsOf(FakeMembers::DETAIL_METHOD), 0);
            QCOMPARE(unitPrice(0), QStringLiteral("9.50")); // priced for A again
        }
    }

    // What the completion lacks: the refusal shown and the calls made.
    void completion_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");

        // Retry suffix shared by every refusal text in this table.
        const QString retry
            = QStringLiteral(",请尝试点击结算重新获取,获取成功后才能进行结算操作！！");
        // A failed detail call gives the same balance message as a record whose balance is
        // missing.
        QTest::newRow("detail fails") << "detail" << QStringLiteral("会员余额获取失败") + retry;
        QTest::newRow("level list fails") << "levels" << QStringLiteral("会员等级获取失败") + retry;
        QTest::newRow("balance missing") << "balance" << QStringLiteral("会员余额获取失败") + retry;
        QTest::newRow("points missing") << "point" << QStringLiteral("会员积分获取失败") + retry;
        // An empty refusal marks the one fault that still attaches the member.
        QTest::newRow("point rule fails") << "rule" << QString();
    }
    void completion()
    {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);

        // The balance and point rows need no cloud failure. They set that field to null in stored
        // member 11, so the detail reply lacks it.
        if (fault == QLatin1String("detail"))
            m_cloud->failWithErrors(FakeMembers::DETAIL_METHOD, QStringLiteral("会员服务异常"));
        else if (fault == QLatin1String("levels"))
            m_cloud->failWithHttpStatus(FakeMembers::LEVELS_METHOD, 502);
        else if (fault == QLatin1String("rule"))
            m_cloud->failWithErrors(FakeMembers::POINT_RULE_METHOD, QStringLiteral("规则异常"));
        else
            m_members->update(QStringLiteral("11"), QJsonObject { { fault, QJsonValue::Null } });

        attachA();
        m_screen.keywords = { QStringLiteral("88000001") };
        const MemberLogin::Outcome outcome = login().login();
        if (refusal.isEmpty()) {
            // A missing point rule does not keep the member out.
            QCOMPARE(outcome, MemberLogin::Outcome::Attached);
            QVERIFY(!m_sale->member().hasPointRule());
            QVERIFY(m_dir->logBytes().contains("规则异常"));
            return;
        }
        QCOMPARE(outcome, MemberLogin::Outcome::Refused);
        QCOMPARE(m_screen.messages, QStringList { refusal });
        QCOMPARE(m_sale->member().getId(), QStringLiteral("1000"));
        QCOMPARE(unitPrice(0), QStringLiteral("9.50"));
        // No verification request is made, so a refusal at completion comes before the password
        // step.
        QCOMPARE(requestsOf(FakeMembers::VERIFY_METHOD), 0);
    }

    // A failed detail call leaves a record without id and figures that still gets its level and
    // point rule.
    void detailFailureKeepsLevelAndRule()
    {
        // Calls getMemberExtendInf directly. The rule id "9001" expected below shows the point
        // rule is still fetched after the detail call failed.
        m_cloud->failWithErrors(FakeMembers::DETAIL_METHOD, QStringLiteral("会员服务异常"));
        NativeMember member(FakeMembers::member("11", "王小明", "88000001", "138", LEVEL_ID));
        const NativeMember completed = login().getMemberExtendInf(member);
        QVERIFY(!completed.hasId());
        QVERIFY(!completed.hasBalance());
        QVERIFY(!completed.hasPoint());
        QVERIFY(completed.hasLevel());
        QCOMPARE(completed.getPointRule().getId(), QStringLiteral("9001"));
    }

    // Coupons the member used up since the last completion are gone from the record.
    void couponsUsedUp()
    {
        // Holding definition "5", which matches the coupons, means no refresh and no message is
        // expected.
        POS_App::instance()->setCouponDefinitions(
            { CouponDefinition(QJsonObject { { "id", "5" } }) });
        m_members->setCoupons(QStringLiteral("11"), { coupon("1"), coupon("2") });
        NativeMember member(FakeMembers::member("11", "王小明", "88000001", "138", LEVEL_ID));
        member = login().getMemberExtendInf(member);
        QCOMPARE(member.getCouponEntityList().size(), 2);

        // The second completion finds no coupons in the store. The record must hold an empty list,
        // not the two coupons from before.
        m_members->setCoupons(QStringLiteral("11"), {});
        member = login().getMemberExtendInf(member);
        QVERIFY(member.hasCouponEntityList());
        QCOMPARE(member.getCouponEntityList().size(), 0);
        QVERIFY(m_screen.messages.isEmpty());
    }

    // Coupons while the application has no coupon definitions: one message and one refresh.
    void couponDefinitions_data()
    {
        QTest::addColumn<bool>("haveDefinitions");
        QTest::addColumn<int>("coupons");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("coupons, definitions held") << true << 2 << 0;
        QTest::newRow("coupons, no definitions") << false << 2 << 1;
        QTest::newRow("no coupons, no definitions") << false << 0 << 0;
    }
    void couponDefinitions()
    {
        QFETCH(bool, haveDefinitions);
        QFETCH(int, coupons);
        QFETCH(int, refreshes);

        const QString method = QStringLiteral("api.pos.promotion.couponDefinition.find");
        // The fake definition lookup answers one definition with id "5".
        m_cloud->setHandler(method, [](const FakeCloud::Request &) -> QJsonValue {
            return QJsonObject { { "result",
                QJsonArray { QJsonObject { { "id", "5" }, { "name", "满减券" } } } } };
        });
        // Any held definition, even id "6" that matches none of the coupons, is enough to avoid a
        // refresh, as row one expects 0.
        if (haveDefinitions)
            POS_App::instance()->setCouponDefinitions(
                { CouponDefinition(QJsonObject { { "id", "6" } }) });
        // Builds coupons numbered from 1, all tied to definition "5".
        QJsonArray list;
        for (int i = 0; i < coupons; ++i)
            list.append(coupon(QString::number(i + 1)));
        m_members->setCoupons(QStringLiteral("11"), list);

        const NativeMember member = login().getMemberExtendInf(
            NativeMember(FakeMembers::member("11", "王小明", "88000001", "138", LEVEL_ID)));
        QCOMPARE(member.getCouponEntityList().size(), coupons);
        QCOMPARE(requestsOf(method), refreshes);
        QCOMPARE(m_screen.messages.size(), refreshes);
        if (refreshes) {
            // The refresh asks with pageSize "0". Afterwards the held definitions are exactly the
            // one returned.
            QCOMPARE(m_cloud->lastRequest(method).param("pageSize"), QStringLiteral("0"));
            QCOMPARE(POS_App::instance()->getCouponDefinitions().size(), 1);
            QCOMPARE(
                POS_App::instance()->getCouponDefinitions().first().getId(), QStringLiteral("5"));
        }
    }

    // A level id the list does not hold gives an empty level and is not remembered: the next
    // member of it asks again and gets the level the cloud added meanwhile.
    void unknownLevelAskedAgain()
    {
        // Level "99" is not in the cloud's list at this point.
        QJsonObject record = FakeMembers::member("31", "新等级", "55000031", "131", "99");
        m_members->addMember(record);
        NativeMember member(record);

        NativeMember completed = login().getMemberExtendInf(member);
        // The record carries a level, but it is built from an empty object, and the table gains no
        // entry for "99".
        QVERIFY(completed.hasLevel());
        QCOMPARE(completed.getLevel().toJsonObject(), QJsonObject());
        QVERIFY(!hasMemberLevel(QStringLiteral("99")));
        QVERIFY(hasMemberLevel(LEVEL_ID));
        QCOMPARE(requestsOf(FakeMembers::LEVELS_METHOD), 1);

        // The cloud now also lists "99" as a member-price level.
        m_members->setLevels(
            { FakeMembers::discountLevel(LEVEL_ID, 95), FakeMembers::memberPriceLevel("99", "2") });
        // Because "99" was not remembered, the level list is requested a second time and the new
        // level is found.
        completed = login().getMemberExtendInf(member);
        QCOMPARE(requestsOf(FakeMembers::LEVELS_METHOD), 2);
        QCOMPARE(completed.getLevel().getPricingMethod(), QStringLiteral("MEMBER_PRICE"));
        QVERIFY(hasMemberLevel(QStringLiteral("99")));

        // Known now: served from the table, as is the point rule from its cache.
        completed = login().getMemberExtendInf(member);
        QCOMPARE(requestsOf(FakeMembers::LEVELS_METHOD), 2);
        QCOMPARE(requestsOf(FakeMembers::POINT_RULE_METHOD), 1);
    }

    void levelTable()
    {
        // The second call adds to the table by id: level "1" keeps 90, level "2" is replaced by
        // 70, and an unknown id gives an empty level.
        setMemberLevels({ MemberLevel(FakeMembers::discountLevel("1", 90)),
            MemberLevel(FakeMembers::discountLevel("2", 80)) });
        setMemberLevels({ MemberLevel(FakeMembers::discountLevel("2", 70)) });
        QCOMPARE(getMemberLevel("1").getDiscountRate(), 90.0);
        QCOMPARE(getMemberLevel("2").getDiscountRate(), 70.0);
        QCOMPARE(getMemberLevel("3").toJsonObject(), QJsonObject());
        QVERIFY(!hasMemberLevel("3"));
    }

    // The probe's answer and the cashier's answers to the password pad (empty entry: cancelled)
    // and the retry question: attached or not, the verifications the cloud received after the
    // probe, and the messages.
    void password_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QList<bool>>("retries");
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QStringList>("digestsSent");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("failureShown");

        // Digests are made by the same helper the requests are compared against.
        const QString right = utf8PasswordDigest(PASSWORD);
        const QString wrong = utf8PasswordDigest(QStringLiteral("000000"));
        const QList<bool> none;
        // With no password set, the member is attached with no pad opened and no question asked.
        QTest::newRow("no password")
            << "none" << QStringList() << none << true << QStringList() << 0 << false;
        QTest::newRow("right") << "set" << QStringList { PASSWORD } << none << true
                               << QStringList { right } << 0 << false;
        // A wrong entry followed by "no" to the retry question is refused without the failure
        // message.
        QTest::newRow("wrong, then no")
            << "set" << QStringList { "000000" } << QList<bool> { false } << false
            << QStringList { wrong } << 1 << false;
        QTest::newRow("wrong, yes, right")
            << "set" << QStringList { "000000", PASSWORD } << QList<bool> { true } << true
            << QStringList { wrong, right } << 1 << false;
        // An empty entry becomes nullopt. It is refused without sending any digest and without the
        // failure message.
        QTest::newRow("pad cancelled")
            << "set" << QStringList { QString() } << none << false << QStringList() << 0 << false;
        // A failed probe sends no typed digest and shows the failure message.
        QTest::newRow("probe: other error")
            << "error" << QStringList { PASSWORD } << none << false << QStringList() << 0 << true;
        QTest::newRow("probe: HTTP 502")
            << "502" << QStringList { PASSWORD } << none << false << QStringList() << 0 << true;
        QTest::newRow("probe: waiting dialog closed")
            << "closed" << QStringList { PASSWORD } << none << false << QStringList() << 0 << true;
        QTest::newRow("verification: HTTP 502")
            << "set, verify 502" << QStringList { PASSWORD } << none << false
            << QStringList { right } << 0 << true;
        // A probe answered {"verifyResult": false} did not match a password the member has.
        QTest::newRow("probe: verifyResult false")
            << "says false" << QStringList { PASSWORD } << none << true << QStringList { right }
            << 0 << false;
    }
    void password()
    {
        QFETCH(QString, probe);
        QFETCH(QStringList, typed);
        QFETCH(QList<bool>, retries);
        QFETCH(bool, attached);
        QFETCH(QStringList, digestsSent);
        QFETCH(int, questions);
        QFETCH(bool, failureShown);

        // "set" and "set, verify 502" both give member 11 a password.
        if (probe.startsWith(QLatin1String("set")))
            m_members->setTransactionPassword(QStringLiteral("11"), PASSWORD);
        if (probe == QLatin1String("error"))
            m_cloud->failWithErrors(FakeMembers::VERIFY_METHOD, QStringLiteral("系统繁忙"), 1);
        else if (probe == QLatin1String("502"))
            m_cloud->failWithHttpStatus(FakeMembers::VERIFY_METHOD, 502, 1);
        else if (probe == QLatin1String("closed"))
            m_screen.closedWaits << FakeMembers::VERIFY_METHOD;
        else if (probe == QLatin1String("set, verify 502")) {
            // The probe is answered; the verification after it meets an HTTP error.
            m_cloud->setHandler(FakeMembers::VERIFY_METHOD,
                [this](const FakeCloud::Request &request) -> QJsonValue {
                    if (request.param("transactionPassword")
                        == TransactionPasswordVerifyRequest::probePassword()) {
                        m_cloud->failWithHttpStatus(FakeMembers::VERIFY_METHOD, 502, 1);
                        return FakeCloud::errorsReply(QStringLiteral("密码不正确"));
                    }
                    return QJsonObject { { "verifyResult", true } };
                });
        } else if (probe == QLatin1String("says false")) {
            const QString digest = utf8PasswordDigest(PASSWORD);
            // The probe does not match the digest, so it gets verifyResult false. Only the right
            // digest gets true.
            m_cloud->setHandler(FakeMembers::VERIFY_METHOD,
                [digest](const FakeCloud::Request &request) -> QJsonValue {
                    return QJsonObject { { "verifyResult",
                        request.param("transactionPassword") == digest } };
                });
        }

        attachA();
        m_screen.keywords = { QStringLiteral("88000001") };
        for (const QString &entry : typed)
            m_screen.passwords << (entry.isEmpty() ? std::nullopt : std::optional<QString>(entry));
        m_screen.retryAnswers = retries;

        const MemberLogin::Outcome outcome = login().login();
        QCOMPARE(
            outcome, attached ? MemberLogin::Outcome::Attached : MemberLogin::Outcome::Refused);
        QCOMPARE(
            m_sale->member().getId(), attached ? QStringLiteral("11") : QStringLiteral("1000"));
        // Every row expects 9.50: either member 11 is attached with the same level, or the refusal
        // prices the cart for A again.
        QCOMPARE(unitPrice(0), QStringLiteral("9.50"));

        const QVector<FakeCloud::Request> verifications
            = m_cloud->requests(FakeMembers::VERIFY_METHOD);
        QStringList sent;
        for (const FakeCloud::Request &request : verifications) {
            // Every verification must name the user id "u11" for member 11, probe included.
            QCOMPARE(request.param("userId"), QStringLiteral("u11"));
            sent << request.param("transactionPassword");
        }
        // A closed waiting dialog means the probe was never sent, so there is nothing to take off
        // the front.
        if (probe != QLatin1String("closed")) {
            QVERIFY(!sent.isEmpty());
            QCOMPARE(sent.takeFirst(), TransactionPasswordVerifyRequest::probePassword());
        }
        QCOMPARE(sent, digestsSent);
        QCOMPARE(m_screen.questions.size(), questions);
        QCOMPARE(m_screen.messages.contains(MemberLogin::PASSWORD_FAILED_TEXT), failureShown);

        // The log must hold neither the typed password nor either digest.
        const QByteArray log = m_dir->logBytes();
        QVERIFY(!log.contains(PASSWORD.toUtf8()));
        QVERIFY(!log.contains(utf8PasswordDigest(PASSWORD).toUtf8()));
        QVERIFY(!log.contains(utf8PasswordDigest(QStringLiteral("000000")).toUtf8()));
    }

    // A reply to the password probe or to the check of the typed password counts only in its own
    // shape: an object with a boolean "verifyResult", or the refusal "密码不正确". Any other reply
    // is a failed call: the log-in is refused with its message, no member is attached and the
    // cart keeps its list prices.
    void hostilePasswordReplies_data()
    {
        QTest::addColumn<bool>("atProbe"); // else the check of the typed password
        QTest::addColumn<QJsonValue>("reply");
        // Reply shapes that are neither a boolean verifyResult nor the refusal. Each one must end
        // the log-in as a failed call.
        const QVector<QPair<QString, QJsonValue>> shapes {
            { "array", QJsonArray { 1, 2, 3 } },
            { "empty array", QJsonArray() },
            { "number", 1 },
            { "string", QStringLiteral("success") },
            { "null", QJsonValue::Null },
            { "true", true },
            { "empty object", QJsonObject() },
            { "verifyResult missing", QJsonObject { { "result", true } } },
            { "verifyResult as text", QJsonObject { { "verifyResult", "true" } } },
            { "verifyResult as number", QJsonObject { { "verifyResult", 1 } } },
            { "verifyResult null", QJsonObject { { "verifyResult", QJsonValue::Null } } },
            { "verifyResult as array", QJsonObject { { "verifyResult", QJsonArray { true } } } },
        };
        // Each shape is tried once as the probe's reply and once as the typed password's check.
        for (const auto &shape : shapes) {
            QTest::newRow(qPrintable("probe: " + shape.first)) << true << shape.second;
            QTest::newRow(qPrintable("check: " + shape.first)) << false << shape.second;
        }
    }
    void hostilePasswordReplies()
    {
        QFETCH(bool, atProbe);
        QFETCH(QJsonValue, reply);
        m_members->setTransactionPassword(QStringLiteral("11"), PASSWORD);
        // When the check is under test, the probe gets the refusal so the pad opens, and the
        // second request gets the shape.
        m_cloud->setHandler(FakeMembers::VERIFY_METHOD,
            [atProbe, reply](const FakeCloud::Request &request) -> QJsonValue {
                const bool probe = request.param("transactionPassword")
                    == TransactionPasswordVerifyRequest::probePassword();
                if (probe && !atProbe)
                    return FakeCloud::errorsReply(QStringLiteral("密码不正确"));
                return reply;
            });
        // No member is attached here, so a refusal leaves the sale with an empty member and the
        // line at its 10.00 list price.
        m_sale->cart().refreshOrderTree(goods("1", 10.0), true);
        m_screen.keywords = { QStringLiteral("88000001") };
        m_screen.passwords = { PASSWORD };

        QCOMPARE(login().login(), MemberLogin::Outcome::Refused);
        QVERIFY(m_sale->member().getId().isEmpty());
        QVERIFY(m_sale->member().toJsonObject().isEmpty());
        QCOMPARE(unitPrice(0), QStringLiteral("10.00"));
        QCOMPARE(m_screen.messages, QStringList { MemberLogin::PASSWORD_FAILED_TEXT });
        // The pad opens only when the probe's reply is accepted. That also accounts for the second
        // verify request expected below.
        QCOMPARE(m_screen.passwordPads, atProbe ? 0 : 1);
        QVERIFY(m_screen.questions.isEmpty());
        QCOMPARE(requestsOf(FakeMembers::VERIFY_METHOD), atProbe ? 1 : 2);
    }

    // A member registered at this till logs in by its card number, prints its recharge slip and is
    // attached only when its log-in is accepted.
    void registration_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void registration()
    {
        QFETCH(bool, lost);

        // A record with a balance of 50 yuan and 10 points. With lost set, the open-card and hold
        // flags make the card check refuse it.
        QJsonObject record
            = FakeMembers::member("41", "新会员", "88000041", "13300000041", LEVEL_ID);
        record.insert("balance", 50);
        record.insert("point", 10);
        if (lost) {
            record.insert("isOpenCard", true);
            record.insert("isCardHold", true);
        }
        m_members->addMember(record);
        attachA();

        // The form returns the record with a recharge of 5000 fen and 10 added points, the figures
        // the slip must show.
        NativeMember registered(record);
        registered.setRechargeAmount(Money::fromFen(5000));
        registered.setAddPoint(10);
        ScriptedMemberDialogs dialogs;
        dialogs.registered = registered;
        RecordingSlipPrinting slips;

        // Registration searches by the new card number and goes through the same log-in checks.
        const MemberLogin::Outcome outcome = login().registerMember(dialogs);

        QCOMPARE(m_screen.keywordPads, 0); // the card number is the keyword
        QCOMPARE(m_cloud->lastRequest(FakeMembers::SEARCH_METHOD).param("keyword"),
            QStringLiteral("88000041"));
        if (lost) {
            QCOMPARE(outcome, MemberLogin::Outcome::Refused);
            QCOMPARE(m_sale->member().getId(), QStringLiteral("1000"));
            QVERIFY(slips.calls.isEmpty());
            return;
        }
        QCOMPARE(outcome, MemberLogin::Outcome::Attached);
        QCOMPARE(m_sale->member().getId(), QStringLiteral("41"));
        // After log-in the attached member is no longer marked as newly created.
        QVERIFY(!m_sale->member().getIsNewCreateMember());
        QCOMPARE(slips.calls.size(), 1);
        const RecordingSlipPrinting::Call &slip = slips.calls.first();
        QCOMPARE(slip.slip, QStringLiteral("printRechargeReceipt"));
        QCOMPARE(slip.receipt.member.getRechargeAmount(), Money::fromFen(5000));
        QCOMPARE(slip.receipt.member.getAddPoint(), 10.0);
        // The remaining balance of 5000 fen and 10 points match the store's 50 yuan and 10 points,
        // so they come from the member fetched again.
        QCOMPARE(slip.receipt.member.getRemainBalance(), Money::fromFen(5000));
        QCOMPARE(slip.receipt.member.getRemainPoint(), 10.0);
    }

    // The form returns nullopt, so Cancelled is returned and the cloud receives nothing.
    void registrationCancelled()
    {
        ScriptedMemberDialogs dialogs;
        QCOMPARE(login().registerMember(dialogs), MemberLogin::Outcome::Cancelled);
        QVERIFY(m_cloud->requests().isEmpty());
    }

    void recharge()
    {
        ScriptedMemberDialogs dialogs;
        dialogs.toppedUp = true;
        QVERIFY(!login().recharge(dialogs)); // no member: the form is not opened
        QCOMPARE(dialogs.recharges, 0);

        m_screen.keywords = { QStringLiteral("88000001") };
        QCOMPARE(login().login(), MemberLogin::Outcome::Attached);
        // The store changes as a top-up would. The next recharge must read these figures back:
        // 220.5 yuan becomes 22050 fen.
        m_members->update(
            QStringLiteral("11"), QJsonObject { { "balance", 220.5 }, { "point", 400 } });
        QVERIFY(login().recharge(dialogs));
        QCOMPARE(m_sale->member().getBalance(), Money::fromFen(22050));
        QCOMPARE(m_sale->member().getPoint(), 400.0);

        // Figures that cannot be fetched after the top-up leave the member as it was.
        m_members->update(QStringLiteral("11"), QJsonObject { { "balance", 300 } });
        // The detail call fails once, so recharge returns false. The member keeps 22050 fen
        // although the store now holds 300.
        m_cloud->failWithHttpStatus(FakeMembers::DETAIL_METHOD, 502, 1);
        QVERIFY(!login().recharge(dialogs));
        QCOMPARE(m_sale->member().getId(), QStringLiteral("11"));
        QCOMPARE(m_sale->member().getBalance(), Money::fromFen(22050));

        dialogs.toppedUp = false;
        QVERIFY(!login().recharge(dialogs));
        // Three openings: the call with no member did not open the form, and every later call did.
        QCOMPARE(dialogs.recharges, 3);
    }

    void logoutWithMemberOnlyGoods()
    {
        attachA();
        // Lines "2" and "4" are member-only, while "1" and "3" can be bought by anyone.
        m_sale->cart().refreshOrderTree(goods("2", 4.0, true), true);
        m_sale->cart().refreshOrderTree(goods("3", 5.0), true);
        m_sale->cart().refreshOrderTree(goods("4", 6.0, true), true);
        // Prices every line for A's 95 % level before the log-out.
        m_sale->cart().priceForMember(m_sale->member());

        // Log-out returns 2, the number of member-only lines removed, shows one message and clears
        // the member. Lines "1" and "3" return to their list prices with discount rate 1.0.
        QCOMPARE(login().logout(), 2);
        QCOMPARE(m_screen.messages, QStringList { MemberLogin::MEMBER_ONLY_TEXT });
        QVERIFY(m_sale->member().toJsonObject().isEmpty());
        QCOMPARE(m_sale->cart().count(), 2);
        QCOMPARE(unitPrice(0), QStringLiteral("10.00"));
        QCOMPARE(unitPrice(1), QStringLiteral("5.00"));
        QCOMPARE(m_sale->cart().line(0).getDiscountRate(), 1.0);

        m_screen.messages.clear();
        // A second log-out has no member. It returns 0 and shows no message.
        QCOMPARE(login().logout(), 0);
        QVERIFY(m_screen.messages.isEmpty());
    }
};

POS_TEST_APP_MAIN(TestMemberLogin)

#include "tst_memberlogin.moc"
