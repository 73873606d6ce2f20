// What the API client does with the logged-in session: the silent new login after an expired
// session, the remote log, the online check and the debug output. Runs inside a POS_App.
#include "api/POS_Http.h"
#include "api/ServerLog.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "core/version.h"
#include "dialogs/OnlineCheck.h"
#include "records/LoginRecords.h"
#include "session/POS_App.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/stderrcapture.h"
#include "support/tempappdir.h"
#include "support/testclock.h"
#include "support/testsetup.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// The ordinary call every test posts. initTestCase gives it a handler that succeeds, so any
// failure of this call comes from the session or from an injected error.
const QString demoMethod = QStringLiteral("api.pos.member.find");
const QString loginMethod = QStringLiteral("api.pos.pos.login");
const QString logMethod = QStringLiteral("api.pos.log.create");

// Null if the running application is not a POS_App; every test here dereferences it.
POS_App *application()
{
    return qobject_cast<POS_App *>(QCoreApplication::instance());
}

// Lower-case hex of the MD5 of the UTF-8 text, the form the passport stores for the password and
// the login request sends.
QString md5Lower(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The one account added to the fake cloud. Its rights differ from the "old.right" that loginAs
// sets, so a changed rights list shows that a new login ran.
FakeCloud::Account cashier()
{
    FakeCloud::Account account;
    account.userAccount = QStringLiteral("zhang");
    account.tenantNumber = QStringLiteral("1001");
    account.password = QStringLiteral("secret-pw");
    account.passport = QJsonObject { { "userId", "10002" }, { "userName", "张三" },
        { "tenantId", "2001" }, { "tenantName", "演示商户" } };
    account.rights = QStringList { "pos.client.order_return", "pos.member.level.set" };
    return account;
}

// The user as the online login leaves it: the cloud's passport plus account and password digest.
Passport loggedInUser(const QString &session)
{
    // The passport's id holds the session, so after a new login the tests expect getId to equal
    // POS_Http::session().
    Passport passport(QJsonObject { { "id", session }, { "userId", "10002" },
        { "userName", "张三" }, { "tenantId", "2001" }, { "tenantNumber", "1001" } });
    passport.setAccount(QStringLiteral("zhang"));
    passport.setPassword(md5Lower(QStringLiteral("secret-pw")));
    return passport;
}

} // namespace

// All slots share one fake cloud. init clears its failures, recorded requests and sessions, so
// each slot starts with no session open on the cloud.
class TestSession : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    FakeCloud m_cloud;

    // Puts the client in the state an online login leaves it, with a passport, a placeholder right
    // and the session, without sending any request. The session need not be open on the cloud.
    void loginAs(const QString &session)
    {
        application()->setPassport(loggedInUser(session));
        application()->setRights(QStringList { "old.right" });
        POS_Http::setSession(session);
    }

