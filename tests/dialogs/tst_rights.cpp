// Rights under the shop's authorisation switch and the supervisor approval at the till, against the
// fake cloud's rights, login and clerk methods, with the supervisor prompt answered as a cashier
// would. Runs inside a POS_App.
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/helpers.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "dialogs/rights.h"
#include "dialogwatch.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Lets Authorization travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Authorization)

namespace {

// These are the cloud methods the code under test calls; tests count and inspect the recorded
// requests by these names.
const QString rightsMethod = QStringLiteral("api.pos.authListByLogin.get");
const QString loginMethod = QStringLiteral("api.pos.pos.login");
const QString clerkMethod = QStringLiteral("api.pos.humanresource.clerk.find");
// Held rows give the cashier orderReturn, which lets authorizeOperation(RIGHT_ORDER_RETURN) pass
// without a prompt. levelSet is the right the member-level checks look for.
const QString orderReturn = QStringLiteral("pos.client.order_return");
const QString levelSet = QStringLiteral("pos.member.level.set");
// This shop is set in every pos detail, and the clerk handler answers only for it.
const QString shopId = QStringLiteral("31");
// User id of the cashier zhang, and one of the shop's clerks.
const QString cashierUserId = QStringLiteral("10002");

const QString askCredentials = QStringLiteral("请输入账号和密码！");
const QString noRight = QStringLiteral("你无权限使用此操作，请联系管理员！");
const QString wrongPassword = QStringLiteral("用户名或密码错误"); // the fake cloud's refusal

POS_App *application()
{
    return POS_App::instance();
}

// Requests carry the password as the lower-case hex MD5 of its UTF-8 bytes; toHex already gives
// lower case.
QString md5Lower(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

FakeCloud::Account account(
    const QString &user, const QString &tenant, const QString &userId, const QStringList &rights)
{
    return FakeCloud::Account::make(user, tenant, userId, rights);
}

// Replaces the whole pos detail with pos id, shop and setting. An undefined value leaves
// enableAuthorization out, which gives the absent case. Any other value, such as the string
// "true", is stored as given.
void setAuthorization(const QJsonValue &enabled)
{
    QJsonObject setting;
    if (!enabled.isUndefined())
        setting.insert(QStringLiteral("enableAuthorization"), enabled);
    application()->setPosDetail(
        PosDetail(QJsonObject { { "pos", QJsonObject { { "id", "7001" }, { "shopId", shopId } } },
            { "setting", setting } }));
}

// Types the account and password into the next supervisor prompt and presses the button.
DialogDriver::AnswerPtr answerPrompt(const QString &account, const QString &password,
    const QString &button = QStringLiteral("btn_yes"))
{
    // Keeps the prompt's label text in answer.text so tests can check what it asked. Both line
    // edits are filled before the click, so they hold the typed values when the button acts.
    return DialogDriver::onModal<POS_Dlg_Input2>(
        [=](POS_Dlg_Input2 *dialog, DialogDriver::Answer &answer) {
            answer.text = dialog->findChild<QLabel *>("lbl_name")->text();
            dialog->findChild<QLineEdit *>("ledt_input1")->setText(account);
            dialog->findChild<QLineEdit *>("ledt_input2")->setText(password);
            DialogDriver::clickButton(dialog, button, answer);
        });
}

void installClerkHandler(FakeCloud &cloud)
{
    // The shop's clerks; asked without a user, the cloud lists them all.
    cloud.setHandler(clerkMethod, [](const FakeCloud::Request &request) {
        // Only shopId has clerks. An empty userId returns all four, a listed id returns itself,
        // and any other id, such as 10009, returns an empty result.
        const QStringList clerks { cashierUserId, "20001", "20004", "40001" };
        QJsonArray result;
        if (request.param("shopId") == shopId) {
            for (const QString &userId : clerks) {
                if (request.param("userId").isEmpty() || request.param("userId") == userId)
                    result.append(QJsonObject { { "userId", userId }, { "userName", "导购" } });
            }
        }
        return QJsonObject { { "result", result } };
    });
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // These members are built once for the whole case. initTestCase starts the cloud and adds its
    // accounts; init then clears failures and recorded requests between tests.
    FakeCloud m_cloud;
    // Installed as an application event filter. shown lists, in order, the class names of the
    // dialogs shown since init cleared it.
    DialogWatch m_dialogs;

    // Counts the requests for one method since init last cleared them.
    int calls(const QString &method) const { return m_cloud.requests(method).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cloud.start());
        // The tests type "pw-" plus the user name as each account's password. The three boss
        // accounts share a name across tenants 1001, 1002 and "boss" with different user ids, so a
        // user id shows which tenant was asked. Only 10002, 20001, 20004 and 40001 are clerks, so
        // manager and the boss of 1002 hold the right but are not clerks.
        m_cloud.addAccount(account("zhang", "1001", cashierUserId, {}));
        m_cloud.addAccount(account("boss", "1001", "20001", { orderReturn, levelSet }));
        m_cloud.addAccount(account("manager", "1001", "20002", { orderReturn, levelSet }));
        m_cloud.addAccount(account("weak", "1001", "20003", { "pos.other" }));
        m_cloud.addAccount(account("a@b", "1001", "20004", { orderReturn, levelSet }));
        m_cloud.addAccount(account("boss", "1002", "30001", { levelSet }));
        m_cloud.addAccount(account("boss", "boss", "40001", { levelSet }));
        installClerkHandler(m_cloud);
        qApp->installEventFilter(&m_dialogs);
    }

    void init()
    {
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_dialogs.shown.clear();
        // Each test starts as cashier zhang of tenant 1001, with this session, no rights and the
        // switch on. The supervisor tests check that this passport and session survive.
        POS_Http::setSession(QStringLiteral("880000000000000099"));
        Passport cashier(QJsonObject { { "id", "880000000000000099" }, { "userId", cashierUserId },
            { "userName", "zhang" }, { "tenantNumber", "1001" } });
        application()->setPassport(cashier);
        application()->setRights({});
        setAuthorization(true);
    }

    void cleanup() { DialogDriver::reset(); }

    // Only the JSON boolean true turns the switch on. False, a missing key and the string "true"
    // grant nothing, and the right must match in case.
    void rightGrantedOnlyUnderTheSwitch_data()
    {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("granted");
        const QStringList held { "pos.other", levelSet };
        QTest::newRow("on, held") << QJsonValue(true) << held << true;
        QTest::newRow("on, not held") << QJsonValue(true) << QStringList { "pos.member" } << false;
        QTest::newRow("on, other case")
            << QJsonValue(true) << QStringList { levelSet.toUpper() } << false;
        QTest::newRow("off, held") << QJsonValue(false) << held << false;
        QTest::newRow("absent, held") << QJsonValue(QJsonValue::Undefined) << held << false;
        QTest::newRow("text true, held") << QJsonValue("true") << held << false;
    }
    void rightGrantedOnlyUnderTheSwitch()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(QStringList, rights);
        QFETCH(bool, granted);
        setAuthorization(enabled);
        QCOMPARE(isRightGranted(rights, levelSet), granted);
    }

