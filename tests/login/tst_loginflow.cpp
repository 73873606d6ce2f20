// The login's rules without a window: LoginFlow on a screen of the test's own, against a fake
// cloud and the till's database, under a plain core application with a session of its own. The
// screen records what the flow shows and asks, and answers the synchronisation and the shift.
#include "api/POS_Http.h"
#include "core/credentials.h"
#include "core/deploy.h"
#include "login/LoginFlow.h"
#include "login/LoginScreen.h"
#include "records/ApiObject.h"
#include "session/PosSession.h"
#include "storage/PosSettingTable.h"
#include "storage/PosUserTable.h"
#include "storage/codecvfs.h"
#include "storage/posdbsetup.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/fakeshop.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QtTest>
#include <memory>

namespace {

// The error text the flow shows when an offline login finds no cached terminal record;
// offlineLoginWithoutCachedTerminal expects it after the title "错误: ".
const QString MISSING_POS_DATA = QStringLiteral("缺少必要的POS数据,请在线同步相关数据后使用!");
// The wait text the flow passes with the detail and coupon calls; onlineLoginFillsTheSession
// expects it for both.
const QString QUERYING_POS = QStringLiteral("POS信息查询中……");

// Posts each call to the fake cloud as the waiting dialog would, without a dialog.
class RecordingLoginScreen : public LoginScreen
{
public:
    // Title and text are joined with ": ", so the expected messages in the tests read like "错误:
    // 用户名为空".
    void showMessage(const QString &title, const QString &text) override
    {
        messages << title + QStringLiteral(": ") + text;
    }
    // Records the method and wait text in call order, then posts the request through POS_Http.
    // Because init made the fake cloud the router, it answers. The reply is converted exactly as
    // cloudReply does it, so that test covers this path too.
    LoginCloudReply callCloud(const ApiRequest &request, const QString &waitText) override
    {
        methods << request.method;
        waitTexts << waitText;
        POS_Http call(request.method, request.params);
        const int code = call.post(true);
        return LoginCloudReply::from(CloudResult::of(call, code));
    }
    // The return value decides the login: the "refused" row of synchronisation makes it return
    // false, and the login then ends before the coupon call.
    bool synchroniseGoods() override
    {
        ++synchronisations;
        return synchronisationAccepted;
    }
    // An empty answer leaves *shiftType untouched and returns false; the "choice closed" row
    // expects the login to fail with the shift still "NONE".
    bool chooseShift(QString *shiftType) override
    {
        ++shiftQuestions;
        if (shiftAnswer.isEmpty())
            return false;
        *shiftType = shiftAnswer;
        return true;
    }
    // Only counts; each test checks it is 1 after a successful login and 0 otherwise.
    void openSalesScreen() override { ++salesScreens; }

    QStringList messages;
    QStringList methods;
    QStringList waitTexts;
    int synchronisations = 0;
    // True by default, so tests that do not care about the synchronisation let it pass.
    bool synchronisationAccepted = true;
    int shiftQuestions = 0;
    QString shiftAnswer; // empty: the cashier closes the choice
    int salesScreens = 0;
};

} // namespace

// Every test gets a fresh directory, clock, database, fake cloud, shop, session, screen and flow
// from init. Tests only add the cached state they need, through the helpers below, before calling
// the flow.
class TestLoginFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // Fixes the current time, which offlineLoginTakesTheKeptAccount reads back as the account's
    // LAST_UPDATE_TIME.
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeShop> m_shop;
    std::unique_ptr<PosSession> m_session;
    std::unique_ptr<RecordingLoginScreen> m_screen;
    std::unique_ptr<LoginFlow> m_flow;

    // Stores the record's JSON under the "posDetail" setting for FakeShop::USER_ID. The flow reads
    // this as the cached terminal, without which an offline login fails.
    void cacheTerminal(const PosDetail &record)
    {
        PosSettingTable settings;
        QVERIFY(settings.setValue("posDetail", record.toJsonText(), FakeShop::USER_ID));
    }
    // The till already holds the goods of the shop's data version: no synchronisation.
    void synchronisedBefore()
    {
        // Saves the sync progress with the terminal's own data version, so the flow sees no newer
        // version and does not ask for a synchronisation.
        cacheTerminal(m_shop->terminal());
        QVERIFY(saveItemSyncProgress(3, 1, 200, m_shop->terminal().getPos().getDataVersion()));
    }
    void keepAccount(const QString &account, const QString &password)
    {
        // Keeps a local user with id "10001", that name, the digest of the password and one right.
        // The offline tests read these fields back from the session, and a wrong password fails
        // against this digest.
        QVERIFY(saveLoginUser("10001", account, "离线收银员", passwordDigest(password),
            "[\"pos.client.order_return\"]"));
    }