private slots:
    // Runs once. The account and the handler stay for every slot, since init clears only failures,
    // requests and sessions.
    void initTestCase()
    {
        QVERIFY(m_cloud.start());
        m_cloud.addAccount(cashier());
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", QJsonArray { "member" } } };
        });
    }
    void init()
    {
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        // Slots that pass a literal session number to loginAs rely on this to have the cloud treat
        // that session as expired.
        m_cloud.expireSessions();
        m_cloud.setSessionCheck(true);
        // The network is marked up for each slot and down in cleanup. serverLogOnlyWhileOnline and
        // onlineCheck change it themselves.
        PosSession::current().setNetworkUp(true);
        // Debug stays off unless a slot turns it on, so only debugOutputHidesSecrets sees bodies
        // on standard error.
        application()->setDebug(false);
    }
    void cleanup()
    {
        // Drops any dialog answers still queued, so an unused answer cannot reply to a dialog in a
        // later slot.
        DialogDriver::reset();
        PosSession::current().setNetworkUp(false);
    }

    // The cloud says the session expired: the call fails as it is, and the client logs in again
    // with the saved account, so that the next call goes through.
    void expiredSessionLogsInAgain_data()
    {
        QTest::addColumn<QString>("message"); // empty: the cloud's own check answers
        QTest::newRow("cloud check") << QString();
        // The message varies in case and wording while the code stays isv.invalid-session, and
        // every row expects the same silent login.
        QTest::newRow("capitals") << "INVALID SESSION";
        QTest::newRow("missing") << "missing Session";
        QTest::newRow("mixed case") << "Missing session";
    }
    void expiredSessionLogsInAgain()
    {
        QFETCH(QString, message);
        loginAs(QStringLiteral("880000000000000099")); // a session the cloud no longer knows
        if (!message.isEmpty())
            m_cloud.failWithCode(demoMethod, "isv.invalid-session", message, 1);

        POS_Http call(demoMethod, QJsonObject { { "keyword", "138" } });
        QCOMPARE(call.post(true), -1);
        // With no injected failure, the cloud's own session check answers with "Invalid Session".
        QCOMPARE(call.errorMessage(), message.isEmpty() ? "Invalid Session" : message);
        // The new login finishes after post returns, so the test waits for renewingSession to turn
        // false before checking its effects.
        QTRY_VERIFY(!POS_Http::renewingSession());

        const FakeCloud::Request login = m_cloud.lastRequest(loginMethod);
        // Exactly one login, sending the saved account, tenant, password digest and the expired
        // session.
        QCOMPARE(m_cloud.requests(loginMethod).size(), 1);
        QCOMPARE(login.param("userAccount"), QStringLiteral("zhang"));
        QCOMPARE(login.param("tenantNumber"), QStringLiteral("1001"));
        QCOMPARE(login.param("password"), md5Lower(QStringLiteral("secret-pw")));
        QCOMPARE(login.param("session"), QStringLiteral("880000000000000099"));

        // The renewed session must be open on the cloud and copied into the passport's id. The
        // account and password digest carry over, and the rights become the cloud's.
        const QString renewed = POS_Http::session();
        QVERIFY(m_cloud.isSessionOpen(renewed));
        const Passport passport = application()->getPassport();
        QCOMPARE(passport.getId(), renewed);
        QCOMPARE(passport.getAccount(), QStringLiteral("zhang"));
        QCOMPARE(passport.getPassword(), md5Lower(QStringLiteral("secret-pw")));
        QCOMPARE(passport.getUserName(), QStringLiteral("张三"));
        QCOMPARE(application()->getRights(), cashier().rights);

        // The failed call is not repeated; the next one carries the new session.
        QCOMPARE(m_cloud.requests(demoMethod).size(), 1);
        POS_Http next(demoMethod, QJsonObject());
        QCOMPARE(next.post(true), 0);
        QCOMPARE(m_cloud.lastRequest(demoMethod).param("session"), renewed);
    }

    // A call on a worker thread (the goods download's) that meets an expired session: the new
    // login runs on the GUI thread, which owns the passport, and the next call goes through.
    void expiredSessionOnAWorkerThread()
    {
        loginAs(QStringLiteral("880000000000000098"));
        std::atomic<int> result { 1 };
        QString message;
        // Captured by reference. The result is atomic, and the message is read only once
        // isFinished reports true.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            POS_Http call(demoMethod, QJsonObject { { "keyword", "138" } });
            result = call.post(true);
            message = call.errorMessage();
        }));
        worker->start();
        // qWaitFor keeps the GUI thread's event loop running while it waits, which a login run on
        // that thread needs.
        QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, 10000));
        QCOMPARE(result.load(), -1);
        QCOMPARE(message, QStringLiteral("Invalid Session"));
        // QTRY because the login started by the worker's failure may finish on the GUI thread
        // after the worker has ended.
        QTRY_COMPARE(m_cloud.requests(loginMethod).size(), 1);
        QTRY_VERIFY(m_cloud.isSessionOpen(POS_Http::session()));
        QCOMPARE(application()->getPassport().getId(), POS_Http::session());
        QCOMPARE(application()->getRights(), cashier().rights);
        POS_Http next(demoMethod, QJsonObject());
        QCOMPARE(next.post(true), 0);
    }

    void noLoginWithoutAnExpiredSessionCode_data()
    {
        QTest::addColumn<bool>("inErrors");
        QTest::addColumn<QString>("message");
        // Neither row carries the expired-session code: one gives the message only in an errors
        // list, the other under another code. So no login may start and the rights stay
        // "old.right".
        QTest::newRow("message only in errors") << true << "Invalid Session";
        QTest::newRow("other code message") << false << "Invalid Session id";
    }
    void noLoginWithoutAnExpiredSessionCode()
    {
        QFETCH(bool, inErrors);
        QFETCH(QString, message);
        // A session the cloud has open, so only the injected failure makes the call fail.
        loginAs(m_cloud.openSession());
        if (inErrors)
            m_cloud.failWithErrors(demoMethod, message);
        else
            m_cloud.failWithCode(demoMethod, "E", message);

        POS_Http call(demoMethod, QJsonObject());
        QCOMPARE(call.post(true), -1);
        QCOMPARE(call.errorMessage(), message);
        QCOMPARE(m_cloud.requests(loginMethod).size(), 0);
        QCOMPARE(application()->getRights(), QStringList { "old.right" });
    }

    // A login that does not succeed changes nothing, and never starts a login of its own.
    void failedLoginChangesNothing_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("sends"); // login requests per attempt
        QTest::newRow("password changed") << 0 << 1;
        // A post cut before its reply is not sent again.
        QTest::newRow("no connection") << 1 << 1;
        QTest::newRow("login meets an expired session too") << 2 << 1;
        QTest::newRow("a reply without a passport") << 3 << 1;
        QTest::newRow("a passport without its session id") << 4 << 1;
    }
    void failedLoginChangesNothing()
    {
        QFETCH(int, failure);
        QFETCH(int, sends);
        loginAs(QStringLiteral("880000000000000099"));
        const Passport before = application()->getPassport();
        // Failure 0 saves a wrong password digest in the passport, so the login built from it
        // carries the wrong password.
        if (failure == 0) {
            Passport changed = before;
            changed.setPassword(md5Lower(QStringLiteral("an old password")));
            application()->setPassport(changed);
        } else if (failure == 1) {
            m_cloud.dropConnection(loginMethod);
        } else if (failure == 2) {
            m_cloud.failWithCode(loginMethod, "isv.invalid-session", "Invalid Session");
        } else if (failure == 3) {
            m_cloud.failWithText(loginMethod, "{}");
        } else {
            m_cloud.failWithText(
                loginMethod, R"({"passport":{"userId":"10002","userName":"张三"},"authList":[]})");
        }
        // Taken after the change, so the comparison checks that the failed login left the passport
        // exactly as the test set it.
        const Passport held = application()->getPassport();

        POS_Http call(demoMethod, QJsonObject());
        QCOMPARE(call.post(true), -1);
        QTRY_VERIFY(!POS_Http::renewingSession());
        // sends is 1 in every row, so a failed login never starts another.
        QCOMPARE(m_cloud.requests(loginMethod).size(), sends);
        QCOMPARE(POS_Http::session(), QStringLiteral("880000000000000099"));
        QCOMPARE(application()->getPassport().toJsonObject(), held.toJsonObject());
        QCOMPARE(application()->getRights(), QStringList { "old.right" });

        // The next call meets the expired session again and tries again.
        POS_Http again(demoMethod, QJsonObject());
        // The session is still the expired one, so a second call starts a second attempt and the
        // count doubles.
        QCOMPARE(again.post(true), -1);
        QTRY_VERIFY(!POS_Http::renewingSession());
        QCOMPARE(m_cloud.requests(loginMethod).size(), 2 * sends);
    }

    // The call that met the expired session ends at once; the new login goes on without holding
    // the GUI thread, and calls failing meanwhile start no second login.
    void newLoginRunsWithoutWaiting()
    {
        loginAs(QStringLiteral("880000000000000097"));
        // The cloud holds the login's reply for 800 ms, longer than the 700 ms the two calls below
        // may take together, so finishing in time shows that neither call waited for the login.
        m_cloud.delayReply(loginMethod, 800, 1);

        QElapsedTimer clock;
        clock.start();
        POS_Http call(demoMethod, QJsonObject());
        QCOMPARE(call.post(true), -1);
        // Still renewing right after the failed post, because the login's reply is held back.
        QVERIFY(POS_Http::renewingSession());
        POS_Http meanwhile(demoMethod, QJsonObject());
        // This call fails while the login is still out, yet it adds no login request, as the count
        // of one afterwards shows.
        QCOMPARE(meanwhile.post(true), -1);
        QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
        // The old session stays in place until the login's reply arrives.
        QCOMPARE(POS_Http::session(), QStringLiteral("880000000000000097"));

        // The longer timeout covers the 800 ms delay.
        QTRY_VERIFY_WITH_TIMEOUT(!POS_Http::renewingSession(), 5000);
        QCOMPARE(m_cloud.requests(loginMethod).size(), 1);
        QVERIFY(m_cloud.isSessionOpen(POS_Http::session()));
        QCOMPARE(application()->getPassport().getId(), POS_Http::session());
        POS_Http next(demoMethod, QJsonObject());
        QCOMPARE(next.post(true), 0);
    }

    void serverLogOnlyWhileOnline()
    {
        // Pinned so the log's logTime field matches the expected text exactly.
        TestClock clock(QDateTime(QDate(2026, 3, 8), QTime(14, 5, 9)));
        loginAs(m_cloud.openSession());
        // With the network down this log must never be sent, which the last loop checks.
        PosSession::current().setNetworkUp(false);
        postServerLog(QStringLiteral("offline data"), QStringLiteral("ORDER"));

        PosSession::current().setNetworkUp(true);
        const QString data = QStringLiteral(R"({"referenceId":"77","data":"a&b 订单 100%"})");
        postServerLog(data, QStringLiteral("ORDER"));
        postServerLog(QStringLiteral("second"), QStringLiteral("FM_ORDER"));
        // QTRY because the logs are sent without blocking. Exactly two arrive, since the offline
        // log never leaves.
        QTRY_COMPARE(m_cloud.requests(logMethod).size(), 2);

        const auto records = m_cloud.requests(logMethod);
        // The two logs may arrive in either order, so the one with the JSON data is picked by its
        // businessData.
        const FakeCloud::Request first
            = records.at(0).param("businessData") == data ? records.at(0) : records.at(1);
        QVERIFY(first.signatureValid);
        QJsonObject expected { { "logLevel", "INFORMATION" }, { "logType", "INFORMATION" },
            { "logTime", "2026-03-08 14:05:09" }, { "logSource", "POS_CLIENT_" + appFileVersion() },
            { "businessType", "ORDER" }, { "userId", "10002" }, { "tenantId", "2001" },
            { "businessData", data } };
        QJsonObject sent = first.params();
        // The seven system parameters, session included, are taken out after checking each is a
        // string, so what remains must equal the log's own fields exactly.
        for (const char *system :
            { "app_key", "format", "method", "session", "sign_method", "timestamp", "v" })
            QVERIFY2(sent.take(QLatin1String(system)).isString(), system);
        QCOMPARE(sent, expected);
        QCOMPARE(first.param("method"), logMethod);

        for (const auto &record : records)
            QVERIFY(record.param("businessData") != QStringLiteral("offline data"));
    }

    void onlineCheck_data()
    {
        QTest::addColumn<bool>("networkUp");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");

        const QString offline
            = QStringLiteral("当前为离线状态,无法使用此功能,请稍后再试或者尝试重新登录!");
        const QString offlineLogin = QStringLiteral("当前为离线登录,请重新登录!");
        QTest::newRow("network down") << false << "880000000000000001" << false << offline;
        QTest::newRow("network down, no session") << false << "" << false << offline;
        // With the network up, a session that is empty, zero or not a number counts as an offline
        // login and gets the second message. Only the cloud-style number passes.
        QTest::newRow("no session") << true << "" << false << offlineLogin;
        QTest::newRow("session zero") << true << "0" << false << offlineLogin;
        QTest::newRow("session not a number") << true << "abc" << false << offlineLogin;
        QTest::newRow("cloud session") << true << "880000000000000001" << true << "";
    }
    void onlineCheck()
    {
        QFETCH(bool, networkUp);
        QFETCH(QString, session);
        QFETCH(bool, online);
        QFETCH(QString, message);

        // An answer is queued only when a message box is expected. pendingCount of zero afterwards
        // shows that no queued answer was left unused.
        DialogDriver::AnswerPtr answer;
        if (!message.isEmpty())
            answer = DialogDriver::answerMessage(QStringLiteral("btn_yes"));
        PosSession::current().setNetworkUp(networkUp);
        POS_Http::setSession(session);
        QCOMPARE(checkOnline(), online);
        QCOMPARE(DialogDriver::pendingCount(), 0);
        if (answer) {
            QVERIFY2(answer->ok(), qPrintable(answer->failure));
            QCOMPARE(answer->title, QStringLiteral("提示"));
            QCOMPARE(answer->text, message);
        }
    }

    // Bodies reach standard error only with the debug flag, never with a secret in them, and
    // never through the daily log's handler, which would drop them.
    void debugOutputHidesSecrets()
    {
        const QString session = m_cloud.openSession();
        loginAs(session);
        // The daily log's handler is installed so the test can show that the debug output bypasses
        // it: the log file must stay unchanged.
        const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
        const QByteArray logBefore = m_appDir.logBytes();

        const QJsonObject params { { "userAccount", "zhang" },
            { "password", md5Lower(QStringLiteral("secret-pw")) }, { "tenantNumber", "1001" } };
        QString quietOutput;
        QString output;
        QString renewed;
        {
            StderrCapture capture;
            QVERIFY(capture.isValid());
            // A login with debug off must write no body to standard error.
            POS_Http quiet(loginMethod, params);
            QCOMPARE(quiet.post(true), 0);
            quietOutput = QString::fromUtf8(capture.text());

            application()->setDebug(true);
            POS_Http loud(loginMethod, params);
            QCOMPARE(loud.post(true), 0);
            // Keeps only the text written after the quiet call.
            output = QString::fromUtf8(capture.text()).mid(quietOutput.size());
            // The new session from this reply, checked below among the values that must not be
            // printed.
            renewed = loud.response().value("passport").toObject().value("id").toString();
        }
        qInstallMessageHandler(previous);

        QVERIFY2(!quietOutput.contains(QStringLiteral("userAccount")), qPrintable(quietOutput));
        QVERIFY2(output.contains(QStringLiteral("userAccount=zhang")), qPrintable(output));
        // The password is masked, while the account and the reply's fields are printed.
        QVERIFY2(output.contains(QStringLiteral("password=***")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("\"userName\":\"张三\"")), qPrintable(output));
        QVERIFY(!renewed.isEmpty());
        // Neither session, the password digest, the app key nor the app secret may appear.
        for (const QString &secret : { md5Lower(QStringLiteral("secret-pw")), session, renewed,
                 Deploy::value(QStringLiteral("api/appKey")),
                 Deploy::value(QStringLiteral("api/appSecret")) })
            QVERIFY2(!output.contains(secret), qPrintable(secret));
        // The daily log file must not change, so no body was written through its handler.
        QCOMPARE(m_appDir.logBytes(), logBefore);
    }
};

POS_TEST_APP_MAIN(TestSession)

#include "tst_session.moc"
