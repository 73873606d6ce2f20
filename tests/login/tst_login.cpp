// The login window against a fake cloud: the reachability checks, the form's own checks, online
// login (user record, session, rights, kept account, terminal record, the goods synchronisation
// when the data version asks for it, the shift, the coupon definitions, the sales screen) with
// each of its failures, and offline login from the kept accounts and the cached terminal record.
#include "api/APITest.h"
#include "api/ApiEnvironment.h"
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "app/startup.h"
#include "config/GoodsSync.h"
#include "config/POS_Dlg_Sync.h"
#include "core/credentials.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/version.h"
#include "dialogs/POS_Dlg_Keyboard.h"
#include "login/CustomCombobox.h"
#include "login/POS_Dlg_Login.h"
#include "login/POS_Dlg_Shift.h"
#include "login/SpareLoginFunctions.h"
#include "platform/platform.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "settings/POS_Dlg_Setting.h"
#include "storage/PosSettingTable.h"
#include "storage/PosUserTable.h"
#include "storage/codecvfs.h"
#include "storage/dbprobe.h"
#include "storage/posdbsetup.h"
#include "support/dialogdriver.h"
#include "support/fakecatalogue.h"
#include "support/fakecloud.h"
#include "support/fakedevicecatalog.h"
#include "support/fakeshop.h"
#include "support/logindriver.h"
#include "support/salesscreenfixture.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCodec>
#include <QtTest>
#include <memory>

namespace {

// The message that both online and offline logins show when the terminal record lacks data the
// till needs.
const QString MISSING_POS_DATA = QStringLiteral("缺少必要的POS数据,请在线同步相关数据后使用!");
// The notice shown when a login goes offline because the reachability check failed, but not when
// the user switched offline by hand.
const QString OFFLINE_NOTICE = QStringLiteral("网络检测异常,将进行离线登录！");
// The request path that only a loaded test page starts, so counting its requests tells whether the
// test page loaded.
const QString LOCATION_PATH = QStringLiteral("/service/getIpInfo.php");

// Records the modal dialogs that show (the cloud calls' waiting dialog aside) and closes any that
// no scheduled answer waits for, so that an unexpected dialog fails a test instead of hanging it.
class ModalWatch : public QObject
{
public:
    // Class names of the modal dialogs that have shown, in the order they showed. init clears the
    // list before each test.
    QStringList shown;

    // The filter returns false, so each event still reaches its dialog, and it records the class
    // name on Show. When DialogDriver has no answer waiting, done(-1) is deferred with a zero
    // timer so that it runs once the dialog's own loop is turning rather than inside the Show
    // event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->isWindow() && dialog->isModal()
            && !qobject_cast<POS_Dlg_Http *>(dialog)) {
            // POS_Dlg_Http dialogs are left out of the list, since every cloud call shows one.
            shown << QString::fromLatin1(dialog->metaObject()->className());
            if (DialogDriver::pendingCount() == 0)
                QTimer::singleShot(0, dialog, [dialog] { dialog->done(-1); });
        }
        return false;
    }
};

// The one application object shared by every test, whose session state init resets.
POS_App *app()
{
    return POS_App::instance();
}

// Schedules a click on the named button in the next POS_Dlg_Shift that shows.
DialogDriver::AnswerPtr answerShift(const QString &button)
{
    return DialogDriver::clickInModal<POS_Dlg_Shift>({ button });
}

} // namespace

// Each test gets a fresh directory, database, clock and fake cloud with a shop and three goods. It
// drives the real login window and sees dialogs through DialogDriver answers and the ModalWatch
// filter.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<FakeCloud> m_cloud;
    std::unique_ptr<FakeShop> m_shop;
    std::unique_ptr<FakeCatalogue> m_catalogue;
    std::unique_ptr<DbProbe> m_probe;
    std::unique_ptr<POS_Dlg_Login> m_login;
    // Installed on the application in initTestCase, so it sees the dialogs of every test.
    ModalWatch m_watch;

    // Finds a widget by object name among the login window's descendants. A missing name is warned
    // about and returns null, so the caller's use of it then fails.
    template<class T = QWidget> T *get(const char *name) const
    {
        T *widget = m_login->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    // Opens the login window and waits until the router's answer has set the network state.
    void openLogin()
    {
        // No parent, so the window shows as a top-level window of its own.
        m_login.reset(new POS_Dlg_Login(nullptr));
        m_login->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_login.get()));
        // Each POS_Http child is a pending request. Waiting until none is left lets the router's
        // answer and the test page's answer both arrive before the test goes on.
        QTRY_VERIFY(m_login->findChildren<POS_Http *>().isEmpty());
        // The label has left its "detecting" text, so the network state has been set.
        QVERIFY(get<QLabel>("lblOnline")->text() != QStringLiteral("网络连接侦测中……"));
    }
    // The account goes through accountBox, which holds the typed text and the kept accounts.
    void typeCredentials(const QString &account, const QString &password)
    {
        m_login->accountBox()->setText(account);
        get<QLineEdit>("ledt_pwd")->setText(password);
    }
    void clickLogin() { QTest::mouseClick(get<QPushButton>("btn_log"), Qt::LeftButton); }
    void logIn(const QString &account, const QString &password)
    {
        typeCredentials(account, password);
        clickLogin();
    }

    // The terminal record cached under 'posDetail' and the saved goods progress, as an earlier
    // login and synchronisation left them.
    void cacheTerminal(const PosDetail &record)
    {
        PosSettingTable settings;
        // Stored with FakeShop::USER_ID as the writer, as a login by that user would.
        QVERIFY(settings.setValue("posDetail", record.toJsonText(), FakeShop::USER_ID));
    }
    void saveProgress(const QString &dataVersion, int pageNumber, int pageSize, int totalCount)
    {
        // saveItemSyncProgress takes total, page number, page size and version, in an order
        // different from this helper's.
        QVERIFY(saveItemSyncProgress(
            quint64(totalCount), quint64(pageNumber), quint64(pageSize), dataVersion));
    }
    // The till already holds the goods of the shop's data version: no synchronisation.
    void synchronisedBefore()
    {
        // One page of 200 covers the shop's 3 goods, and the version matches the record's, so the
        // login finds nothing to synchronise.
        cacheTerminal(m_shop->terminal());
        saveProgress(m_shop->terminal().getPos().getDataVersion(), 1, 200, 3);
    }
    PosDetail cachedTerminal()
    {
        PosSettingTable settings;
        // Read back from the settings table, not from the application, so this shows what the
        // login cached.
        return settings.getPosDetail();
    }
    QJsonObject userRow(const QString &account) { return findLocalAccount(account); }

    POS_Dlg_Main2 *salesScreen() const { return registeredSalesScreen(); }
    // A successful login leaves the window hidden with result -1 and a visible sales screen
    // registered.
    void verifyLoggedIn()
    {
        QVERIFY(salesScreen());
        QVERIFY(salesScreen()->isVisible());
        QVERIFY(!m_login->isVisible());
        QCOMPARE(m_login->result(), -1);
    }
    void verifyStillAtLogin()
    {
        QVERIFY(!salesScreen());
        QVERIFY(m_login->isVisible());
    }
    // Runs the refused login and checks the message it showed.
    void verifyRefused(
        const QString &account, const QString &password, const QString &title, const QString &text)
    {
        // The answer is scheduled before the click, because the message box is modal and the click
        // returns only after it closes.
        auto answer = DialogDriver::answerMessage();
        logIn(account, password);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, title);
        QCOMPARE(answer->text, text);
        verifyStillAtLogin();
    }

    // Makes the router unreachable for the reachability check only, so that the switch starts
    // off and the login goes offline after its notice.
    void routerUnreachable() { Deploy::setValue("api/routerUrl", FakeCloud::refusedRouterUrl()); }