private slots:
    // Registered once for the whole run, before any init prepares a database.
    void initTestCase() { QVERIFY(registerCodecVfs()); }

    void init()
    {
        // The directory comes first and goes last in cleanup, so everything the test stores lives
        // and dies inside it.
        m_dir.reset(new TempAppDir);
        m_clock.reset(new TestClock(QDateTime(QDate(2024, 3, 1), QTime(9, 0))));
        QVERIFY(preparePosDatabase());
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_shop.reset(new FakeShop(*m_cloud));
        // Clears the global session id, so one left by an earlier test cannot match or hide the id
        // a login sets.
        POS_Http::setSession(QString());
        m_session.reset(new PosSession);
        m_screen.reset(new RecordingLoginScreen);
        // The flow holds the screen and the session by reference, so cleanup must reset it before
        // either of them.
        m_flow.reset(new LoginFlow(*m_screen, *m_session));
    }
    void cleanup()
    {
        // Teardown runs in reverse order of init: the flow before what it refers to, and the shop
        // before the cloud it was built on.
        m_flow.reset();
        m_screen.reset();
        m_session.reset();
        POS_Http::setSession(QString());
        m_shop.reset();
        m_cloud.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void onlineLoginFillsTheSession()
    {
        synchronisedBefore();
        m_shop->setCouponDefinitions(
            QJsonArray { QJsonObject { { "id", "9001" }, { "name", "九折券" },
                { "profitType", "DISCOUNT_PERCENT" }, { "profitQuantity", 90 } } });

        // Online chosen and network up. With the version already synchronised and shifts not
        // divided, the flow goes straight from the calls to the sales screen.
        QVERIFY(m_flow->logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD, true, true));

        QCOMPARE(m_screen->messages, QStringList());
        // The login comes first, since its token is sent with the detail call (checked below);
        // coupons come last.
        QCOMPARE(m_screen->methods,
            (QStringList {
                "api.pos.pos.login", FakeShop::DETAIL_METHOD, FakeShop::COUPON_METHOD }));
        QCOMPARE(m_screen->waitTexts, (QStringList { "登录中", QUERYING_POS, QUERYING_POS }));
        QCOMPARE(m_screen->salesScreens, 1);
        QCOMPARE(m_screen->synchronisations, 0);
        QCOMPARE(m_screen->shiftQuestions, 0);

        const FakeCloud::Request login = m_cloud->lastRequest("api.pos.pos.login");
        // The account is sent split at '@': "demo" as userAccount and "1001" as tenantNumber.
        QCOMPARE(login.param("userAccount"), QStringLiteral("demo"));
        QCOMPARE(login.param("tenantNumber"), QStringLiteral("1001"));
        // Only the digest of the password goes to the cloud, and the passport keeps the same
        // digest.
        QCOMPARE(login.param("password"), passwordDigest(FakeShop::PASSWORD));
        QCOMPARE(m_cloud->lastRequest(FakeShop::DETAIL_METHOD).param("token"), m_shop->token());

        const Passport passport = m_session->getPassport();
        QCOMPARE(passport.getUserId(), FakeShop::USER_ID);
        QCOMPARE(passport.getPassword(), passwordDigest(FakeShop::PASSWORD));
        QCOMPARE(passport.getAccount(), QStringLiteral("demo"));
        // The passport id is the session the cloud opened, and it also becomes POS_Http's global
        // session.
        QVERIFY(m_cloud->isSessionOpen(passport.getId()));
        QCOMPARE(POS_Http::session(), passport.getId());
        QCOMPARE(m_session->getRights(), FakeShop::RIGHTS);
        QCOMPARE(m_session->getShiftType(), QStringLiteral("NONE"));
        QCOMPARE(m_session->getPosDetail().getPos().getId(), QStringLiteral("1201"));
        QCOMPARE(m_session->getCouponDefinition("9001").getName(), QStringLiteral("九折券"));
        // A successful online login keeps the account in the local list.
        QCOMPARE(localAccountsNewestFirst(), QStringList { FakeShop::ACCOUNT });
    }

    // Which way the button goes: the form's checks first, then online when chosen, offline
    // otherwise (with a notice when the network check failed).
    void buttonChoosesTheWay_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("networkUp");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("opened");

        const QString account = FakeShop::ACCOUNT;
        const QString password = FakeShop::PASSWORD;
        const QStringList online { "api.pos.pos.login", FakeShop::DETAIL_METHOD,
            FakeShop::COUPON_METHOD };
        // A blank account counts as empty. The form's checks come before any call, so no method is
        // recorded and the session stays without a user.
        QTest::newRow("no account") << " " << password << true << true
                                    << QStringList { "错误: 用户名为空" } << QStringList() << false;
        // Offline with the network down still fails on the empty password first, so the offline
        // notice never appears.
        QTest::newRow("no password") << account << "  " << false << false
                                     << QStringList { "错误: 密码为空" } << QStringList() << false;
        QTest::newRow("online") << account << password << true << true << QStringList() << online
                                << true;
        QTest::newRow("offline by choice")
            << account << password << false << true << QStringList() << QStringList() << true;
        // The notice is shown, but the login still opens the sales screen.
        QTest::newRow("offline without network")
            << account << password << false << false
            << QStringList { "提示: 网络检测异常,将进行离线登录！" } << QStringList() << true;
        // Offline, the password is compared with the kept digest without any cloud call.
        QTest::newRow("offline, wrong password")
            << account << "654321" << false << true << QStringList { "登录错误: 密码错误!" }
            << QStringList() << false;
        // Online, the cloud refuses at the first call, so neither the detail nor the coupons are
        // asked for.
        QTest::newRow("online, wrong password")
            << account << "654321" << true << true << QStringList { "登录错误: 用户名或密码错误" }
            << QStringList { "api.pos.pos.login" } << false;
    }
    void buttonChoosesTheWay()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, online);
        QFETCH(bool, networkUp);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, methods);
        QFETCH(bool, opened);

        // Each row starts from the same cached terminal and kept account, so only the inputs
        // differ.
        synchronisedBefore();
        keepAccount(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        QCOMPARE(m_flow->logIn(account, password, online, networkUp), opened);
        QCOMPARE(m_screen->messages, messages);
        QCOMPARE(m_screen->methods, methods);
        QCOMPARE(m_screen->salesScreens, opened ? 1 : 0);
        // A failed login leaves the passport without a user id.
        QCOMPARE(m_session->getPassport().getUserId().isEmpty(), !opened);
    }

    void offlineLoginTakesTheKeptAccount()
    {
        cacheTerminal(m_shop->terminal());
        keepAccount("o'brien@1001", FakeShop::PASSWORD);
        // A stale session id is set, so the test can show that the offline login clears it.
        POS_Http::setSession(QStringLiteral("from-an-earlier-attempt"));

        QVERIFY(m_flow->loginOffline("o'brien@1001", FakeShop::PASSWORD));

        QCOMPARE(m_screen->methods, QStringList());
        QCOMPARE(m_screen->salesScreens, 1);
        const Passport passport = m_session->getPassport();
        QCOMPARE(passport.getUserId(), QStringLiteral("10001"));
        QCOMPARE(passport.getUserName(), QStringLiteral("离线收银员"));
        // "o'brien@1001" is split at '@' into account and tenant number, and the quote survives
        // the database round trip.
        QCOMPARE(passport.getAccount(), QStringLiteral("o'brien"));
        QCOMPARE(passport.getTenantNumber(), QStringLiteral("1001"));
        // An offline login has no cloud session: the passport id and the global session are both
        // empty.
        QVERIFY(passport.getId().isEmpty());
        QVERIFY(POS_Http::session().isEmpty());
        QCOMPARE(m_session->getRights(), QStringList { "pos.client.order_return" });
        QCOMPARE(m_session->getPosDetail().getPos().getId(), QStringLiteral("1201"));
        // The kept account's last update time is stamped with the test clock's time.
        QCOMPARE(findLocalAccount("o'brien@1001").value("LAST_UPDATE_TIME").toString(),
            QStringLiteral("2024-03-01 09:00:00"));
    }

    void offlineLoginWithoutCachedTerminal()
    {
        keepAccount(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        // No cacheTerminal here, so the flow has no terminal record to log in with.
        QVERIFY(!m_flow->loginOffline(FakeShop::ACCOUNT, FakeShop::PASSWORD));
        QCOMPARE(m_screen->messages, QStringList { "错误: " + MISSING_POS_DATA });
        QCOMPARE(m_screen->salesScreens, 0);
    }

    // A new data version asks the screen for the synchronisation; a refused one ends the login.
    void synchronisation_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("completed") << true;
        QTest::newRow("refused") << false;
    }
    void synchronisation()
    {
        QFETCH(bool, accepted);
        // Cached version "6" against the cloud's "7": the difference makes the flow ask for the
        // synchronisation.
        cacheTerminal(FakeCatalogue::terminalRecord("6"));
        m_shop->setTerminal(FakeCatalogue::terminalRecord("7"));
        m_screen->synchronisationAccepted = accepted;

        QCOMPARE(m_flow->loginOnline(FakeShop::ACCOUNT, FakeShop::PASSWORD), accepted);
        QCOMPARE(m_screen->synchronisations, 1);
        QCOMPARE(m_screen->salesScreens, accepted ? 1 : 0);
        // The coupons are asked for only after an accepted synchronisation.
        QCOMPARE(m_cloud->requests(FakeShop::COUPON_METHOD).size(), accepted ? 1 : 0);
        // The fresh record is held either way; caching it is the synchronisation's business.
        QCOMPARE(m_session->getPosDetail().getPos().getDataVersion(), QStringLiteral("7"));
        PosSettingTable settings;
        // The cached record still carries "6", because the flow itself does not overwrite the
        // cache.
        QCOMPARE(settings.getPosDetail().getPos().getDataVersion(), QStringLiteral("6"));
    }

    void shift_data()
    {
        QTest::addColumn<bool>("divide");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("answer"); // empty: the choice is closed
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("shift");

        // A shift question is asked only when shifts are divided and one is enabled; otherwise the
        // session keeps "NONE".
        QTest::newRow("not divided") << false << true << "NIGHT" << 0 << true << "NONE";
        QTest::newRow("divided, none enabled") << true << false << "NIGHT" << 0 << true << "NONE";
        QTest::newRow("night chosen") << true << true << "NIGHT" << 1 << true << "NIGHT";
        QTest::newRow("choice closed") << true << true << "" << 1 << false << "NONE";
    }
    void shift()
    {
        QFETCH(bool, divide);
        QFETCH(bool, night);
        QFETCH(QString, answer);
        QFETCH(int, questions);
        QFETCH(bool, opened);
        QFETCH(QString, shift);

        // The terminal is changed before synchronisedBefore caches it, so the cached copy matches
        // the cloud's and no synchronisation is asked.
        m_shop->setTerminal(FakeShop::withShifts(m_shop->terminal(), divide, false, false, night));
        synchronisedBefore();
        m_screen->shiftAnswer = answer;
        QCOMPARE(m_flow->loginOnline(FakeShop::ACCOUNT, FakeShop::PASSWORD), opened);
        QCOMPARE(m_screen->shiftQuestions, questions);
        QCOMPARE(m_session->getShiftType(), shift);
        QCOMPARE(m_screen->salesScreens, opened ? 1 : 0);
        // The coupon definitions are asked for only after the shift was settled.
        QCOMPARE(m_cloud->requests(FakeShop::COUPON_METHOD).size(), opened ? 1 : 0);
    }

    // The outcome of a finished call as the login reads it.
    void cloudReply_data()
    {
        QTest::addColumn<QString>("fault"); // "", "errors", "text", "http"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("error");

        // "errors" passes the cloud's message through; a JSON array body is unreadable; an HTTP
        // status failure gives the same connection text without being unreadable.
        QTest::newRow("answered") << "" << true << false << "";
        QTest::newRow("refused with a message") << "errors" << false << false << "服务繁忙";
        QTest::newRow("a JSON array")
            << "text" << false << true << "无法连接服务器,请检查网络后重试!";
        QTest::newRow("HTTP error")
            << "http" << false << false << "无法连接服务器,请检查网络后重试!";
    }
    void cloudReply()
    {
        QFETCH(QString, fault);
        QFETCH(bool, ok);
        QFETCH(bool, unreadable);
        QFETCH(QString, error);

        m_shop->setCouponDefinitions(QJsonArray { QJsonObject { { "id", "1" } } });
        if (fault == "errors")
            m_cloud->failWithErrors(FakeShop::COUPON_METHOD, "服务繁忙");
        if (fault == "text")
            m_cloud->failWithText(FakeShop::COUPON_METHOD, "[1,2]");
        if (fault == "http")
            m_cloud->failWithHttpStatus(FakeShop::COUPON_METHOD, 503);
        // Calls the coupon method directly, outside any flow, and converts the outcome the same
        // way RecordingLoginScreen::callCloud does.
        POS_Http call(FakeShop::COUPON_METHOD, QJsonObject { { "pageSize", "0" } });
        const int code = call.post(true);
        const LoginCloudReply reply = LoginCloudReply::from(CloudResult::of(call, code));
        QCOMPARE(reply.ok, ok);
        QCOMPARE(reply.unreadable, unreadable);
        QCOMPARE(reply.error, error);
        // On success the result holds the one definition set above, and it is empty after any
        // fault.
        QCOMPARE(reply.result.size(), ok ? 1 : 0);
    }
};

POS_TEST_GUILESS_MAIN(TestLoginFlow)

#include "tst_loginflow.moc"