    // Only "not required" and "granted" let an operation go ahead: a closed prompt no longer
    // passes for an approval.
    void authorizeOperation_data()
    {
        QTest::addColumn<QJsonValue>("enabled");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("button"); // empty: no prompt may show
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: no message may show
        QTest::addColumn<QString>("sentAccount"); // empty: the cloud is not asked
        QTest::addColumn<Authorization>("expected");
        QTest::addColumn<bool>("proceed");

        const auto add = [](const QString &name, const QJsonValue &enabled, bool held,
                             const QString &button, const QString &account, const QString &password,
                             const QString &message, const QString &sentAccount,
                             Authorization expected, bool proceed) {
            QTest::newRow(qPrintable(name)) << enabled << held << button << account << password
                                            << message << sentAccount << expected << proceed;
        };
        const QJsonValue on(true);
        const QString yes = QStringLiteral("btn_yes");
        const QString none;
        // Every switch value other than true, with the right held or not, gives NotRequired and
        // proceeds. There is no prompt, no message and no cloud call.
        for (const QJsonValue &off :
            { QJsonValue(false), QJsonValue(QJsonValue::Undefined), QJsonValue("true") }) {
            for (bool held : { false, true }) {
                add(QStringLiteral("switch %1, %2")
                        .arg(off.isUndefined() ? "absent" : jsonToString({ { "v", off } }),
                            held ? "held" : "not held"),
                    off, held, none, none, none, none, none, Authorization::NotRequired, true);
            }
        }
        add("on, held", on, true, none, none, none, none, none, Authorization::Granted, true);
        // Cancel and close both give Cancelled, with no message and no cloud call.
        add("on, prompt cancelled", on, false, "btn_no", "boss", "pw-boss", none, none,
            Authorization::Cancelled, false);
        add("on, prompt closed", on, false, "btn_close", "boss", "pw-boss", none, none,
            Authorization::Cancelled, false);
        // An account or password made only of spaces counts as missing: the credentials message
        // shows and the cloud is not asked.
        add("on, account of spaces", on, false, yes, "   ", "pw-boss", askCredentials, none,
            Authorization::Refused, false);
        add("on, empty password", on, false, yes, "boss", "  ", askCredentials, none,
            Authorization::Refused, false);
        // Once the cloud is asked, a wrong password shows the cloud's own refusal, and a
        // supervisor without the right gets noRight.
        add("on, wrong password", on, false, yes, "boss", "nope", wrongPassword, "boss",
            Authorization::Refused, false);
        add("on, supervisor lacks the right", on, false, yes, "weak", "pw-weak", noRight, "weak",
            Authorization::Refused, false);
        add("on, supervisor approves", on, false, yes, "boss", "pw-boss", none, "boss",
            Authorization::Granted, true);
        // The tenant typed after the last "@" is dropped: "boss@9999" is sent as boss and
        // "a@b@1002" as a@b, both in the cashier's tenant.
        add("on, typed tenant is ignored", on, false, yes, "boss@9999", "pw-boss", none, "boss",
            Authorization::Granted, true);
        add("on, last @ splits", on, false, yes, "a@b@1002", "pw-a@b", none, "a@b",
            Authorization::Granted, true);
    }
    void authorizeOperation()
    {
        QFETCH(QJsonValue, enabled);
        QFETCH(bool, held);
        QFETCH(QString, button);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, sentAccount);
        QFETCH(Authorization, expected);
        QFETCH(bool, proceed);
        setAuthorization(enabled);
        application()->setRights(
            held ? QStringList { levelSet, orderReturn } : QStringList { levelSet });

