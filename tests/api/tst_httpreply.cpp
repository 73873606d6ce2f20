// How the API client judges replies, reports them and logs failures, and its plain downloads and
// JSON posts, against the fake cloud.
#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "support/fakecloud.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The one method every test of this file posts to unless it names another.
const QString demoMethod = QStringLiteral("api.pos.demo");

// How the fake cloud answers one row of the reply table.
enum class Answer { Handler, Errors, Code, Text, HttpStatus, Drop };

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry Answer values through the data table.
Q_DECLARE_METATYPE(Answer)

class TestHttpReply : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // One cloud serves the whole test case. init() must therefore clear failures, recorded
    // requests and body wrapping left by the test before.
    FakeCloud m_cloud;
    // Log size when the current test began; newLog() returns only what was written after it.
    int m_logBefore = 0;

    // What the daily log gained since the test began.
    QByteArray newLog() const { return m_appDir.logBytes().mid(m_logBefore); }

private slots:
    void initTestCase()
    {
        // Started once. Failures are logged to the daily file, which the log checks below read
        // through m_appDir.
        QVERIFY(m_cloud.start());
        TestSetup::logToDailyFile();
    }
    void init()
    {
        // Drops settings an earlier test set, such as the time limit, so each test starts from the
        // defaults.
        Deploy::reset();
        // Restores the router address, which connectionRefused() replaces with a refused one.
        m_cloud.useAsRouter();
        m_cloud.clearFailures();
        m_cloud.clearRequests();
        m_cloud.setWrapInBody(false);
        m_logBefore = m_appDir.logBytes().size();
    }

    // Each row arranges one kind of answer and states what POS_Http must report: the code, first
    // error message, error count, reply bytes, and whether one log entry was written.
    void replyTable_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("payload"); // handler reply JSON, message, text or status
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("errorCount");
        QTest::addColumn<QByteArray>("replyBytes");
        QTest::addColumn<bool>("logged");

        // A plain success: code 0, bytes as sent, nothing logged.
        QTest::newRow("success") << Answer::Handler << QByteArray(R"({"result":[1,2]})") << false
                                 << 0 << "" << 0 << QByteArray(R"({"result":[1,2]})") << false;
        // An arranged error reply becomes an errors array with code "ERROR". The first message and
        // a count of 1 are reported, and the failure is logged.
        QTest::newRow("errors") << Answer::Errors << QByteArray("库存不足") << false << -1
                                << "库存不足" << 1
                                << QByteArray(
                                       R"({"errors":[{"code":"ERROR","message":"库存不足"}]})")
                                << true;
        // With two errors, the message is the first one while the count is 2.
        QTest::newRow("two errors")
            << Answer::Handler
            << QByteArray(R"({"errors":[{"message":"first"},{"message":"second"}]})") << false << -1
            << "first" << 2
            << QByteArray(R"({"errors":[{"message":"first"},{"message":"second"}]})") << true;
        // The "%s" must reach the message and the log unchanged, not be treated as a format
        // directive.
        QTest::newRow("code") << Answer::Code << QByteArray("单号重复 100%s") << false << -1
                              << "单号重复 100%s" << 0
                              << QByteArray(R"({"code":"E1","message":"单号重复 100%s"})") << true;
        // A "code" key alone makes the reply a failure even when its value is 0. The message stays
        // empty, but the failure is still logged.
        QTest::newRow("code without message")
            << Answer::Handler << QByteArray(R"({"code":0})") << false << -1 << "" << 0
            << QByteArray(R"({"code":0})") << true;
        // With wrapping, the cloud sends the reply as text under "body". The client unwraps it, so
        // the reported bytes are the inner JSON.
        QTest::newRow("body-wrapped success")
            << Answer::Handler << QByteArray(R"({"result":[]})") << true << 0 << "" << 0
            << QByteArray(R"({"result":[]})") << false;
        QTest::newRow("body-wrapped code")
            << Answer::Code << QByteArray("已作废") << true << -1 << "已作废" << 0
            << QByteArray(R"({"code":"E1","message":"已作废"})") << true;
        // An empty errors array and a null code do not count as failures. The expected bytes have
        // sorted keys because the handler's object is serialised by QJsonObject.
        QTest::newRow("empty errors, null code")
            << Answer::Handler << QByteArray(R"({"errors":[],"code":null,"result":[7]})") << false
            << 0 << "" << 0 << QByteArray(R"({"code":null,"errors":[],"result":[7]})") << false;
        // Replies that are not JSON objects (arrays, bare strings, HTML) give -1 with no message
        // and no log entry.
        QTest::newRow("top-level array") << Answer::Handler << QByteArray("[1,2]") << false << -1
                                         << "" << 0 << QByteArray("[1,2]") << false;
        QTest::newRow("body-wrapped array") << Answer::Handler << QByteArray("[true]") << true << -1
                                            << "" << 0 << QByteArray("[true]") << false;
        QTest::newRow("bare JSON string") << Answer::Text << QByteArray("\"ok\"") << false << -1
                                          << "" << 0 << QByteArray("\"ok\"") << false;
        QTest::newRow("not JSON") << Answer::Text << QByteArray("<html>busy</html>") << false << -1
                                  << "" << 0 << QByteArray("<html>busy</html>") << false;
        // HTTP failures report the QNetworkReply error as the code, with the status text as bytes.
        // They are not logged.
        QTest::newRow("HTTP 500") << Answer::HttpStatus << QByteArray("500") << false
                                  << int(QNetworkReply::InternalServerError) << "" << 0
                                  << QByteArray("Internal Server Error") << false;
        QTest::newRow("HTTP 404") << Answer::HttpStatus << QByteArray("404") << false
                                  << int(QNetworkReply::ContentNotFoundError) << "" << 0
                                  << QByteArray("Not Found") << false;
        // A cut connection gives RemoteHostClosedError and no bytes.
        QTest::newRow("dropped connection")
            << Answer::Drop << QByteArray() << false << int(QNetworkReply::RemoteHostClosedError)
            << "" << 0 << QByteArray() << false;
    }
    void replyTable()
    {
        QFETCH(Answer, answer);
        QFETCH(QByteArray, payload);
        QFETCH(bool, wrapped);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(int, errorCount);
        QFETCH(QByteArray, replyBytes);
        QFETCH(bool, logged);

        // For rows other than Handler the payload is usually not a JSON object and parses to an
        // empty one, but the arranged failure answers instead of the handler anyway.
        const QJsonDocument document = QJsonDocument::fromJson(payload);
        const QJsonValue handlerReply
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        m_cloud.setHandler(
            demoMethod, [handlerReply](const FakeCloud::Request &) { return handlerReply; });
        m_cloud.setWrapInBody(wrapped);
        switch (answer) {
        case Answer::Handler:
            break;
        case Answer::Errors:
            m_cloud.failWithErrors(demoMethod, QString::fromUtf8(payload));
            break;
        case Answer::Code:
            m_cloud.failWithCode(demoMethod, "E1", QString::fromUtf8(payload));
            break;
        case Answer::Text:
            m_cloud.failWithText(demoMethod, payload);
            break;
        case Answer::HttpStatus:
            m_cloud.failWithHttpStatus(demoMethod, payload.toInt());
            break;
        case Answer::Drop:
            m_cloud.dropConnection(demoMethod);
            break;
        }

        // A fresh client per row, so no state from an earlier row is compared.
        POS_Http http(demoMethod, QJsonObject());
        QCOMPARE(http.post(true), code);
        QCOMPARE(http.errorMessage(), message);
        QCOMPARE(http.errorCount(), errorCount);
        QCOMPARE(http.replyBytes(), replyBytes);
        QCOMPARE(http.replyText(), QString::fromUtf8(replyBytes));
        // Only on success are the response and its "result" array filled; any failure leaves the
        // response empty.
        if (code == 0) {
            QCOMPARE(http.response(), QJsonDocument::fromJson(replyBytes).object());
            QCOMPARE(http.result(), http.response().value("result").toArray());
        } else {
            QVERIFY(http.response().isEmpty());
        }

        // A judged failure leaves one log line with the whole reply text, "%" and all.
        const QByteArray log = newLog();
        if (logged) {
            QCOMPARE(log.count('\n') / 2, 1);
            // The entry names the source file that wrote it, and contains the whole reply.
            QVERIFY2(log.contains(" POS_Http.cpp:"), log.constData());
            QVERIFY2(log.contains(replyBytes), log.constData());
        } else {
            QVERIFY2(log.isEmpty(), log.constData());
        }
    }

    // A later reply keeps what the earlier one left where the rules say so.
    void stateAcrossReplies()
    {
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", QJsonArray { 1 } } };
        });
        POS_Http http(demoMethod, QJsonObject());
        // Only the first post fails; the handler answers the second.
        m_cloud.failWithCode(demoMethod, "E1", "first failure", 1);
        QCOMPARE(http.post(true), -1);
        QCOMPARE(http.errorMessage(), QStringLiteral("first failure"));

        QCOMPARE(http.post(true), 0); // posted twice: signed anew, answered anew
        QCOMPARE(http.result(), QJsonArray { 1 });
        // A later success does not clear the previous error message.
        QCOMPARE(http.errorMessage(), QStringLiteral("first failure"));

        // One 503 gives ServiceUnavailableError, while the result of the latest success is kept.
        // All three posts reached the cloud.
        m_cloud.failWithHttpStatus(demoMethod, 503, 1);
        QCOMPARE(http.post(true), int(QNetworkReply::ServiceUnavailableError));
        QCOMPARE(http.result(), QJsonArray { 1 }); // the latest success stays
        QCOMPARE(m_cloud.requests(demoMethod).size(), 3);
    }

    // A post the cloud took but never answered (the connection cut after the request) is not
    // sent again behind the caller's back, as the network layer would do by itself: the cloud has
    // it once, and the caller learns of a failure and decides.
    void postCutBeforeTheReplyIsSentOnce_data()
    {
        // "sync" and "async" choose waiting or not for the form post. "json" posts bare JSON to a
        // path. "always" cuts every copy, so a resend would be visible as a second recorded
        // request.
        QTest::addColumn<QString>("how");
        QTest::newRow("form post, waiting") << "sync";
        QTest::newRow("form post, not waiting") << "async";
        QTest::newRow("JSON post") << "json";
        QTest::newRow("form post, cut every time") << "always";
    }
    void postCutBeforeTheReplyIsSentOnce()
    {
        QFETCH(QString, how);
        const QString upload = QStringLiteral("api.pos.retail.posSyncOrder.create");
        const QString wallet = QStringLiteral("/wallet/pay");
        // Cuts are arranged by path for the JSON post and by method name otherwise.
        const QString key = how == "json" ? wallet : upload;
        m_cloud.setHandler(upload, [](const FakeCloud::Request &) { return QJsonObject(); });
        m_cloud.setPathHandler(wallet, [](const FakeCloud::Request &) { return QJsonObject(); });
        // Only the first copy is cut: a second one would be answered and taken as a success.
        m_cloud.dropConnection(key, how == "always" ? -1 : 1);

        // An order upload: a write, so a resend would create it twice.
        POS_Http http(upload, QJsonObject { { "data", "{}" }, { "referenceId", "7" } });
        int code = 0;
        if (how == "async") {
            QSignalSpy done(&http, SIGNAL(signal_request_done(int, QString)));
            QCOMPARE(http.post(false), 0);
            QTRY_COMPARE(done.count(), 1);
            code = done.at(0).at(0).toInt();
        } else if (how == "json") {
            // The JSON variant sends to the wallet path instead of the router.
            http.setApiUrl(m_cloud.baseUrl() + wallet);
            http.setParams(QJsonObject { { "amount", "10.00" } });
            code = http.postJson(true);
        } else {
            code = http.post(true);
        }
        // Every variant reports the cut, and exactly one copy reached the cloud.
        QCOMPARE(code, int(QNetworkReply::RemoteHostClosedError));
        QCOMPARE(m_cloud.requests(key).size(), 1);
        QVERIFY(http.response().isEmpty());
    }

    // A query only reads, so the network layer may send it again when the connection is cut
    // before its reply: the caller gets the answer of the second copy. Its body is the signed
    // form the cloud checks, as for any post.
    void aQueryCutBeforeTheReplyIsSentAgain()
    {
        const QString method = QStringLiteral("api.pos.inventory.itemForRetail.find");
        m_cloud.setHandler(method, [](const FakeCloud::Request &request) {
            // The handler echoes pageNumber, so the result shows which copy's parameters were
            // answered.
            return QJsonObject { { "result", QJsonArray { request.param("pageNumber") } } };
        });
        m_cloud.dropConnection(method, 1);
        // The network layer sends a request again only while its connection to the host has
        // attempts left; the cuts of the tests before used them up, so this one starts afresh.
        POS_Http::threadManager()->clearConnectionCache();

        POS_Http http(method, QJsonObject { { "pageNumber", "3" } });
        // Marking the call as a query is what allows the resend. Both recorded copies carry a
        // valid signature, and the answer is "3" from the second.
        http.setQuery(true);
        QCOMPARE(http.post(true), 0);
        QCOMPARE(http.result(), QJsonArray { "3" });
        const QVector<FakeCloud::Request> requests = m_cloud.requests(method);
        QCOMPARE(requests.size(), 2);
        for (const FakeCloud::Request &request : requests)
            QVERIFY(request.signatureValid);
    }

    // Every call has a time limit: a reply that does not come in time is a network failure.
    void callRunsOutOfTime_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::newRow("waiting") << true;
        QTest::newRow("not waiting") << false;
    }
    void callRunsOutOfTime()
    {
        QFETCH(bool, sync);
        // A 0.3 s limit against a 20 s delay, so the limit must end the call.
        Deploy::setValue(QStringLiteral("api/timeoutSeconds"), QStringLiteral("0.3"));
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) { return QJsonObject(); });
        m_cloud.delayReply(demoMethod, 20000);

        POS_Http http(demoMethod, QJsonObject());
        QSignalSpy done(&http, SIGNAL(signal_request_done(int, QString)));
        QElapsedTimer clock;
        clock.start();
        if (sync) {
            // Waiting returns TimeoutError directly. Not waiting returns 0 and reports it by
            // signal. Both emit the done signal once, well under 15 s, and write no log entry.
            QCOMPARE(http.post(true), int(QNetworkReply::TimeoutError));
        } else {
            QCOMPARE(http.post(false), 0);
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
        }
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), int(QNetworkReply::TimeoutError));
        QCOMPARE(m_cloud.requests(demoMethod).size(), 1);
        QVERIFY2(newLog().isEmpty(), newLog().constData());

        // A download has the same limit.
        m_cloud.setStatic(QStringLiteral("/slow.png"), "png");
        m_cloud.delayReply(QStringLiteral("/slow.png"), 20000);
        POS_Http picture(m_cloud.baseUrl() + QStringLiteral("/slow.png"));
        QCOMPARE(picture.download(true), int(QNetworkReply::TimeoutError));
    }

    void timeLimitSetting_data()
    {
        QTest::addColumn<QString>("setting"); // "-": not set
        QTest::addColumn<int>("ms");
        // Unset, empty, zero, negative or non-numeric settings fall back to 30000 ms. Surrounding
        // blanks are ignored and fractions count: " 2.5 " gives 2500.
        QTest::newRow("not set") << "-" << 30000;
        QTest::newRow("seconds") << "45" << 45000;
        QTest::newRow("fraction") << " 2.5 " << 2500;
        QTest::newRow("empty") << "" << 30000;
        QTest::newRow("zero") << "0" << 30000;
        QTest::newRow("negative") << "-5" << 30000;
        QTest::newRow("not a number") << "abc" << 30000;
    }
    void timeLimitSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, ms);
        // "-" leaves the setting absent; init() already reset whatever the previous row set.
        if (setting != "-")
            Deploy::setValue(QStringLiteral("api/timeoutSeconds"), setting);
        QCOMPARE(POS_Http::timeoutMs(), ms);
    }

    // Calls of one thread share that thread's network manager; another thread has its own, which
    // goes when that thread ends. A reply belongs to its call and goes with it.
    void oneNetworkManagerPerThread()
    {
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", QJsonArray { 1 } } };
        });
        QNetworkAccessManager *mine = POS_Http::threadManager();
        QVERIFY(mine);
        // Repeated calls in one thread return the same manager.
        QCOMPARE(POS_Http::threadManager(), mine);

        QNetworkAccessManager *theirs = nullptr;
        QPointer<QNetworkAccessManager> theirsAlive;
        int code = -99;
        // The worker gets its own manager. The QPointer shows it is destroyed once the thread
        // ends, while the main thread's manager is unchanged.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            theirs = POS_Http::threadManager();
            theirsAlive = theirs;
            POS_Http http(demoMethod, QJsonObject());
            code = http.post(true);
        }));
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QVERIFY(worker->wait(5000));
        QCOMPARE(code, 0);
        QVERIFY(theirs && theirs != mine);
        QVERIFY(theirsAlive.isNull());
        QCOMPARE(POS_Http::threadManager(), mine);

        // With a 5 s delay the reply is still open when the client is deleted. Deleting the client
        // destroys its reply and leaves no reply under the manager.
        m_cloud.delayReply(demoMethod, 5000);
        auto *http = new POS_Http(demoMethod, QJsonObject());
        http->post(false);
        QPointer<QNetworkReply> reply = http->getReply();
        QVERIFY(reply);
        // Two requests: one from the worker thread and this one.
        QTRY_COMPARE(m_cloud.requests(demoMethod).size(), 2);
        delete http;
        QVERIFY(reply.isNull());
        QVERIFY(mine->findChildren<QNetworkReply *>().isEmpty());
    }

    void connectionRefused()
    {
        // Nothing answers at this address. No bytes, no message and no log entry result, and
        // init() restores the router for the next test.
        API_ROUTER_URL = FakeCloud::refusedRouterUrl();

        POS_Http http(demoMethod, QJsonObject());
        QCOMPARE(http.post(true), int(QNetworkReply::ConnectionRefusedError));
        QVERIFY(http.replyBytes().isEmpty());
        QVERIFY(http.errorMessage().isEmpty());
        QVERIFY(newLog().isEmpty());
    }

    // Asynchronous: 0 at once, then both signals with the code and the unwrapped reply.
    void asynchronousPost()
    {
        // Both signal overloads fire once with code 0 and the unwrapped text. The result is filled
        // as well.
        m_cloud.setWrapInBody(true);
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) {
            return QJsonObject { { "result", QJsonArray { "a" } } };
        });
        POS_Http http(demoMethod, QJsonObject());
        QSignalSpy textSpy(&http, SIGNAL(signal_request_done(int, QString)));
        QSignalSpy bytesSpy(&http, SIGNAL(signal_request_done(int, QByteArray)));
        QCOMPARE(http.post(false), 0);
        QVERIFY(http.getReply());
        QCOMPARE(textSpy.count(), 0);
        QTRY_COMPARE(textSpy.count(), 1);
        QCOMPARE(bytesSpy.count(), 1);
        QCOMPARE(textSpy.at(0).at(0).toInt(), 0);
        QCOMPARE(textSpy.at(0).at(1).toString(), QStringLiteral(R"({"result":["a"]})"));
        QCOMPARE(bytesSpy.at(0).at(1).toByteArray(), QByteArray(R"({"result":["a"]})"));
        QCOMPARE(http.result(), QJsonArray { "a" });
    }

    // A reply of a client that is destroyed while waiting reaches nobody.
    void destroyedWhileWaiting()
    {
        // The reply is held 100 ms, and the client is deleted after the cloud has the request but
        // before the reply comes.
        m_cloud.delayReply(demoMethod, 100);
        m_cloud.setHandler(demoMethod, [](const FakeCloud::Request &) { return QJsonObject(); });
        int replies = 0;
        {
            auto *http = new POS_Http(demoMethod, QJsonObject());
            connect(http, QOverload<int, QString>::of(&POS_Http::signal_request_done),
                [&replies] { ++replies; });
            http->post(false);
            QTRY_COMPARE(m_cloud.requests(demoMethod).size(), 1);
            delete http;
        }
        POS_Http probe(demoMethod, QJsonObject());
        // Removing the delay lets the probe answer promptly. Waiting on it runs the event loop
        // long enough for the earlier held reply to arrive, yet the counter stays 0.
        m_cloud.clearFailures();
        QCOMPARE(probe.post(true), 0);
        QCOMPARE(replies, 0);
    }

    void download()
    {
        // 29 bytes starting with the PNG signature. Not being JSON, the download returns -1 but
        // keeps the bytes. The last progress signal reports all 29, and the request is a GET.
        const QByteArray picture("\x89PNG\r\n\x1a\n-not-really-a-picture", 29);
        m_cloud.setStatic(QStringLiteral("/pics/1.png"), picture, "image/png");

        POS_Http http(m_cloud.baseUrl() + QStringLiteral("/pics/1.png"));
        QCOMPARE(http.getUrl(), m_cloud.baseUrl() + QStringLiteral("/pics/1.png"));
        QSignalSpy progress(&http, &POS_Http::signal_downloadProgress);
        QCOMPARE(http.download(true), -1); // not JSON: callers judge by the bytes
        QCOMPARE(http.replyBytes(), picture);
        QVERIFY(progress.count() >= 1);
        QCOMPARE(progress.last().at(0).toLongLong(), qlonglong(picture.size()));
        QCOMPARE(m_cloud.lastRequest().httpMethod, QByteArray("GET"));

        // The argument wins over the constructor's address.
        m_cloud.setStatic(QStringLiteral("/ping"), "{\"body\":\"{\\\"ok\\\":1}\"}", "text/json");
        QCOMPARE(http.download(true, m_cloud.baseUrl() + QStringLiteral("/ping")), 0);
        QCOMPARE(http.replyText(), QStringLiteral("{\"ok\":1}"));

        QCOMPARE(http.download(true, m_cloud.baseUrl() + QStringLiteral("/missing")),
            int(QNetworkReply::ContentNotFoundError));
    }

    void downloadWithoutAddressSendsNothing()
    {
        // With no address, download returns 0 whether waiting or not, creates no reply and sends
        // nothing.
        POS_Http http(QString(), nullptr);
        QCOMPARE(http.download(true), 0);
        QCOMPARE(http.download(false, QString()), 0);
        QVERIFY(!http.getReply());
        QCOMPARE(m_cloud.requests().size(), 0);
    }

    // Bare JSON to an address outside the router: no signature, no timestamp.
    void postJson()
    {
        // The cloud receives exactly the parameters, with no signature or timestamp added. The
        // body is their compact JSON, though the content-type header still says form-urlencoded.
        QJsonObject seen;
        m_cloud.setPathHandler(QStringLiteral("/nutrition"), [&seen](const FakeCloud::Request &r) {
            seen = r.json;
            return QJsonObject { { "result", QJsonArray { "done" } } };
        });
        POS_Http http { QString(), QJsonObject() };
        http.setApiUrl(m_cloud.baseUrl() + QStringLiteral("/nutrition"));
        const QJsonObject order { { "orderNo", "A&B 1" }, { "lines", QJsonArray { 1, 2 } } };
        http.setParams(order);
        QCOMPARE(http.postJson(true), 0);
        QCOMPARE(seen, order);
        const FakeCloud::Request request = m_cloud.lastRequest(QStringLiteral("/nutrition"));
        QCOMPARE(request.body, QJsonDocument(order).toJson(QJsonDocument::Compact));
        QCOMPARE(
            request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(http.result(), QJsonArray { "done" });
    }
};

POS_TEST_GUILESS_MAIN(TestHttpReply)

#include "tst_httpreply.moc"
