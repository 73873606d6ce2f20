// The member search hub against the fake cloud's member store: the search, the rows and their
// card-state buttons, the row actions (the other member dialogs scripted through MemberDialogs),
// card hold and activation, and the verification-code read-back.
#include "dialogs/POS_Dlg_Message.h"
#include "members/MemberDialogs.h"
#include "members/MemberSearch.h"
#include "members/POS_Dlg_Card_Change.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "members/POS_Dlg_VIP_Search.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakememberaccounts.h"
#include "support/membercloud.h"
#include "support/salesscreenfixture.h"
#include "support/scriptedmemberscreen.h"
#include "support/testsetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// What the scripted member dialogs were asked, as "action:member id".
struct Opened
{
    // One entry is added per dialog the search asked for, in call order, and tests compare the
    // whole list, so both the order and the count of entries matter.
    QStringList calls;
    // editMember returns this value; whichActionsSearchAgain sets it to false to check that an
    // edit whose form did not show leaves the list unsearched.
    bool formShown = true; // what the member form reports
    QString newCardNumber; // a card change: accepted with this number, or cancelled when empty
};

// A MemberDialogs that opens no window and only writes into the shared Opened record; init
// installs it through the factory, so every MemberDialogs::create() made by the search dialog
// yields a new instance writing to the same record.
class ScriptedMemberDialogs : public MemberDialogs
{
public:
    // The record is shared rather than owned, so the test's m_opened sees what every short-lived
    // instance made by the factory wrote.
    explicit ScriptedMemberDialogs(std::shared_ptr<Opened> opened)
        : m_opened(std::move(opened))
    { }
    // Registration is not exercised here, so it reports nothing registered and records no call.
    std::optional<NativeMember> registerMember() override { return std::nullopt; }
    // Recording the member id and returning true stands for a completed recharge.
    bool recharge(const NativeMember &member) override
    {
        m_opened->calls << "recharge:" + member.getId();
        return true;
    }
    bool editMember(const QJsonObject &member, bool openCard) override
    {
        // One method serves both the plain edit and card opening, and the prefix is what lets
        // tests tell "openCard:503" from "edit:501".
        m_opened->calls << (openCard ? "openCard:" : "edit:") + NativeMember(member).getId();
        // The scripted outcome decides whether the search repeats; see whichActionsSearchAgain.
        return m_opened->formShown;
    }
    void showDetail(const QJsonObject &member) override
    {
        // Showing the detail returns nothing, so only the call is recorded.
        m_opened->calls << "detail:" + NativeMember(member).getId();
    }
    bool changePassword(const NativeMember &member) override
    {
        // The user id is recorded here, not the member id, so the password row expects
        // "password:u501" for member 501.
        m_opened->calls << "password:" + member.getUserId();
        return true;
    }
    // An empty scripted number means the change was cancelled, so it returns false and leaves the
    // inherited m_changedCardNumber alone; otherwise that number is stored and true returned,
    // after which the test expects a search for it.
    bool changeCard(const NativeMember &member) override
    {
        m_opened->calls << "changeCard:" + member.getId();
        if (m_opened->newCardNumber.isEmpty())
            return false;
        m_changedCardNumber = m_opened->newCardNumber;
        return true;
    }

private:
    // Shared with the test fixture and with every other instance the factory creates.
    std::shared_ptr<Opened> m_opened;
};

// A search screen that records what would be sent and answers from a script.
class RecordingSearchScreen : public MemberSearchScreen
{
public:
    // Always agreeing lets holdCard and activateCard go straight on to the cloud call.
    bool confirm(const QString &, const QString &) override { return true; }
    // Texts are collected instead of being shown, so no modal box blocks a direct call.
    void showMessage(const QString &, const QString &text) override { messages << text; }
    void showUnlogged(const QString &, const QString &text) override { messages << text; }
    // Nothing reaches a network: each call records its method and parameters, then answers with
    // the scripted success.
    CloudResult callCloud(
        const QString &method, const QJsonObject &params, const QString &) override
    {
        methods << method;
        params_ << params;
        return ScriptedMemberScreen::success();
    }

    // Methods and params_ grow together, so index i of one matches index i of the other.
    QStringList methods;
    QVector<QJsonObject> params_;
    QStringList messages;
};