private slots:
    // Set up once per run: logging, the application font and the dialog watch on the application.
    void initTestCase()
    {
        QVERIFY(registerCodecVfs());
        TestSetup::logToDailyFile();
        installApplicationFont(*app());
        qApp->installEventFilter(&m_watch);
    }

    // The fake cloud answers as the router, and the shop and catalogue register their methods on
    // it. The network tests are answered at once instead of waiting.
    void init()
    {
        m_dir.reset(new TempAppDir);
        m_clock.reset(new TestClock(QDateTime(QDate(2024, 3, 1), QTime(9, 0))));
        QVERIFY(preparePosDatabase());
        m_probe.reset(new DbProbe(m_dir->appPath("pos.db")));
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        m_cloud->useAsRouter();
        m_shop.reset(new FakeShop(*m_cloud));
        m_catalogue.reset(new FakeCatalogue(*m_cloud, 3));
        LoginDriver::answerNetworkTestsAtOnce();
        // What the test page starts stays on the fake cloud and this machine.
        PosSession::current().updateCheckEnabled = false;
        Deploy::setValue("location/baseUrl", m_cloud->baseUrl());
        Deploy::setValue("ntp/servers", "127.0.0.1");
        Deploy::setValue("ntp/port", "9");
        // Setting the system clock is replaced by a function that reports success without changing
        // anything.
        Platform::setSystemClockFunction([](const QDateTime &) { return true; });

        // POS_App and PosSession outlive each test, so the state that an earlier login left is
        // reset here.
        PosSession::current().setNetworkUp(false);
        POS_Http::setSession(QString());
        app()->setPassport(Passport());
        app()->setPosDetail(PosDetail());
        app()->setRights(QStringList());
        app()->setCouponDefinitions({});
        app()->shiftType = QStringLiteral("NONE");
        m_watch.shown.clear();
    }

    // Answers still pending are dropped first, so they cannot act on the next test's dialogs. The
    // sales screen is deleted before the login window, and the test hooks are cleared before the
    // fake cloud stops.
    void cleanup()
    {
        DialogDriver::reset();
        delete registeredSalesScreen();
        m_login.reset();
        APITest::setTryFunction(nullptr);
        Platform::setSystemClockFunction(nullptr);
        m_probe.reset();
        m_catalogue.reset();
        m_shop.reset();
        m_cloud.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void windowAtStart()
    {
        // The second account is saved a minute later, so it is newer and must be the one the
        // window selects.
        QVERIFY(saveLoginUser("1", "older@1001", "甲", passwordDigest("a"), "[]"));
        m_clock->set(m_clock->now().addSecs(60));
        QVERIFY(saveLoginUser("2", "newest@1001", "乙", passwordDigest("b"), "[]"));
        // APP_VERSION is cleared, so the check below shows that opening the window sets it.
        APP_VERSION.clear();
        openLogin();

        QCOMPARE(APP_VERSION, QStringLiteral("1.0.0"));
        QVERIFY(get<QLabel>("lbl_sign")->text().endsWith(QStringLiteral("  v1.0.0")));
        // The newest kept account is filled in, and the list holds every kept account, newest
        // first, under Qt::UserRole.
        QCOMPARE(m_login->accountBox()->text(), QStringLiteral("newest@1001"));
        QCOMPARE(m_login->accountBox()->listWidget()->count(), 2);
        QCOMPARE(m_login->accountBox()->listWidget()->item(0)->data(Qt::UserRole).toString(),
            QStringLiteral("newest@1001"));
        for (const char *hidden : { "btn_lock", "btn_lock_2", "cbox_user", "btn_set", "lbl_set" })
            QVERIFY2(get(hidden)->isHidden(), hidden);
        QVERIFY(m_login->keyboard() && m_login->keyboard()->isVisible());
        QVERIFY(m_login->windowState() & Qt::WindowFullScreen);
        QVERIFY(!m_login->testAttribute(Qt::WA_InputMethodEnabled));
        // The forms' font exists on this machine under the name the setup installs.
        QCOMPARE(QFontInfo(get<QLabel>("lbl_login")->font()).family(),
            QStringLiteral("WenQuanYi Zen Hei"));
        QCOMPARE(
            QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("WenQuanYi Zen Hei"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("WenQuanYi Zen Hei"));
        // The account field sits over the login panel.
        const QWidget *panel = get("wg_login");
        // The account box is placed at fixed offsets from the login panel's top-left corner and
        // given a fixed size.
        QCOMPARE(
            m_login->accountBox()->geometry(), QRect(panel->x() + 37, panel->y() + 181, 291, 55));

        // Escape and the window system's close request leave it open.
        QTest::keyClick(m_login.get(), Qt::Key_Escape);
        QVERIFY(m_login->isVisible());
        m_login->close();
        QVERIFY(m_login->isVisible());
    }

    void reachability_data()
    {
        // "refused" points the router address at a port that refuses connections; "error status"
        // makes /router answer 503.
        QTest::addColumn<QString>("router"); // "answers", "refused", "error status"
        QTest::addColumn<bool>("testPageLoads");
        QTest::addColumn<bool>("testPageLast"); // the test page's reply comes after the router's
        QTest::addColumn<bool>("online");

        // The router's answer alone decides the network state; a missing test page only changes
        // whether the location query runs.
        QTest::newRow("both answer") << "answers" << true << true << true;
        QTest::newRow("test page missing, its reply last") << "answers" << false << true << true;
        QTest::newRow("test page missing, its reply first") << "answers" << false << false << true;
        QTest::newRow("router refused, test page loads") << "refused" << true << true << false;
        QTest::newRow("router with an error status") << "error status" << false << true << false;
        QTest::newRow("no network at all") << "refused" << false << false << false;
    }
    void reachability()
    {
        QFETCH(QString, router);
        QFETCH(bool, testPageLoads);
        QFETCH(bool, testPageLast);
        QFETCH(bool, online);

        if (router == "refused")
            routerUnreachable();
        if (router == "error status")
            m_cloud->failWithHttpStatus("/router", 503);
        m_shop->serveTestPage(testPageLoads);
        // A 300 ms delay on one path fixes which reply arrives last, to show that the order of the
        // replies does not change the outcome.
        m_cloud->delayReply(
            testPageLast ? FakeShop::TEST_PAGE_PATH : QStringLiteral("/router"), 300);
        openLogin();

        QCOMPARE(PosSession::current().isNetworkUp(), online);
        QCOMPARE(get<QLabel>("lblOnline")->text(),
            online ? QStringLiteral("网络正常") : QStringLiteral("网络断开"));
        QCOMPARE(get<QPushButton>("btn_network")->isChecked(), online);
        // The test page starts the location query and the clock setting.
        QTRY_COMPARE(m_cloud->requests(LOCATION_PATH).size(), testPageLoads ? 1 : 0);
    }

    void formChecks_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::newRow("no account") << ""
                                    << "123456"
                                    << "用户名为空";
        // An account of blanks counts as empty, and a password of blanks likewise counts as empty.
        QTest::newRow("account of blanks") << "   "
                                           << "123456"
                                           << "用户名为空";
        QTest::newRow("password of blanks") << "demo@1001"
                                            << "  "
                                            << "密码为空";
    }
    void formChecks()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, text);
        openLogin();
        verifyRefused(account, password, "错误", text);
        // The form's checks refuse before any call reaches the cloud.
        QVERIFY(m_cloud->requests("api.pos.pos.login").isEmpty());
    }

    void enterInThePasswordLogsIn()
    {
        openLogin();
        auto answer = DialogDriver::answerMessage();
        m_login->accountBox()->setText(QString());
        auto *password = get<QLineEdit>("ledt_pwd");
        password->setText("123456");
        // Return in the password field runs the same checks as the button, and the refusal keeps
        // the typed password.
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("用户名为空"));
        QCOMPARE(password->text(), QStringLiteral("123456"));
    }

    void switchCannotGoOnlineWithoutNetwork()
    {
        routerUnreachable();
        openLogin();
        auto answer = DialogDriver::answerMessage();
        // Going online is refused while the actual network is down, and the switch stays off.
        QTest::mouseClick(get<QPushButton>("btn_network"), Qt::LeftButton);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->text, QStringLiteral("当前实际网络状态为离线状态，无法切换！"));
        QVERIFY(!get<QPushButton>("btn_network")->isChecked());
    }

    // Switched off while online, the login goes offline without the notice.
    void switchOffWhileOnlineLogsInOffline()
    {
        openLogin();
        QVERIFY(PosSession::current().isNetworkUp());
        QTest::mouseClick(get<QPushButton>("btn_network"), Qt::LeftButton);
        QVERIFY(!get<QPushButton>("btn_network")->isChecked());
        // The only message shown is the refusal: an offline login chosen by hand shows no notice,
        // which the count below confirms.
        verifyRefused("nobody@1001", "x", "登录错误", "登录错误!");
        QVERIFY(m_cloud->requests("api.pos.pos.login").isEmpty());
        QCOMPARE(m_watch.shown.count("POS_Dlg_Message"), 1);
    }

    void onlineLogin()
    {
        synchronisedBefore();
        // The fresh record gets a new shop name, so the checks below can tell whether the login
        // held and cached the cloud's record rather than the cached one.
        QJsonObject fresh = m_shop->terminal().toJsonObject();
        QJsonObject shop = fresh.value("shop").toObject();
        shop.insert("name", "人民路店");
        fresh.insert("shop", shop);
        m_shop->setTerminal(PosDetail(fresh));
        m_shop->setCouponDefinitions(
            QJsonArray { QJsonObject { { "id", "9001" }, { "name", "九折券" },
                { "profitType", "DISCOUNT_PERCENT" }, { "profitQuantity", 90 } } });
        QVERIFY(saveLoginUser("1", "older@1001", "甲", passwordDigest("a"), "[]"));
        // The clock moves on a minute, so the account this login keeps is newer than older@1001.
        m_clock->set(m_clock->now().addSecs(60));
        openLogin();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        verifyLoggedIn();
        QVERIFY(m_watch.shown.isEmpty());

        const FakeCloud::Request login = m_cloud->lastRequest("api.pos.pos.login");
        // The typed account is split into user and tenant, and the cloud receives the digest,
        // never the password.
        QCOMPARE(login.param("userAccount"), QStringLiteral("demo"));
        QCOMPARE(login.param("tenantNumber"), QStringLiteral("1001"));
        QCOMPARE(login.param("password"), passwordDigest(FakeShop::PASSWORD));
        const FakeCloud::Request detail = m_cloud->lastRequest(FakeShop::DETAIL_METHOD);
        QCOMPARE(detail.param("deviceId"), m_shop->deviceId());
        QCOMPARE(detail.param("token"), m_shop->token());
        QCOMPARE(detail.param("session"), app()->getPassport().getId());
        // The coupon call asks with pageSize "0".
        QCOMPARE(
            m_cloud->lastRequest(FakeShop::COUPON_METHOD).param("pageSize"), QStringLiteral("0"));

        const Passport passport = app()->getPassport();
        QVERIFY(m_cloud->isSessionOpen(passport.getId()));
        QCOMPARE(POS_Http::session(), passport.getId());
        QCOMPARE(passport.getUserId(), FakeShop::USER_ID);
        QCOMPARE(passport.getUserName(), FakeShop::USER_NAME);
        QCOMPARE(passport.getTenantId(), QStringLiteral("2001"));
        QCOMPARE(passport.getTenantNumber(), QStringLiteral("1001"));
        QCOMPARE(passport.getAccount(), QStringLiteral("demo"));
        QCOMPARE(passport.getPassword(), passwordDigest(FakeShop::PASSWORD));
        QCOMPARE(app()->getRights(), FakeShop::RIGHTS);
        QCOMPARE(app()->getShiftType(), QStringLiteral("NONE"));
        QCOMPARE(app()->getCouponDefinitions().size(), 1);
        QCOMPARE(app()->getCouponDefinition("9001").getName(), QStringLiteral("九折券"));

        // Kept for offline use, newest first, with a verifier rather than the credential.
        QCOMPARE(localAccountsNewestFirst(), (QStringList { FakeShop::ACCOUNT, "older@1001" }));
        const QJsonObject row = userRow(FakeShop::ACCOUNT);
        QCOMPARE(row.value("ID").toString(), FakeShop::USER_ID);
        QCOMPARE(row.value("NAME").toString(), FakeShop::USER_NAME);
        QCOMPARE(stringToJsonArray(row.value("AUTH").toString()).size(), 2);
        QVERIFY(row.value("LOGIN_PASSWORD").toString() != passwordDigest(FakeShop::PASSWORD));
        // LIKE with '%' on both sides looks for the digest anywhere inside any stored password,
        // not just as the whole value.
        QCOMPARE(m_probe->number("SELECT count(*) FROM POS_USER WHERE LOGIN_PASSWORD LIKE '%"
                     + passwordDigest(FakeShop::PASSWORD) + "%'"),
            0);

        // The fresh terminal record is held and cached.
        QCOMPARE(app()->getPosDetail().getShop().getName(), QStringLiteral("人民路店"));
        QCOMPARE(cachedTerminal().getShop().getName(), QStringLiteral("人民路店"));

        QCOMPARE(salesScreen()->findChild<QLabel *>("lbl_shop_name")->text(),
            QStringLiteral("人民路店"));
        QCOMPARE(salesScreen()->findChild<QLabel *>("lbl_user")->text(), FakeShop::USER_NAME);
    }

    void onlineLoginFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // userKept is true only for failures after the login call succeeded. There the passport,
        // the session and the kept row stay, while a failure at the login call itself leaves none
        // of them.
        QTest::addColumn<bool>("userKept"); // user record, session and kept account

        QTest::newRow("wrong password") << "password"
                                        << "登录错误"
                                        << "用户名或密码错误" << false;
        QTest::newRow("cloud unreachable") << "unreachable"
                                           << "登录错误"
                                           << "无法连接服务器,请检查网络后重试!" << false;
        QTest::newRow("terminal not known to the cloud") << "token"
                                                         << "错误"
                                                         << "请尝试重新登录\n设备未注册" << true;
        QTest::newRow("terminal record without pos id")
            << "no pos id"
            << "错误"
            << "请尝试重新登录\n云端未返回本机POS信息" << true;
        QTest::newRow("terminal record without capital account")
            << "incomplete"
            << "错误" << MISSING_POS_DATA << true;
    }
    void onlineLoginFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, userKept);

        synchronisedBefore();
        QString password = FakeShop::PASSWORD;
        if (failure == "password")
            password = "654321";
        // A token the cloud does not know makes the terminal record call fail.
        if (failure == "token")
            Deploy::setValue("terminal/token", "stolen");
        if (failure == "no pos id") {
            QJsonObject record = m_shop->terminal().toJsonObject();
            record.remove("pos");
            m_shop->setTerminal(PosDetail(record));
        }
        if (failure == "incomplete") {
            QJsonObject record = m_shop->terminal().toJsonObject();
            // An empty shopAccountList makes the record incomplete, which gives the missing-data
            // message.
            record.insert("shopAccountList", QJsonArray());
            m_shop->setTerminal(PosDetail(record));
        }
        openLogin();
        if (failure == "unreachable")
            API_ROUTER_URL = FakeCloud::refusedRouterUrl(); // after the reachability check

        verifyRefused(FakeShop::ACCOUNT, password, title, text);
        QCOMPARE(app()->getPassport().getUserId().isEmpty(), !userKept);
        QCOMPARE(POS_Http::session().isEmpty(), !userKept);
        QCOMPARE(localAccountsNewestFirst().contains(FakeShop::ACCOUNT), userKept);

        // The button is live again.
        auto again = DialogDriver::answerMessage();
        clickLogin();
        QVERIFY2(again->ok(), qPrintable(again->failure));
        QCOMPARE(again->text, text);
    }

    // Only a reply with the user's passport is a login: anything else the cloud answers is a
    // failure with the login-failure message, and neither the user, the session nor the kept
    // account (with its offline verifier) changes.
    void loginReplyWithoutAUsablePassport_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("null body") << QByteArray(R"({"body":null})");
        QTest::newRow("passport not an object")
            << QByteArray(R"({"passport":"880000000000000001","authList":[]})");
        QTest::newRow("passport without id")
            << QByteArray(R"({"passport":{"userId":"10001","userName":"甲"},"authList":["x"]})");
        QTest::newRow("passport without userId")
            << QByteArray(R"({"passport":{"id":"880000000000000001"},"authList":["x"]})");
        QTest::newRow("empty ids")
            << QByteArray(R"({"passport":{"id":"","userId":" "},"authList":["x"]})");
        QTest::newRow("ids not texts")
            << QByteArray(R"({"passport":{"id":880000000000000001,"userId":10001}})");
    }
    void loginReplyWithoutAUsablePassport()
    {
        QFETCH(QByteArray, reply);
        synchronisedBefore();
        QVERIFY(saveLoginUser(FakeShop::USER_ID, FakeShop::ACCOUNT, FakeShop::USER_NAME,
            passwordDigest(FakeShop::PASSWORD), "[]"));
        const QJsonObject keptBefore = userRow(FakeShop::ACCOUNT);
        // Every login call gets this body in place of the real reply.
        m_cloud->failWithText("api.pos.pos.login", reply);
        openLogin();

        // The password is never checked by the cloud, because the reply fails before that matters.
        verifyRefused(FakeShop::ACCOUNT, "typed-but-unchecked", "登录错误",
            "登录失败:云端未返回有效的登录信息,请重试!");
        // Exactly one login call is made and no terminal record call, so the login stopped at the
        // reply.
        QCOMPARE(m_cloud->requests("api.pos.pos.login").size(), 1);
        QVERIFY(m_cloud->requests(FakeShop::DETAIL_METHOD).isEmpty());
        QVERIFY(app()->getPassport().toJsonObject().isEmpty());
        QVERIFY(POS_Http::session().isEmpty());
        QVERIFY(app()->getRights().isEmpty());
        const QJsonObject kept = userRow(FakeShop::ACCOUNT);
        // The kept row is unchanged field by field. Comparing its verifier below shows the typed
        // password was not stored either.
        QCOMPARE(kept, keptBefore);
        QCOMPARE(checkOfflinePassword(kept.value("LOGIN_PASSWORD").toString(),
                     kept.value("LOGIN_SALT").toString(), passwordDigest("typed-but-unchecked")),
            OfflineCheck::Mismatch);
    }

    // The sales screen the login opens owns itself: closing it frees it.
    void salesScreenIsFreedWhenClosed()
    {
        synchronisedBefore();
        openLogin();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        verifyLoggedIn();
        QPointer<POS_Dlg_Main2> sales = salesScreen();
        // The spy is taken before close, because the object is freed asynchronously and
        // QTRY_COMPARE waits for that.
        QSignalSpy destroyed(sales.data(), &QObject::destroyed);
        sales->close();
        QTRY_COMPARE(destroyed.count(), 1);
        QVERIFY(sales.isNull());
        QVERIFY(!registeredSalesScreen());
    }

    // A till installed before the token became a setting keeps it in the settings table.
    void tokenOfAnOlderInstallation()
    {
        synchronisedBefore();
        // With the token setting empty, the login must read the token from the POS_SETTING row
        // under KEY 'TOKEN'.
        Deploy::setValue("terminal/token", QString());
        QVERIFY(m_probe->run("INSERT INTO POS_SETTING (ID, KEY, VALUE) VALUES ('3', 'TOKEN', '"
            + m_shop->token() + "')"));
        openLogin();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        verifyLoggedIn();
        QCOMPARE(m_cloud->lastRequest(FakeShop::DETAIL_METHOD).param("token"), m_shop->token());
    }

    void dataVersionDecidesTheSynchronisation_data()
    {
        QTest::addColumn<QString>("cachedVersion"); // empty: nothing cached
        QTest::addColumn<QString>("progressVersion"); // empty: no 'sync_item'
        // The saved progress is always 3 pages of 100, so 300 goods are complete and 301 leave one
        // short.
        QTest::addColumn<int>("totalCount"); // goods counted by the saved progress (3 x 100)
        QTest::addColumn<QString>("freshVersion"); // empty: the record has none
        QTest::addColumn<bool>("syncOpens");

        // A synchronisation is skipped only when the cached and progress versions equal the fresh
        // one and the stored pages cover the total.
        QTest::newRow("same version, all pages stored") << "7"
                                                        << "7" << 300 << "7" << false;
        QTest::newRow("same version, one good short") << "7"
                                                      << "7" << 301 << "7" << true;
        QTest::newRow("no saved progress") << "7"
                                           << "" << 0 << "7" << true;
        QTest::newRow("new data version") << "6"
                                          << "6" << 300 << "7" << true;
        QTest::newRow("progress of another version") << "7"
                                                     << "6" << 300 << "7" << true;
        QTest::newRow("nothing cached") << ""
                                        << "7" << 300 << "7" << true;
        // A record without a data version always synchronises.
        QTest::newRow("record without data version") << ""
                                                     << "" << 0 << "" << true;
    }
    void dataVersionDecidesTheSynchronisation()
    {
        QFETCH(QString, cachedVersion);
        QFETCH(QString, progressVersion);
        QFETCH(int, totalCount);
        QFETCH(QString, freshVersion);
        QFETCH(bool, syncOpens);

        if (!cachedVersion.isEmpty())
            cacheTerminal(FakeCatalogue::terminalRecord(cachedVersion));
        if (!progressVersion.isEmpty())
            saveProgress(progressVersion, 3, 100, totalCount);
        QJsonObject fresh = FakeCatalogue::terminalRecord(freshVersion).toJsonObject();
        // terminalRecord always fills in a version, so an empty fresh version is made by removing
        // dataVersion from the record's pos object.
        if (freshVersion.isEmpty()) {
            QJsonObject pos = fresh.value("pos").toObject();
            pos.remove("dataVersion");
            fresh.insert("pos", pos);
        }
        m_shop->setTerminal(PosDetail(fresh));

        openLogin();
        // Closed before it ran to its end: the login goes on with the fresh record in memory.
        auto answer = syncOpens ? LoginDriver::answerSync("btn_close") : DialogDriver::AnswerPtr();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        if (answer)
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(m_watch.shown.contains("POS_Dlg_Sync"), syncOpens);
        verifyLoggedIn();
        QCOMPARE(app()->getPosDetail().getPos().getDataVersion(), freshVersion);
        // Without a synchronisation the login caches the fresh record; an unfinished one leaves
        // the cache as it was, so that the next login synchronises again.
        QCOMPARE(
            cachedTerminal().getPos().getDataVersion(), syncOpens ? cachedVersion : freshVersion);
    }

    void completedSynchronisationCachesTheRecord()
    {
        m_shop->setTerminal(FakeCatalogue::terminalRecord("8"));
        openLogin();
        // btn_yes runs the synchronisation to its end.
        auto answer = LoginDriver::answerSync("btn_yes");
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        verifyLoggedIn();
        // All 3 goods of the catalogue were stored.
        QCOMPARE(m_probe->number("SELECT count(*) FROM POS_ITEM"), 3);
        QCOMPARE(cachedTerminal().getPos().getDataVersion(), QStringLiteral("8"));

        // The next login needs no synchronisation.
        delete salesScreen();
        m_watch.shown.clear();
        openLogin();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        verifyLoggedIn();
        QVERIFY(!m_watch.shown.contains("POS_Dlg_Sync"));
    }

    void rejectedSynchronisationStopsTheLogin()
    {
        openLogin();
        // done(0) rejects the synchronisation dialog, and that stops the login.
        auto answer = DialogDriver::onModal<POS_Dlg_Sync>(
            [](POS_Dlg_Sync *dialog, DialogDriver::Answer &) { dialog->done(0); });
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        verifyStillAtLogin();
        // What the attempt stored stays.
        QCOMPARE(app()->getPassport().getUserId(), FakeShop::USER_ID);
        QCOMPARE(app()->getPosDetail().getPos().getId(), QStringLiteral("1201"));
    }

    void shiftChoice_data()
    {
        QTest::addColumn<bool>("divide");
        QTest::addColumn<bool>("early");
        QTest::addColumn<bool>("swing");
        QTest::addColumn<bool>("night");
        QTest::addColumn<QString>("press"); // empty: no dialog expected
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("userLabel");

        // With shifts not divided, no dialog shows, even with every shift enabled.
        QTest::newRow("shifts not divided") << false << true << true << true << "" << QStringList()
                                            << "NONE" << FakeShop::USER_NAME;
        QTest::newRow("divided, none enabled") << true << false << false << false << ""
                                               << QStringList() << "NONE" << FakeShop::USER_NAME;
        QTest::newRow("early and night") << true << true << false << true << "btn_night"
                                         << QStringList { "btn_morning", "btn_night" } << "NIGHT"
                                         << FakeShop::USER_NAME + "(晚班)";
        QTest::newRow("all three") << true << true << true << true << "btn_middle"
                                   << QStringList { "btn_morning", "btn_middle", "btn_night" }
                                   << "SWING" << FakeShop::USER_NAME + "(中班)";
        QTest::newRow("night only")
            << true << false << false << true << "btn_night" << QStringList { "btn_night" }
            << "NIGHT" << FakeShop::USER_NAME + "(晚班)";
    }
    void shiftChoice()
    {
        QFETCH(bool, divide);
        QFETCH(bool, early);
        QFETCH(bool, swing);
        QFETCH(bool, night);
        QFETCH(QString, press);
        QFETCH(QStringList, offered);
        QFETCH(QString, shift);
        QFETCH(QString, userLabel);

        // The shifts are set on the record before synchronisedBefore caches it, so the cached and
        // fresh records agree and no synchronisation shows.
        m_shop->setTerminal(FakeShop::withShifts(m_shop->terminal(), divide, early, swing, night));
        synchronisedBefore();
        openLogin();
        auto answer = press.isEmpty() ? DialogDriver::AnswerPtr() : answerShift(press);
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        QCOMPARE(m_watch.shown.contains("POS_Dlg_Shift"), !press.isEmpty());
        if (answer) {
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
            // The shift dialog's close button is always visible, so it is removed before comparing
            // against the enabled shifts.
            QStringList shown = answer->visibleButtons;
            shown.removeAll("btn_close");
            QCOMPARE(shown, offered);
        }
        verifyLoggedIn();
        QCOMPARE(app()->getShiftType(), shift);
        // A chosen shift adds its name in brackets to the user label on the sales screen.
        QCOMPARE(salesScreen()->findChild<QLabel *>("lbl_user")->text(), userLabel);
        // The dimming over the login window is gone.
        QVERIFY(!m_login->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)
                     ->styleSheet()
                     .contains("rgba(50, 50, 50,50)"));
    }

    void closingTheShiftDialogStopsTheLogin()
    {
        m_shop->setTerminal(FakeShop::withShifts(m_shop->terminal(), true, true, true, true));
        synchronisedBefore();
        openLogin();
        auto answer = answerShift("btn_close");
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        verifyStillAtLogin();
        QCOMPARE(app()->getShiftType(), QStringLiteral("NONE"));
        // Closing the shift dialog stops the login before the coupon call, so no coupon request is
        // made.
        QVERIFY(m_cloud->requests(FakeShop::COUPON_METHOD).isEmpty());
    }

    void couponFailureDoesNotStopTheLogin()
    {
        synchronisedBefore();
        const QVector<CouponDefinition> before { CouponDefinition(QJsonObject { { "id", "1" } }) };
        app()->setCouponDefinitions(before);
        // The coupon call answers with an error. The login still completes, and the definitions
        // held before are kept.
        m_cloud->failWithErrors(FakeShop::COUPON_METHOD, "服务繁忙");
        openLogin();
        logIn(FakeShop::ACCOUNT, FakeShop::PASSWORD);
        verifyLoggedIn();
        QCOMPARE(app()->getCouponDefinitions().size(), 1);
        QCOMPARE(app()->getCouponDefinitions().first().getId(), QStringLiteral("1"));
    }

    void offlineLogin_data()
    {
        QTest::addColumn<QString>("row"); // how the account is kept: "verifier", "old digest",
                                          // "id 0", "no id", "none"
        QTest::addColumn<QString>("account"); // as typed
        QTest::addColumn<QString>("password"); // as typed
        QTest::addColumn<bool>("cached"); // a terminal record is cached
        QTest::addColumn<QString>("title"); // empty: logged in
        QTest::addColumn<QString>("text");

        const QString account = FakeShop::ACCOUNT;
        const QString password = FakeShop::PASSWORD;
        QTest::newRow("unknown account") << "none" << account << password << true << "登录错误"
                                         << "登录错误!";
        QTest::newRow("wrong password") << "verifier" << account << "654321" << true << "登录错误"
                                        << "密码错误!";
        // Rows are kept under the trimmed account, and offline lookup does not trim what was
        // typed. A trailing blank therefore finds no account.
        QTest::newRow("account typed with a trailing blank")
            << "verifier" << account + " " << password << true << "登录错误"
            << "登录错误!";
        // A user id of '0' and a NULL user id both count as incomplete local data.
        QTest::newRow("user id 0") << "id 0" << account << password << true << "登录错误"
                                   << "本地账号信息不完整,请联网登录一次后再使用离线登录!";
        QTest::newRow("no user id") << "no id" << account << password << true << "登录错误"
                                    << "本地账号信息不完整,请联网登录一次后再使用离线登录!";
        QTest::newRow("no cached terminal record")
            << "verifier" << account << password << false << "错误" << MISSING_POS_DATA;
        QTest::newRow("success") << "verifier" << account << password << true << ""
                                 << "";
        QTest::newRow("success with a row an older till kept")
            << "old digest" << account << password << true << ""
            << "";
        QTest::newRow("old row, wrong password")
            << "old digest" << account << "654321" << true << "登录错误"
            << "密码错误!";
        // The apostrophe must reach the row lookup as part of the value.
        QTest::newRow("an account with an apostrophe") << "verifier"
                                                       << "o'brien@1001" << password << true << ""
                                                       << "";
    }
    void offlineLogin()
    {
        QFETCH(QString, row);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, cached);
        QFETCH(QString, title);
        QFETCH(QString, text);

        // The row is stored under the trimmed account, which is also the key the checks below read
        // back.
        const QString kept = account.trimmed();
        const QString digest = passwordDigest(FakeShop::PASSWORD);
        if (row == "verifier")
            QVERIFY(saveLoginUser(
                "10001", kept, "离线收银员", digest, "[\"pos.client.order_return\"]"));
        if (row == "old digest" || row == "id 0" || row == "no id") {
            // The id is given as an SQL literal: '0', NULL, or '10001' for an old row that is
            // otherwise complete.
            const QString id = row == "id 0" ? "'0'" : row == "no id" ? "NULL" : "'10001'";
            QVERIFY2(
                m_probe->run(QStringLiteral("INSERT INTO POS_USER (ID, ACCOUNT, "
                                            "LOGIN_PASSWORD, NAME, AUTH) VALUES (%1, '%2', "
                                            "'%3', '离线收银员', '[\"pos.client.order_return\"]')")
                                 .arg(id, kept, digest)),
                qPrintable(m_probe->error));
        }
        if (cached)
            cacheTerminal(m_shop->terminal());
        // With the router refused, the login goes offline, after the notice.
        routerUnreachable();
        openLogin();

        // The notice is answered first. verifyRefused then schedules the answer to the refusal
        // that follows it.
        auto notice = DialogDriver::answerMessage();
        if (!title.isEmpty()) {
            verifyRefused(account, password, title, text);
            QVERIFY2(notice->ok(), qPrintable(notice->failure));
            QCOMPARE(notice->text, OFFLINE_NOTICE);
            return;
        }
        logIn(account, password);
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        QCOMPARE(notice->text, OFFLINE_NOTICE);
        verifyLoggedIn();
        QVERIFY(m_cloud->requests("api.pos.pos.login").isEmpty());

        const Passport passport = app()->getPassport();
        QCOMPARE(passport.getUserId(), QStringLiteral("10001"));
        QCOMPARE(passport.getUserName(), QStringLiteral("离线收银员"));
        // The passport takes the user part of the typed account and the tenant from after its '@'.
        QCOMPARE(passport.getAccount(), splitAccount(account).userAccount);
        QCOMPARE(passport.getTenantNumber(), QStringLiteral("1001"));
        QCOMPARE(passport.getPassword(), digest);
        // An offline login has no passport id and no session.
        QVERIFY(passport.getId().isEmpty());
        QVERIFY(POS_Http::session().isEmpty());
        QCOMPARE(app()->getRights(), QStringList { "pos.client.order_return" });
        QCOMPARE(app()->getPosDetail().getPos().getId(), QStringLiteral("1201"));
        QCOMPARE(salesScreen()->findChild<QLabel *>("lbl_shop_name")->text(),
            m_shop->terminal().getShop().getName());
        QCOMPARE(
            salesScreen()->findChild<QLabel *>("lbl_user")->text(), QStringLiteral("离线收银员"));

        // The row now carries the time of this login and a verifier (an old row is migrated).
        const QJsonObject after = userRow(kept);
        // The clock has not moved, so the stamp equals the start time, and an old-digest row now
        // holds a verifier that gives Match.
        QCOMPARE(after.value("LAST_UPDATE_TIME").toString(), QStringLiteral("2024-03-01 09:00:00"));
        QCOMPARE(checkOfflinePassword(after.value("LOGIN_PASSWORD").toString(),
                     after.value("LOGIN_SALT").toString(), digest),
            OfflineCheck::Match);
    }

    // Neither the user record nor the session of an online attempt that stopped survives an
    // offline login.
    void offlineLoginAfterAnOnlineAttempt()
    {
        cacheTerminal(m_shop->terminal());
        Deploy::setValue("terminal/token", "stolen");
        openLogin();
        // A token the cloud does not know fails after the login call, so the passport and session
        // from the attempt remain.
        verifyRefused(FakeShop::ACCOUNT, FakeShop::PASSWORD, "错误", "请尝试重新登录\n设备未注册");
        QVERIFY(!app()->getPassport().getId().isEmpty());
        QVERIFY(!POS_Http::session().isEmpty());

        // Switching offline by hand means no notice. The fields still hold the account and
        // password typed above.
        QTest::mouseClick(get<QPushButton>("btn_network"), Qt::LeftButton); // to offline
        clickLogin();
        verifyLoggedIn();
        const Passport passport = app()->getPassport();
        // The user is taken from the kept row, and the online passport id, tenant id and session
        // are cleared.
        QCOMPARE(passport.getUserId(), FakeShop::USER_ID);
        QVERIFY(passport.getId().isEmpty());
        QVERIFY(passport.getTenantId().isEmpty());
        QVERIFY(POS_Http::session().isEmpty());
    }

    void nonAsciiPasswordWorksOfflineToo()
    {
        const QString account = QStringLiteral("李四@1001");
        const QString password = QStringLiteral("密码Ab1");
        // The fake shop accepts this account only with the digest of the password's GBK bytes.
        m_shop->addCashier(account, password, "10002", "李四");
        synchronisedBefore();
        openLogin();
        logIn(account, password);
        verifyLoggedIn();
        QCOMPARE(
            m_cloud->lastRequest("api.pos.pos.login").param("userAccount"), QStringLiteral("李四"));
        // The cloud takes the digest of the password's GBK bytes.
        QCOMPARE(m_cloud->lastRequest("api.pos.pos.login").param("password"),
            QString::fromLatin1(QCryptographicHash::hash(
                QTextCodec::codecForName("GBK")->fromUnicode(password), QCryptographicHash::Md5)
                                    .toHex()));

        delete salesScreen();
        routerUnreachable();
        openLogin();
        // The window reopens with the account that last logged in.
        QCOMPARE(m_login->accountBox()->text(), account);
        auto notice = DialogDriver::answerMessage();
        get<QLineEdit>("ledt_pwd")->setText(password);
        clickLogin();
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        verifyLoggedIn();
        QCOMPARE(app()->getPassport().getUserName(), QStringLiteral("李四"));
    }

    // An account an earlier version kept with a verifier of the UTF-8 digest still opens offline
    // with its non-ASCII password, once: the row then holds a verifier of the cloud's digest.
    void offlineLoginUpgradesAnOlderNonAsciiRow()
    {
        const QString password = QStringLiteral("密码Ab1");
        // The row is built as an earlier version did: a verifier of the UTF-8 digest.
        const OfflineVerifier old = makeOfflineVerifier(utf8PasswordDigest(password));
        QVERIFY(m_probe->run(QStringLiteral("INSERT INTO POS_USER (ID, ACCOUNT, LOGIN_PASSWORD, "
                                            "LOGIN_SALT, NAME, AUTH) VALUES ('10001', '%1', "
                                            "'%2', '%3', '离线收银员', '[]')")
                                 .arg(FakeShop::ACCOUNT, old.password, old.salt)));
        cacheTerminal(m_shop->terminal());
        routerUnreachable();
        openLogin();
        auto notice = DialogDriver::answerMessage();
        logIn(FakeShop::ACCOUNT, password);
        QVERIFY2(notice->ok(), qPrintable(notice->failure));
        verifyLoggedIn();
        // The passport holds the GBK digest, which is the one the cloud takes.
        QCOMPARE(app()->getPassport().getPassword(), passwordDigest(password));

        const QJsonObject row = userRow(FakeShop::ACCOUNT);
        QCOMPARE(checkOfflinePassword(row.value("LOGIN_PASSWORD").toString(),
                     row.value("LOGIN_SALT").toString(), passwordDigest(password)),
            OfflineCheck::Match);
        // After the upgrade, the UTF-8 digest no longer opens the row.
        QCOMPARE(checkOfflinePassword(row.value("LOGIN_PASSWORD").toString(),
                     row.value("LOGIN_SALT").toString(), utf8PasswordDigest(password)),
            OfflineCheck::Mismatch);
    }

    // The spare settings writer stamps the row with the logged-in user; raw keyboard input is a
    // Windows service that this platform does not have.
    void spareLoginFunctions()
    {
        app()->setPassport(Passport(QJsonObject { { "userId", "10001" } }));
        // saveSettingAsUser writes CREATED_BY from the current passport's userId.
        QVERIFY(saveSettingAsUser("remarks", "[\"少冰\"]"));
        QCOMPARE(m_probe->text("SELECT VALUE FROM POS_SETTING WHERE KEY = 'remarks'"),
            QStringLiteral("[\"少冰\"]"));
        QCOMPARE(m_probe->text("SELECT CREATED_BY FROM POS_SETTING WHERE KEY = 'remarks'"),
            QStringLiteral("10001"));
        // registerRawKeyboard returns 0 on this platform.
        QCOMPARE(registerRawKeyboard(0), 0);
    }

    // The hidden settings button opens the settings; closing them stores both settings files.
    void settingsButtonOpensTheSettings()
    {
        // The settings dialog is given one printer and one serial port to list.
        FakeDeviceCatalog catalog({ "前台打印机" }, { "COM3" });
        openLogin();
        // pos.config is removed first, so its existence afterwards shows that closing the settings
        // wrote it.
        QFile::remove("pos.config");
        auto answer = DialogDriver::clickInModal<POS_Dlg_Setting>({ "btn_close" });
        get<QPushButton>("btn_set")->click();
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QVERIFY(QFile::exists("pos.config"));
    }

    void exitButtonEndsTheProcess()
    {
        QList<int> codes;
        // The exit hook records the code instead of ending the test process. It is cleared before
        // the check so that no later test inherits it.
        Platform::setExitProcessFunction([&codes](int code) { codes << code; });
        openLogin();
        QTest::mouseClick(get<QPushButton>("btn_exit"), Qt::LeftButton);
        Platform::setExitProcessFunction(nullptr);
        // The exit button ends the process with code 0, and it does so once.
        QCOMPARE(codes, QList<int> { 0 });
    }
};

POS_TEST_APP_MAIN(TestLogin)

#include "tst_login.moc"