        DialogDriver::AnswerPtr prompt;
        QStringList dialogs;
        // Answers are registered only for the dialogs a row expects, in the order they show. The
        // exact comparison of shown dialogs then fails the row on any extra or missing dialog.
        if (!button.isEmpty()) {
            prompt = answerPrompt(account, password, button);
            dialogs << "POS_Dlg_Input2";
        }
        DialogDriver::AnswerPtr box;
        if (!message.isEmpty()) {
            box = DialogDriver::answerMessage();
            dialogs << "POS_Dlg_Message";
        }

        const Authorization outcome = ::authorizeOperation(RIGHT_ORDER_RETURN);

        QCOMPARE(m_dialogs.shown, dialogs);
        if (prompt) {
            QVERIFY2(prompt->ok(), qPrintable(prompt->failure));
            QCOMPARE(prompt->text, QStringLiteral("请输入帐号和密码"));
        }
        if (box) {
            QVERIFY2(box->ok(), qPrintable(box->failure));
            QCOMPARE(box->title, QStringLiteral("提示"));
            QCOMPARE(box->text, message);
            // The refusal is a plain notice and must not offer btn_no.
            QVERIFY(!box->visibleButtons.contains("btn_no"));
        }
        QCOMPARE(outcome, expected);
        QCOMPARE(mayProceed(outcome), proceed);