QJsonObject cardMember(const QString &id, const QString &name, const QJsonValue &isOpenCard,
    const QJsonValue &isCardHold)
{
    QJsonObject member = FakeMembers::member(id, name, "C" + id, "1390000" + id, "71");
    member.insert("email", id + "@example.com");
    if (!isOpenCard.isUndefined())
        member.insert("isOpenCard", isOpenCard);
    if (!isCardHold.isUndefined())
        member.insert("isCardHold", isCardHold);
    return member;
}

} // namespace

// Every test function gets its own fake cloud from init, holding members 501 to 505 with different
// card flags plus the demo accounts, and the scripted dialogs installed through the factory;
// cleanup undoes each of these steps.
class TestMemberSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemberCloud> m_env;
    // Built on m_env's cloud and member store, so it is reset before m_env.
    std::unique_ptr<FakeMemberAccounts> m_accounts;
    // Holds what the scripted dialogs were asked and how they answer.
    std::shared_ptr<Opened> m_opened;

    // The results tree, looked up by its object name.
    static QTreeWidget *list(QWidget *dialog)
    {
        return namedChild<QTreeWidget>(dialog, "treeWidget");
    }
    // Collects one column's text across every top-level row in order; the rows test shows column 0
    // holds the card number, 1 the name, 2 the phone and 3 the e-mail.
    static QStringList column(QWidget *dialog, int column)
    {
        QStringList texts;
        for (int i = 0; i < list(dialog)->topLevelItemCount(); ++i)
            texts << list(dialog)->topLevelItem(i)->text(column);
        return texts;
    }
    // The row's action button of that object name; null when the row has none.
    static QPushButton *rowButton(QWidget *dialog, int row, const QString &name)
    {
        // Column 4 of each row holds a widget carrying that row's action buttons.
        QTreeWidget *tree = list(dialog);
        QWidget *bar = tree->itemWidget(tree->topLevelItem(row), 4);
        // Without a widget there is no bar, and if the bar lacks that name findChild also gives
        // null, so callers can QVERIFY the result.
        return bar ? bar->findChild<QPushButton *>(name) : nullptr;
    }
    // Drives the search the way a user does, through the field and the button, so the dialog's own
    // handler does the sending.
    static void search(QWidget *dialog, const QString &keyword)
    {
        namedChild<QLineEdit>(dialog, "ledt_search")->setText(keyword);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "btn_search"), Qt::LeftButton);
    }
    // Counts the search requests the fake cloud received since init; tests use it to tell whether
    // an action refreshed the list.
    int searches() const { return m_env->cloud.requests(FakeMembers::SEARCH_METHOD).size(); }
    // Reads the log file that initTestCase turned on, so tests can check what was or was not
    // logged.
    QString log() const { return QString::fromUtf8(m_env->dir.logBytes()); }
    // Undefined removes the memberSetting key, while any other value, Null included, is stored
    // under it; the changed detail is then written back to the app.
    void setMemberSetting(const QJsonValue &setting)
    {
        QJsonObject detail = POS_App::instance()->getPosDetail().toJsonObject();
        if (setting.isUndefined())
            detail.remove("memberSetting");
        else
            detail.insert("memberSetting", setting);
        POS_App::instance()->setPosDetail(PosDetail(detail));
    }

private slots:
    // Runs once, before any test, so log() has a file to read.
    void initTestCase() { TestSetup::logToDailyFile(); }

    // The cloud must have started before members are added; the accounts are built afterwards on
    // that same cloud and store.
    void init()
    {
        m_env = std::make_unique<MemberCloud>();
        QVERIFY(m_env->started());
        // Member 501 is opened and not held, 502 opened and held, 503 held without an open flag,
        // 504 has a null open flag, and 505 carries neither flag.
        m_env->members().addMember(cardMember("501", "赵开卡", true, false));
        m_env->members().addMember(cardMember("502", "赵挂失", true, true));
        m_env->members().addMember(cardMember("503", "赵未开", QJsonValue::Undefined, true));
        m_env->members().addMember(cardMember("504", "赵空值", QJsonValue::Null, false));
        m_env->members().addMember(
            cardMember("505", "钱无标", QJsonValue::Undefined, QJsonValue::Undefined));
        m_accounts = std::make_unique<FakeMemberAccounts>(m_env->cloud, m_env->members());
        m_accounts->addDemoAccounts();
        m_opened = std::make_shared<Opened>();
        // The lambda captures its own copy of the pointer, so the factory keeps the record alive
        // by itself; cleanup clears the factory.
        const std::shared_ptr<Opened> opened = m_opened;
        MemberDialogs::setFactory(
            [opened] { return std::make_unique<ScriptedMemberDialogs>(opened); });
        // A change-card fee is set by default, so card changes are allowed unless a test removes
        // the rule.
        setMemberSetting(QJsonObject { { "changeCardFee", 10 } });
    }

    // Steps run in reverse of init: pending driver answers go first, then the factory and the POS
    // detail, then the accounts before the cloud they were built on.
    void cleanup()
    {
        DialogDriver::reset();
        MemberDialogs::setFactory({});
        POS_App::instance()->setPosDetail(PosDetail());
        m_accounts.reset();
        m_env.reset();
    }

    // An empty keyword gets only a prompt, and the search count stays at zero.
    void anEmptyKeywordSendsNothing()
    {
        POS_Dlg_VIP_Search dialog;
        auto asked = DialogDriver::answerMessage();
        search(&dialog, QString());
        QVERIFY2(asked->ok(), qPrintable(asked->failure));
        QCOMPARE(asked->text, QStringLiteral("请输入搜索条件!"));
        QCOMPARE(asked->title, QStringLiteral("提示"));
        QCOMPARE(searches(), 0);
    }

    // Blanks are not taken as empty: the test expects a request whose keyword is the two spaces
    // unchanged and whose type is "ALL", followed by the nothing-found message.
    void blanksAreSentAsTyped()
    {
        POS_Dlg_VIP_Search dialog;
        auto told = DialogDriver::answerMessage();
        search(&dialog, QStringLiteral("  "));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(told->text, QStringLiteral("\n未搜到任何结果,请重新输入关键字"));
        const FakeCloud::Request sent = m_env->cloud.lastRequest(FakeMembers::SEARCH_METHOD);
        QCOMPARE(sent.param("keyword"), QStringLiteral("  "));
        QCOMPARE(sent.param("type"), QStringLiteral("ALL"));
    }

    // A card counts as opened only when isOpenCard is true: 503, 504 and 505 all get the open-card
    // button whatever their hold flag says, and only 502, opened and held, hides recharge in
    // favour of activation.
    void rowsShowTheMembersAndTheirCardState_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("cardButton");
        QTest::addColumn<QString>("cardText");
        QTest::addColumn<bool>("rechargeShown");
        QTest::newRow("opened") << "赵开卡"
                                << "btn_holdCard"
                                << "挂失" << true;
        QTest::newRow("opened and held") << "赵挂失"
                                         << "btn_activeCard"
                                         << "激活" << false;
        QTest::newRow("held, not opened") << "赵未开"
                                          << "btn_openCard"
                                          << "开卡" << true;
        QTest::newRow("open flag null") << "赵空值"
                                        << "btn_openCard"
                                        << "开卡" << true;
        QTest::newRow("no flags") << "钱无标"
                                  << "btn_openCard"
                                  << "开卡" << true;
    }

    // The dialog is shown because isVisible is true only when every ancestor is visible as well,
    // and the test reads the buttons' visibility.
    void rowsShowTheMembersAndTheirCardState()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, cardButton);
        QFETCH(QString, cardText);
        QFETCH(bool, rechargeShown);
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, keyword);
        QCOMPARE(column(&dialog, 1), QStringList { keyword });
        // The row keeps its member's JSON in column 0 under Qt::UserRole, and the shown columns
        // are compared against that object.
        const NativeMember member(
            list(&dialog)->topLevelItem(0)->data(0, Qt::UserRole).toJsonObject());
        QCOMPARE(member.getName(), keyword);
        QCOMPARE(column(&dialog, 0), QStringList { member.getCardNumber() });
        QCOMPARE(column(&dialog, 2), QStringList { member.getMobilePhone() });
        QCOMPARE(column(&dialog, 3), QStringList { member.getEmail() });
        QPushButton *card = rowButton(&dialog, 0, cardButton);
        QVERIFY(card);
        QCOMPARE(card->text(), cardText);
        QCOMPARE(rowButton(&dialog, 0, "btn_recharge")->isVisible(), rechargeShown);
        // Visible buttons are collected in the order findChildren returns them, so the expected
        // list also fixes their order, with the card-state button last.
        QStringList shown;
        for (QPushButton *button : list(&dialog)
                                       ->itemWidget(list(&dialog)->topLevelItem(0), 4)
                                       ->findChildren<QPushButton *>())
            if (button->isVisible())
                shown << button->text();
        QStringList expected { "换卡", "充值", "查看", "编辑", "修改密码", cardText };
        // When recharge is hidden, only that one entry leaves the expected list.
        if (!rechargeShown)
            expected.removeOne("充值");
        QCOMPARE(shown, expected);
    }

    // The "小" search matches two demo accounts and the "赵" search matches four of the five
    // members, 505 not among them; each search replaces the rows.
    void aNewSearchReplacesTheRowsAndAFailedOneKeepsThem()
    {
        POS_Dlg_VIP_Search dialog;
        search(&dialog, QStringLiteral("小"));
        QCOMPARE(column(&dialog, 1), (QStringList { "王小明", "李小红" }));
        search(&dialog, QStringLiteral("赵"));
        QCOMPARE(column(&dialog, 1), (QStringList { "赵开卡", "赵挂失", "赵未开", "赵空值" }));
        // The short 300 ms answer expects no box at all, so it ends by timing out: failure gets
        // filled and answered stays false.
        m_env->cloud.failWithErrors(FakeMembers::SEARCH_METHOD, QStringLiteral("服务忙"));
        auto none = DialogDriver::answerMessage(QStringLiteral("btn_yes"), 300);
        search(&dialog, QStringLiteral("李"));
        QTRY_VERIFY(!none->failure.isEmpty());
        QVERIFY(!none->answered);
        // A failed search keeps the four earlier rows and logs the cloud's error text.
        QCOMPARE(column(&dialog, 1).size(), 4);
        QVERIFY(log().contains(QStringLiteral("会员模糊查询失败:服务忙")));
        // Nothing found empties the list.
        m_env->cloud.clearFailures();
        // After the failures are cleared, a search that finds nothing shows a message and leaves
        // zero rows.
        auto told = DialogDriver::answerMessage();
        search(&dialog, QStringLiteral("无此人"));
        QVERIFY2(told->ok(), qPrintable(told->failure));
        QCOMPARE(list(&dialog)->topLevelItemCount(), 0);
    }

    // Return in the keyword field looks up the verification code instead of searching: the box
    // shows the code the fake accounts hold for that number, and no search is sent.
    void enterInTheKeywordReadsTheCode()
    {
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        // Waiting for exposure lets the key click reach a field in a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *keyword = namedChild<QLineEdit>(&dialog, "ledt_search");
        keyword->setText(QStringLiteral("13800000001"));
        auto shown = DialogDriver::answerMessage();
        QTest::keyClick(keyword, Qt::Key_Return);
        QTRY_VERIFY(shown->answered);
        QCOMPARE(shown->text, QStringLiteral("验证码:284913"));
        QCOMPARE(searches(), 0);
    }

    // Each row scripts what the fake holds for 13900000009 and whether the code method fails; an
    // empty message means no box is expected.
    void theCodeLookup_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QJsonArray>("codes");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message"); // empty: none at all
        // The keyword is trimmed before it is sent, and only the first element's code is shown:
        // 771204, not 118833.
        QTest::newRow("trimmed, first of several")
            << " 13900000009 "
            << QJsonArray { QJsonObject { { "code", "771204" } },
                   QJsonObject { { "code", "118833" } } }
            << false << "验证码:771204";
        // An element that has no code still counts as found, and the message ends with an empty
        // code.
        QTest::newRow("no code in the element")
            << "13900000009" << QJsonArray { QJsonObject { { "type", "SHORT_MOBILE" } } } << false
            << "验证码:";
        // An empty array is reported with the same failure message as a refused request.
        QTest::newRow("no element") << "13900000009" << QJsonArray() << false << "验证码查询失败";
        QTest::newRow("refused") << "13900000009"
                                 << QJsonArray { QJsonObject { { "code", "771204" } } } << true
                                 << "验证码查询失败";
        // Blanks trim to nothing, so neither a request nor a message is expected.
        QTest::newRow("blanks") << "   " << QJsonArray() << false << QString();
    }

    void theCodeLookup()
    {
        QFETCH(QString, keyword);
        QFETCH(QJsonArray, codes);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        m_accounts->setVerificationCodes(QStringLiteral("13900000009"), codes);
        if (fails)
            m_env->cloud.failWithErrors(FakeMemberAccounts::CODE_METHOD, QStringLiteral("服务忙"));
        POS_Dlg_VIP_Search dialog;
        namedChild<QLineEdit>(&dialog, "ledt_search")->setText(keyword);
        // Rows that expect no box use the short timeout so their wait ends quickly; the other rows
        // use the driver's default.
        auto shown = DialogDriver::answerMessage(
            QStringLiteral("btn_yes"), message.isEmpty() ? 300 : DialogDriver::DefaultTimeoutMs);
        QTest::mouseClick(namedChild<QPushButton>(&dialog, "btn_search_vcode"), Qt::LeftButton);
        if (message.isEmpty()) {
            QTRY_VERIFY(!shown->failure.isEmpty());
            QVERIFY(!shown->answered);
            QVERIFY(m_env->cloud.requests(FakeMemberAccounts::CODE_METHOD).isEmpty());
            return;
        }
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QCOMPARE(shown->text, message);
        const FakeCloud::Request sent = m_env->cloud.lastRequest(FakeMemberAccounts::CODE_METHOD);
        // The request carries the trimmed number as the object and SHORT_MOBILE as the type, while
        // the field keeps the text exactly as typed and no search is sent.
        QCOMPARE(sent.param("object"), QStringLiteral("13900000009"));
        QCOMPARE(sent.param("type"), QStringLiteral("SHORT_MOBILE"));
        QCOMPARE(namedChild<QLineEdit>(&dialog, "ledt_search")->text(), keyword);
        QCOMPARE(searches(), 0);
        // A customer's code is never kept in the log; the other messages are.
        QVERIFY(!log().contains(QStringLiteral("771204")));
        // The failure message appears in the log exactly when it was the message shown.
        QCOMPARE(log().contains(QStringLiteral("验证码查询失败")), message == "验证码查询失败");
    }

    // Each button finds the member of its own row, also after the list was built anew.
    void rowActionsReachTheirMemberAfterARebuild()
    {
        // Row 1 of the "小" search is demo account 880002; after the "赵" search rebuilds the list,
        // rows 2 and 0 belong to 503 and 501, so each button must reach the member of its current
        // row.
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("小"));
        QTest::mouseClick(rowButton(&dialog, 1, "btn_detail"), Qt::LeftButton);
        search(&dialog, QStringLiteral("赵"));
        QTest::mouseClick(rowButton(&dialog, 2, "btn_edit"), Qt::LeftButton);
        QTest::mouseClick(rowButton(&dialog, 0, "btn_recharge"), Qt::LeftButton);
        QCOMPARE(m_opened->calls, (QStringList { "detail:880002", "edit:503", "recharge:501" }));
    }

    // Only an edit whose form was shown searches again; detail, recharge, password and an edit
    // whose form did not show leave the list as it was.
    void whichActionsSearchAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("formShown");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("searchesAfter");
        QTest::newRow("edit") << "btn_edit" << true << "edit:501" << 1;
        QTest::newRow("edit, form not loaded") << "btn_edit" << false << "edit:501" << 0;
        QTest::newRow("detail") << "btn_detail" << true << "detail:501" << 0;
        QTest::newRow("recharge") << "btn_recharge" << true << "recharge:501" << 0;
        QTest::newRow("password") << "btn_changePassword" << true << "password:u501" << 0;
    }

    // The field is changed after the first search, so a repeated search returns four rows for "赵"
    // while an unrepeated one leaves the single row.
    void whichActionsSearchAgain()
    {
        QFETCH(QString, button);
        QFETCH(bool, formShown);
        QFETCH(QString, opened);
        QFETCH(int, searchesAfter);
        m_opened->formShown = formShown;
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("赵开卡"));
        // The repeated search takes the keyword in the field at that moment.
        namedChild<QLineEdit>(&dialog, "ledt_search")->setText(QStringLiteral("赵"));
        QTest::mouseClick(rowButton(&dialog, 0, button), Qt::LeftButton);
        QCOMPARE(m_opened->calls, QStringList { opened });
        QCOMPARE(searches(), 1 + searchesAfter);
        QCOMPARE(list(&dialog)->topLevelItemCount(), searchesAfter ? 4 : 1);
    }

    // The open-card button goes through editMember with openCard set, and afterwards the list is
    // searched again, making two searches.
    void openingACardSearchesAgain()
    {
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("赵未开"));
        QTest::mouseClick(rowButton(&dialog, 0, "btn_openCard"), Qt::LeftButton);
        QCOMPARE(m_opened->calls, QStringList { "openCard:503" });
        QCOMPARE(searches(), 2);
    }

    // Member 503 has no open flag, so recharge is refused with a message before any dialog is
    // asked, and no search follows.
    void anUnopenedCardIsNotToppedUp()
    {
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("赵未开"));
        auto refused = DialogDriver::answerMessage();
        QTest::mouseClick(rowButton(&dialog, 0, "btn_recharge"), Qt::LeftButton);
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QCOMPARE(refused->text, QStringLiteral("该会员未开卡, 不能进行充值"));
        QVERIFY(m_opened->calls.isEmpty());
        QCOMPARE(searches(), 1);
    }

    // The not-opened check comes before the held check, so a card that is both unopened and held
    // gets the not-opened refusal; an opened card without a hold flag is allowed.
    void rechargeRefusals_data()
    {
        QTest::addColumn<QJsonObject>("member");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no open flag")
            << cardMember("1", "a", QJsonValue::Undefined, false) << "该会员未开卡, 不能进行充值";
        QTest::newRow("not opened, held")
            << cardMember("1", "a", false, true) << "该会员未开卡, 不能进行充值";
        QTest::newRow("held") << cardMember("1", "a", true, true) << "该会员卡已挂失, 不能进行充值";
        QTest::newRow("opened") << cardMember("1", "a", true, QJsonValue::Undefined) << QString();
    }

    void rechargeRefusals()
    {
        QFETCH(QJsonObject, member);
        QFETCH(QString, refusal);
        // value_or maps "no refusal" to an empty string, which the opened row expects.
        QCOMPARE(MemberSearch::rechargeRefusal(member).value_or(QString()), refusal);
    }

    // A missing memberSetting, a null one, one without a fee and one with a null fee each count as
    // no card-change rule.
    void aCardChangeNeedsItsRule_data()
    {
        QTest::addColumn<QJsonValue>("setting");
        QTest::newRow("no member settings") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("member settings null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("no fee") << QJsonValue(QJsonObject { { "numberLength", 8 } });
        QTest::newRow("fee null") << QJsonValue(
            QJsonObject { { "changeCardFee", QJsonValue::Null } });
    }

    // The refusal comes before the dialogs are asked, so no call is recorded and the single search
    // is all there is.
    void aCardChangeNeedsItsRule()
    {
        QFETCH(QJsonValue, setting);
        setMemberSetting(setting);
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("赵开卡"));
        auto refused = DialogDriver::answerMessage();
        QTest::mouseClick(rowButton(&dialog, 0, "btn_reissue"), Qt::LeftButton);
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        QCOMPARE(refused->text, QStringLiteral("未设置换卡规则，请系统管理员设置后再使用此功能！"));
        QVERIFY(m_opened->calls.isEmpty());
        QCOMPARE(searches(), 1);
    }

    // An accepted card change shows the member under the new number; a cancelled one changes
    // nothing.
    void aCardChangeSearchesForTheNewNumber()
    {
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, QStringLiteral("赵开卡"));
        QTest::mouseClick(rowButton(&dialog, 0, "btn_reissue"), Qt::LeftButton);
        QCOMPARE(searches(), 1);
        // The scripted dialog changes nothing in the fake store, so the new card number is put
        // there first for the next search to find.
        m_env->members().update("501", { { "cardNumber", "88009999" } });
        m_opened->newCardNumber = QStringLiteral("88009999");
        QTest::mouseClick(rowButton(&dialog, 0, "btn_reissue"), Qt::LeftButton);
        QCOMPARE(m_opened->calls, (QStringList { "changeCard:501", "changeCard:501" }));
        // After an accepted change, the new number is written into the field and sent as the
        // search keyword, and the row shows it.
        QCOMPARE(namedChild<QLineEdit>(&dialog, "ledt_search")->text(), QStringLiteral("88009999"));
        QCOMPARE(m_env->cloud.lastRequest(FakeMembers::SEARCH_METHOD).param("keyword"),
            QStringLiteral("88009999"));
        QCOMPARE(column(&dialog, 0), QStringList { "88009999" });
    }

    // The production side hands back the number as sent.
    void theMemberDialogsChangeTheCard()
    {
        // With the factory cleared, create() gives the production dialogs, which open the real
        // card-change form that onModal answers.
        MemberDialogs::setFactory({});
        auto changed = DialogDriver::onModal<POS_Dlg_Card_Change>(
            [](POS_Dlg_Card_Change *form, DialogDriver::Answer &answer) {
                // The number is typed with spaces around it, and the expected changedCardNumber
                // has them trimmed.
                form->findChild<QLineEdit *>(QStringLiteral("ledt_number"))->setText(" 88009999 ");
                DialogDriver::clickButton(form, QStringLiteral("btn_enter"), answer);
            });
        auto done = DialogDriver::answerMessage();
        const std::unique_ptr<MemberDialogs> dialogs = MemberDialogs::create();
        QVERIFY(dialogs->changeCard(NativeMember(m_env->members().memberById("501"))));
        QVERIFY2(changed->ok(), qPrintable(changed->failure));
        QVERIFY2(done->ok(), qPrintable(done->failure));
        QCOMPARE(dialogs->changedCardNumber(), QStringLiteral("88009999"));
        // The fake store records exactly one reissue for the change.
        QCOMPARE(m_env->members().reissues().size(), 1);
    }

    // On success the re-searched row shows the opposite button; on failure it keeps the same one.
    // A failed hold shows a fixed message, while a failed activation shows the cloud's own error
    // text.
    void holdAndActivation_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("cardAfter"); // the row's card button after the new search
        QTest::newRow("hold") << "赵开卡"
                              << "btn_holdCard" << FakeMemberAccounts::HOLD_METHOD << false
                              << "是否挂失该会员卡?"
                              << "会员卡挂失成功"
                              << "btn_activeCard";
        QTest::newRow("hold fails")
            << "赵开卡"
            << "btn_holdCard" << FakeMemberAccounts::HOLD_METHOD << true << "是否挂失该会员卡?"
            << "会员卡挂失失败"
            << "btn_holdCard";
        QTest::newRow("activation")
            << "赵挂失"
            << "btn_activeCard" << FakeMemberAccounts::ACTIVE_METHOD << false << "是否激活该会员卡?"
            << "会员卡激活成功"
            << "btn_holdCard";
        QTest::newRow("activation fails")
            << "赵挂失"
            << "btn_activeCard" << FakeMemberAccounts::ACTIVE_METHOD << true << "是否激活该会员卡?"
            << "卡状态不允许"
            << "btn_activeCard";
    }

    // Each row first declines the question, then confirms it and reads the result box through
    // onModal.
    void holdAndActivation()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, button);
        QFETCH(QString, method);
        QFETCH(bool, fails);
        QFETCH(QString, question);
        QFETCH(QString, told);
        QFETCH(QString, cardAfter);
        if (fails)
            m_env->cloud.failWithErrors(method, QStringLiteral("卡状态不允许"));
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        search(&dialog, keyword);

        // No: nothing is sent and nothing searched.
        auto declined = DialogDriver::answerMessage(QStringLiteral("btn_no"));
        QTest::mouseClick(rowButton(&dialog, 0, button), Qt::LeftButton);
        QVERIFY2(declined->ok(), qPrintable(declined->failure));
        QCOMPARE(declined->text, question);
        QVERIFY(m_env->cloud.requests(method).isEmpty());
        QCOMPARE(searches(), 1);

        auto confirmed = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        // Starting at -1 makes the comparison fail if the result box handler never ran.
        int searchesAtMessage = -1;
        auto result = DialogDriver::onModal<POS_Dlg_Message>(
            [this, &searchesAtMessage](POS_Dlg_Message *box, DialogDriver::Answer &answer) {
                // The message comes before the list is searched again.
                searchesAtMessage = searches();
                answer.text = box->findChild<QLabel *>(QStringLiteral("lbl_content"))->text();
                DialogDriver::clickButton(box, QStringLiteral("btn_yes"), answer);
            });
        QTest::mouseClick(rowButton(&dialog, 0, button), Qt::LeftButton);
        QVERIFY2(confirmed->ok(), qPrintable(confirmed->failure));
        QVERIFY2(result->ok(), qPrintable(result->failure));
        QCOMPARE(result->text, told);
        // Exactly one search had been made when the result box appeared, so the box comes before
        // the repeated search.
        QCOMPARE(searchesAtMessage, 1);
        // The memberId sent is the id of the member whose card now fills row 0, so the request
        // targeted that row's member.
        QCOMPARE(m_env->cloud.lastRequest(method).param("memberId"),
            NativeMember(m_env->members().memberByCard(column(&dialog, 0).first())).getId());
        QCOMPARE(searches(), 2);
        QVERIFY(rowButton(&dialog, 0, cardAfter));
        // A failure is logged with the reply as received.
        QCOMPARE(log().contains(QStringLiteral("卡状态不允许")), fails);
    }

    // With the id key removed, both hold and activation still send memberId, as an empty string
    // rather than leaving it out; confirm answers yes, so both calls reach callCloud.
    void aMemberWithoutIdIsSentWithAnEmptyId()
    {
        RecordingSearchScreen screen;
        QJsonObject member = cardMember("1", "a", true, false);
        member.remove("id");
        QVERIFY(MemberSearch::holdCard(screen, member));
        QVERIFY(MemberSearch::activateCard(screen, member));
        QCOMPARE(screen.methods,
            (QStringList { FakeMemberAccounts::HOLD_METHOD, FakeMemberAccounts::ACTIVE_METHOD }));
        for (const QJsonObject &params : screen.params_)
            QCOMPARE(params.value("memberId"), QJsonValue(QString()));
    }

    // The production side of the seam: the member form on the row's member, or nothing when its
    // lists could not be loaded.
    void theMemberDialogsOpenTheMemberForm()
    {
        MemberDialogs::setFactory({});
        // Emptying the cached recharge rule means opening the form has to fetch it from the fake
        // cloud, where the first attempt is set to fail.
        PosSession::current().rechargeRuleCache = RechargeRule();
        m_env->cloud.failWithErrors(FakeMembers::RECHARGE_RULE_METHOD, QStringLiteral("服务忙"), 1);
        auto told = DialogDriver::answerMessage();
        // The failed load shows a message and editMember returns false, which is the case where
        // the search does not repeat.
        QVERIFY(!MemberDialogs::create()->editMember(m_env->members().memberById("503"), true));
        QVERIFY2(told->ok(), qPrintable(told->failure));

        auto shown = DialogDriver::onModal<POS_Dlg_VIP_New_Create>(
            [](POS_Dlg_VIP_New_Create *form, DialogDriver::Answer &answer) {
                answer.text = form->member().getId();
                DialogDriver::clickButton(form, QStringLiteral("btn_close"), answer);
            });
        // The second call expects the form to open on member 503, so the scripted failure must no
        // longer apply to it.
        QVERIFY(MemberDialogs::create()->editMember(m_env->members().memberById("503"), true));
        QVERIFY2(shown->ok(), qPrintable(shown->failure));
        QCOMPARE(shown->text, QStringLiteral("503"));
    }

    // With a sales screen open, every row action gives it the keyboard back, but the refused card
    // change; without one nothing fails (every other test).
    void theSalesScreenIsActivatedAgain()
    {
        SalesScreenFixture fixture;
        QVERIFY(fixture.open());
        fixture.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        setMemberSetting(QJsonObject { { "changeCardFee", 10 } });
        POS_Dlg_VIP_Search dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        search(&dialog, QStringLiteral("赵开卡"));
        // Before each click the search dialog is made active again, so the change to the sales
        // window is caused by that action alone.
        for (const char *button : { "btn_detail", "btn_edit", "btn_recharge" }) {
            dialog.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            QTest::mouseClick(rowButton(&dialog, 0, button), Qt::LeftButton);
            QTRY_COMPARE(QApplication::activeWindow(), fixture.window.get());
        }
        // Removing the member setting makes the next card change a refusal.
        setMemberSetting(QJsonValue(QJsonValue::Undefined));
        dialog.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        auto refused = DialogDriver::answerMessage();
        QTest::mouseClick(rowButton(&dialog, 0, "btn_reissue"), Qt::LeftButton);
        QVERIFY2(refused->ok(), qPrintable(refused->failure));
        // The short wait gives any stray activation time to happen before checking that the sales
        // window did not take focus.
        QTest::qWait(50);
        QVERIFY(QApplication::activeWindow() != fixture.window.get());
    }
};

POS_TEST_APP_MAIN(TestMemberSearch)
#include "tst_membersearch.moc"