        // Asked in the cashier's tenant, with the account before its last "@" and the digest.
        QCOMPARE(m_cloud.requests().size(), sentAccount.isEmpty() ? 0 : 1);
        if (!sentAccount.isEmpty()) {
            const FakeCloud::Request request = m_cloud.lastRequest(rightsMethod);
            QCOMPARE(request.param("userAccount"), sentAccount);
            QCOMPARE(request.param("tenantNumber"), QStringLiteral("1001"));
            QCOMPARE(request.param("password"), md5Lower(password));
        }
    }

    void authorizeOperationWhenTheCheckFails_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("server refuses") << "errors"
                                        << "服务暂停";
        QTest::newRow("network failure") << "http"
                                         << "权限验证失败";
        QTest::newRow("wait closed") << "close"
                                     << "权限验证失败";
    }
    void authorizeOperationWhenTheCheckFails()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        // A server error shows the server's own text, while an HTTP failure or a closed wait
        // dialog shows one generic text. The 3000 delay keeps the reply pending long enough for
        // the wait dialog to show and be closed.
        if (failure == QLatin1String("errors"))
            m_cloud.failWithErrors(rightsMethod, QStringLiteral("服务暂停"));
        else if (failure == QLatin1String("http"))
            m_cloud.failWithHttpStatus(rightsMethod, 502);
        else
            m_cloud.delayReply(rightsMethod, 3000, 1);

        const auto prompt = answerPrompt("boss", "pw-boss");
        DialogDriver::AnswerPtr wait;
        if (failure == QLatin1String("close"))
            wait = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        const auto box = DialogDriver::answerMessage();
        const Authorization outcome = ::authorizeOperation(RIGHT_ORDER_RETURN);
        QVERIFY2(prompt->ok(), qPrintable(prompt->failure));
        if (wait)
            QVERIFY2(wait->ok(), qPrintable(wait->failure));
        QVERIFY2(box->ok(), qPrintable(box->failure));
        QCOMPARE(box->text, message);
        // All three cases end as Refused, not Cancelled, even when the cashier closed the wait.
        QCOMPARE(outcome, Authorization::Refused);
        QVERIFY(!mayProceed(outcome));
    }

    // Unlike authorizeOperation, hasAccountRight sends the tenant typed after the last "@". With
    // no "@", the whole text is both user and tenant, which matches the account boss of tenant
    // "boss".
    void accountRightSplitsTheTenant_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userAccount");
        QTest::addColumn<QString>("tenantNumber");
        QTest::addColumn<bool>("granted");
        QTest::newRow("user@tenant") << "boss@1001"
                                     << "pw-boss"
                                     << "boss"
                                     << "1001" << true;
        QTest::newRow("other tenant") << "boss@1002"
                                      << "pw-boss"
                                      << "boss"
                                      << "1002" << true;
        QTest::newRow("no @: whole text for both") << "boss"
                                                   << "pw-boss"
                                                   << "boss"
                                                   << "boss" << true;
        QTest::newRow("last @ splits") << "a@b@1001"
                                       << "pw-a@b"
                                       << "a@b"
                                       << "1001" << true;
        QTest::newRow("lacks the right") << "weak@1001"
                                         << "pw-weak"
                                         << "weak"
                                         << "1001" << false;
        QTest::newRow("wrong password") << "boss@1001"
                                        << "x"
                                        << "boss"
                                        << "1001" << false;
        QTest::newRow("unknown tenant") << "boss@7"
                                        << "pw-boss"
                                        << "boss"
                                        << "7" << false;
    }
    void accountRightSplitsTheTenant()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, userAccount);
        QFETCH(QString, tenantNumber);
        QFETCH(bool, granted);
        // No prompt or message may show. Exactly one rights request is sent, with the split
        // account and the hashed password.
        QCOMPARE(hasAccountRight(account, password, levelSet), granted);
        QCOMPARE(m_dialogs.shown, QStringList());
        QCOMPARE(calls(rightsMethod), 1);
        const FakeCloud::Request request = m_cloud.lastRequest(rightsMethod);
        QCOMPARE(request.param("userAccount"), userAccount);
        QCOMPARE(request.param("tenantNumber"), tenantNumber);
        QCOMPARE(request.param("password"), md5Lower(password));

        // The switch off, the same reply grants nothing.
        setAuthorization(false);
        // The cloud is still asked, raising the count to 2, but with the switch off nothing is
        // granted whatever it answers.
        QCOMPARE(hasAccountRight(account, password, levelSet), false);
        QCOMPARE(calls(rightsMethod), 2);
    }

    void memberLevelRightOfTheCashier_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("clerkCalls");
        // With the switch off or the right missing, the clerk list is not asked. With both, the
        // cashier's own id decides, and an empty id is refused without asking, since that query
        // lists every clerk.
        QTest::newRow("switch off") << false << true << cashierUserId << false << 0;
        QTest::newRow("right not held") << true << false << cashierUserId << false << 0;
        QTest::newRow("held, clerk of the shop") << true << true << cashierUserId << true << 1;
        QTest::newRow("held, not a clerk") << true << true << "10009" << false << 1;
        QTest::newRow("held, no user id") << true << true << "" << false << 0;
    }
    void memberLevelRightOfTheCashier()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, held);
        QFETCH(QString, userId);
        QFETCH(bool, expected);
        QFETCH(int, clerkCalls);
        setAuthorization(enabled);
        application()->setRights(held ? QStringList { levelSet } : QStringList { orderReturn });
        Passport cashier = application()->getPassport();
        // Only the user id of the current passport changes; the rest stays the cashier's.
        cashier.setUserId(userId);
        application()->setPassport(cashier);
        QCOMPARE(hasMemberLevelRight(), expected);
        QCOMPARE(m_dialogs.shown, QStringList());
        QCOMPARE(calls(clerkMethod), clerkCalls);
        if (clerkCalls) {
            QCOMPARE(m_cloud.lastRequest(clerkMethod).param("userId"), userId);
            QCOMPARE(m_cloud.lastRequest(clerkMethod).param("shopId"), shopId);
        }
    }

    void memberLevelSupervisor_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("methods"); // the cloud calls, in order
        QTest::addColumn<QString>("supervisorId"); // the user asked about as a clerk
        // A full check asks for rights, then logs the supervisor in, then checks the login's user
        // id as a clerk of the shop.
        const QStringList full { rightsMethod, loginMethod, clerkMethod };
        const QStringList rightsOnly { rightsMethod };
        // Cancelled and closed rows return 0 with no call, granted rows 1 and refused rows -1.
        // Switch-off and missing-right rows stop after the rights check; the others make all three
        // calls.
        QTest::newRow("cancelled") << true << "btn_no"
                                   << "boss@1001" << 0 << QStringList() << "";
        QTest::newRow("closed") << true << "btn_close"
                                << "boss@1001" << 0 << QStringList() << "";
        QTest::newRow("switch off") << false << "btn_yes"
                                    << "boss@1001" << -1 << rightsOnly << "";
        QTest::newRow("lacks the right") << true << "btn_yes"
                                         << "weak@1001" << -1 << rightsOnly << "";
        QTest::newRow("not a clerk of this shop") << true << "btn_yes"
                                                  << "manager@1001" << -1 << full << "20002";
        QTest::newRow("clerk with the right") << true << "btn_yes"
                                              << "boss@1001" << 1 << full << "20001";
        QTest::newRow("no @: whole text as both") << true << "btn_yes"
                                                  << "boss" << 1 << full << "40001";
        // boss@1002 logs in as user 30001, who is not a clerk of the shop, so the request is
        // refused although the right is held.
        QTest::newRow("same name in another tenant") << true << "btn_yes"
                                                     << "boss@1002" << -1 << full << "30001";
    }
    void memberLevelSupervisor()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, button);
        QFETCH(QString, account);
        QFETCH(int, expected);
        QFETCH(QStringList, methods);
        QFETCH(QString, supervisorId);
        setAuthorization(enabled);
        const Passport cashier = application()->getPassport();
        // The password comes from the text before the first "@": "boss@1001" and "boss" both give
        // "pw-boss".
        const QString password = QStringLiteral("pw-") + account.section('@', 0, 0);

        const auto prompt = answerPrompt(account, password, button);
        QCOMPARE(authorizeMemberLevelSet(), expected);
        QVERIFY2(prompt->ok(), qPrintable(prompt->failure));
        QCOMPARE(prompt->text, QStringLiteral("请输入帐号和密码"));
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Input2" });

        QStringList asked;
        // Lists every recorded request's method in order, so the calls and their order are checked
        // together.
        for (const FakeCloud::Request &request : m_cloud.requests())
            asked << request.method;
        QCOMPARE(asked, methods);
        if (!supervisorId.isEmpty()) {
            // The login gets the hashed password, and the clerk check uses the user id the login
            // returned, in the till's shop.
            QCOMPARE(m_cloud.lastRequest(loginMethod).param("password"), md5Lower(password));
            QCOMPARE(m_cloud.lastRequest(clerkMethod).param("userId"), supervisorId);
            QCOMPARE(m_cloud.lastRequest(clerkMethod).param("shopId"), shopId);
        }
        // The supervisor's login leaves the till's user and session alone.
        QCOMPARE(application()->getPassport().json, cashier.json);
        QCOMPARE(POS_Http::session(), QStringLiteral("880000000000000099"));
    }

    // When the supervisor's login fails after the rights check, there is no user to look up: the
    // clerk check must not run with an empty user, which the cloud answers with every clerk.
    void memberLevelSupervisorWhoseLoginFails()
    {
        // The rights check passes for manager, then the login fails with status 500. The result is
        // -1, and the clerk method is not called.
        m_cloud.failWithHttpStatus(loginMethod, 500);
        const auto prompt = answerPrompt("manager@1001", "pw-manager");
        QCOMPARE(authorizeMemberLevelSet(), -1);
        QVERIFY2(prompt->ok(), qPrintable(prompt->failure));
        QCOMPARE(m_dialogs.shown, QStringList { "POS_Dlg_Input2" });
        QCOMPARE(calls(rightsMethod), 1);
        QCOMPARE(calls(loginMethod), 1);
        QCOMPARE(calls(clerkMethod), 0);
    }

    void loginForPassportSplitsTheAccount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userAccount");
        QTest::addColumn<QString>("tenantNumber");
        QTest::addColumn<QString>("userId");
        QTest::newRow("user@tenant") << "boss@1001"
                                     << "pw-boss"
                                     << "boss"
                                     << "1001"
                                     << "20001";
        QTest::newRow("last @") << "a@b@1001"
                                << "pw-a@b"
                                << "a@b"
                                << "1001"
                                << "20004";
        QTest::newRow("no @") << "boss"
                              << "pw-boss"
                              << "boss"
                              << "boss"
                              << "40001";
        QTest::newRow("wrong password") << "boss@1001"
                                        << "x"
                                        << "boss"
                                        << "1001"
                                        << "";
    }
    void loginForPassportSplitsTheAccount()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, userAccount);
        QFETCH(QString, tenantNumber);
        QFETCH(QString, userId);
        const Passport cashier = application()->getPassport();
        // loginForPassport splits the account at the last "@", as hasAccountRight does. A wrong
        // password returns a passport with empty json and no user id.
        const Passport passport = loginForPassport(account, password);
        QCOMPARE(passport.getUserId(), userId);
        QCOMPARE(passport.json.isEmpty(), userId.isEmpty());
        const FakeCloud::Request request = m_cloud.lastRequest(loginMethod);
        QCOMPARE(request.param("userAccount"), userAccount);
        QCOMPARE(request.param("tenantNumber"), tenantNumber);
        QCOMPARE(request.param("password"), md5Lower(password));
        // The returned passport is separate: the till's passport and session stay as init set
        // them.
        QCOMPARE(application()->getPassport().json, cashier.json);
        QCOMPARE(POS_Http::session(), QStringLiteral("880000000000000099"));
    }

    void shopClerkCheck()
    {
        QVERIFY(isShopClerk(cashierUserId));
        QVERIFY(!isShopClerk(QStringLiteral("10009")));
        // One clerk request for each id asked.
        QCOMPARE(calls(clerkMethod), 2);

        QVERIFY(!isShopClerk(QString())); // never asked: the answer would cover every clerk
        QCOMPARE(calls(clerkMethod), 2);

        // A reply without a result, a server error and a closed wait dialog each count as not a
        // clerk.
        m_cloud.setHandler(clerkMethod, [](const FakeCloud::Request &) { return QJsonObject(); });
        QVERIFY(!isShopClerk(cashierUserId)); // no "result"
        m_cloud.failWithErrors(clerkMethod, QStringLiteral("维护中"), 1);
        QVERIFY(!isShopClerk(cashierUserId));
        m_cloud.delayReply(clerkMethod, 3000, 1);
        const auto wait = DialogDriver::clickInModal<POS_Dlg_Http>({ "btn_close" });
        QVERIFY(!isShopClerk(cashierUserId));
        QVERIFY2(wait->ok(), qPrintable(wait->failure));
        // Puts back the standard handler, since the cloud lives across all tests of the case.
        installClerkHandler(m_cloud);
    }
};

POS_TEST_APP_MAIN(TestRights)

#include "tst_rights.moc"
