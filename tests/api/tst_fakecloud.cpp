// The fake cloud that the other tests and tools/fakecloud rely on: its own signature check,
// arranged failures, sessions, data folders and the demo shop.
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "core/ids.h"
#include "records/LoginRecords.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"
#include "support/fakecloud.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString md5(const QString &text, bool upper)
{
    // Hex MD5 of the UTF-8 text. The signature below needs upper case, while the demo login's
    // password is sent in lower case.
    const QByteArray hex = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(upper ? hex.toUpper() : hex);
}

// Posts a form written by hand and returns the reply's bytes.
QByteArray postFormBytes(const QString &url, const QByteArray &body)
{
    // The manager lives only for this call. The local event loop blocks until the reply finishes,
    // so the bytes are read while the manager still exists.
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(url) };
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->readAll();
}

// The same, for a reply object.
QJsonObject postForm(const QString &url, const QByteArray &body)
{
    // A reply that is not JSON, or that is a JSON array, comes back as an empty object, since
    // QJsonDocument::object() gives an empty object for anything else.
    return QJsonDocument::fromJson(postFormBytes(url, body)).object();
}

} // namespace

// Each test runs against a fresh FakeCloud. Failures, sessions and loaded folders therefore never
// carry over from one test to the next.
class TestFakeCloud : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;
    // Held by pointer so that init() can replace the cloud before each test and cleanup() can
    // destroy it after.
    std::unique_ptr<FakeCloud> m_cloud;
    // Counts only calls that reach the handler, so tests can tell arranged refusals apart from
    // requests that took effect.
    int m_applied = 0; // requests of "api.pos.demo" that reached its handler

private slots:
    void init()
    {
        // A new cloud drops everything the previous test arranged before it is started and made
        // the router.
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        // The tests below call POS_Http by method name and expect this cloud's answers, so the
        // cloud is made the router before any of them runs.
        m_cloud->useAsRouter();
        m_applied = 0;
        // Each handled call returns the running count as a string: the first gives "1", the second
        // "2".
        m_cloud->setHandler(QStringLiteral("api.pos.demo"), [this](const FakeCloud::Request &) {
            ++m_applied;
            return QJsonObject { { "id", QString::number(m_applied) } };
        });
    }
    void cleanup() { m_cloud.reset(); }

    // A form signed here by hand, with "+" for a blank as browsers send it, is accepted; the same
    // form with one field changed is not.
    void checksTheSignatureOnItsOwn()
    {
        // The same deploy settings the cloud verifies against, so a mismatch here would make every
        // signed request fail.
        const QString key = Deploy::value(QStringLiteral("api/appKey"));
        const QString secret = Deploy::value(QStringLiteral("api/appSecret"));
        // The signature is secret, then each name and decoded value except "sign", then secret
        // again, hashed as upper-case MD5. Here the names app_key, method and note appear in
        // alphabetical order, and the decoded note is "a b&c".
        const QString sign
            = md5(secret + "app_key" + key + "methodapi.pos.testnotea b&c" + secret, true);
        // "+" stands for the blank and "%26" for "&". The cloud must decode both before checking,
        // or the hash above would not match.
        const QByteArray form = "sign=" + sign.toLatin1() + "&app_key=" + key.toLatin1()
            + "&method=api.pos.test&note=a+b%26c";

        // The network test method answers with the bare JSON string "success".
        QCOMPARE(postFormBytes(m_cloud->routerUrl(), form), QByteArray(R"("success")"));
        QVERIFY(m_cloud->lastRequest().signatureValid);
        QCOMPARE(m_cloud->lastRequest().param("note"), QStringLiteral("a b&c"));

        // Changing one character of the note ("b" to "x") leaves the old signature behind. The
        // reply is the cloud's own invalid-signature code reply.
        QCOMPARE(postForm(m_cloud->routerUrl(), QByteArray(form).replace("a+b", "a+x")),
            FakeCloud::codeReply("isv.invalid-signature", "Invalid Signature"));
        QVERIFY(!m_cloud->lastRequest().signatureValid);
        // The refused request is recorded too, so both posts are counted.
        QCOMPARE(m_cloud->requests(QStringLiteral("api.pos.test")).size(), 2);
    }

    void unknownMethodAndPath()
    {
        // An unknown method gives -1 with the cloud's message. An unknown path gives HTTP 404,
        // reported as ContentNotFoundError.
        POS_Http call(QStringLiteral("api.pos.nothing"), QJsonObject());
        QCOMPARE(call.post(true), -1);
        QCOMPARE(call.errorMessage(), QStringLiteral("Invalid Method"));
        POS_Http get(m_cloud->baseUrl() + QStringLiteral("/nothing"));
        QCOMPARE(get.download(true), int(QNetworkReply::ContentNotFoundError));
    }

    // A failure arranged for a number of times runs out; the handler answers afterwards.
    void failuresRunOut()
    {
        // The first two demo calls get an error reply and never reach the handler. The arrangement
        // on a different method with a count of 0 is set alongside, and the demo calls below are
        // unaffected by it.
        m_cloud->failWithErrors(QStringLiteral("api.pos.demo"), QStringLiteral("busy"), 2);
        m_cloud->failWithCode(QStringLiteral("api.pos.other"), "E", "never used", 0);
        POS_Http call(QStringLiteral("api.pos.demo"), QJsonObject());
        QCOMPARE(call.post(true), -1);
        QCOMPARE(call.post(true), -1);
        QCOMPARE(m_applied, 0); // refused requests are not m_applied
        // The two arranged failures are used up, so this third post is handled and m_applied
        // becomes 1.
        QCOMPARE(call.post(true), 0);
        QCOMPARE(m_applied, 1);

        m_cloud->failWithHttpStatus(QStringLiteral("api.pos.demo"), 502);
        // Clearing removes the 502 before any call uses it, so the next post is handled normally.
        m_cloud->clearFailures(QStringLiteral("api.pos.demo"));
        QCOMPARE(call.post(true), 0);
    }

    // A slow reply is m_applied at once and answered later: a client that stops waiting has lost a
    // reply to a request that took effect.
    void slowReplyIsAppliedFirst()
    {
        // The next reply is held back 200 ms, once.
        m_cloud->delayReply(QStringLiteral("api.pos.demo"), 200, 1);
        POS_Http call(QStringLiteral("api.pos.demo"), QJsonObject());
        QSignalSpy done(&call, SIGNAL(signal_request_done(int, QString)));
        // Not waiting: the handler runs at once (m_applied reaches 1) while the done signal has
        // not yet fired. It arrives only after the delay, with code 0.
        call.post(false);
        QTRY_COMPARE(m_applied, 1);
        QCOMPARE(done.count(), 0);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), 0);
    }

    void sessions()
    {
        // From here on the cloud refuses calls without a valid session.
        m_cloud->setSessionCheck(true);

        // The session is static on POS_Http, so it is cleared first. The call then fails with
        // "missing Session".
        POS_Http::setSession(QString());
        POS_Http missing(QStringLiteral("api.pos.demo"), QJsonObject());
        QCOMPARE(missing.post(true), -1);
        QCOMPARE(missing.errorMessage(), QStringLiteral("missing Session"));

        POS_Http test(QStringLiteral("api.pos.test"), QJsonObject());
        test.post(true); // the network test needs no session
        QCOMPARE(test.replyText(), QStringLiteral(R"("success")"));

        // The cloud issues a session whose id value is non-zero; once set, the demo call passes.
        const QString session = m_cloud->openSession();
        QVERIFY(idValue(session) != 0);
        POS_Http::setSession(session);
        POS_Http open(QStringLiteral("api.pos.demo"), QJsonObject());
        QCOMPARE(open.post(true), 0);

        // Expiring makes the same session invalid, so the repeated post is refused with a
        // different message than a missing session.
        m_cloud->expireSessions();
        QCOMPARE(open.post(true), -1);
        QCOMPARE(open.errorMessage(), QStringLiteral("Invalid Session"));
        // Cleared because the session is shared by every POS_Http, and later tests expect none.
        POS_Http::setSession(QString());
    }

    // The demo shop of tools/fakecloud: the documented login works and the terminal record is
    // complete enough for a login.
    void demoShop()
    {
        // loadFolder returns false and fills the error text when the folder cannot be loaded.
        QString error;
        QVERIFY2(
            m_cloud->loadFolder(QStringLiteral(POS_SOURCE_DIR "/tools/fakecloud/demo"), &error),
            qPrintable(error));

        PosLoginRequest login;
        login.setUserAccount(QStringLiteral("demo"));
        login.setTenantNumber(QStringLiteral("1001"));
        // The demo account expects the password as a lower-case MD5 hex digest of the plain text.
        login.setPassword(md5(QStringLiteral("123456"), false));
        POS_Http call(login.method, login.toJsonObject());
        QCOMPARE(call.post(true), 0);
        const Passport passport(call.response().value("passport").toObject());
        QVERIFY(idValue(passport.getId()) != 0);
        QCOMPARE(passport.getTenantNumber(), QStringLiteral("1001"));
        QVERIFY(!passport.getUserId().isEmpty());

        // Any other password's digest is refused with -1.
        login.setPassword(md5(QStringLiteral("654321"), false));
        POS_Http wrong(login.method, login.toJsonObject());
        QCOMPARE(wrong.post(true), -1);

        // The device lookup needs no parameters here. The demo record carries non-zero ids for
        // pos, shop and template, and at least one shop account.
        POS_Http detail(QStringLiteral("api.pos.posDetail.getByDeviceId"), QJsonObject());
        QCOMPARE(detail.post(true), 0);
        const PosDetail record(detail.response());
        QVERIFY(idValue(record.getPos().getId()) != 0);
        QVERIFY(idValue(record.getShop().getId()) != 0);
        QVERIFY(idValue(record.getTemplate().getId()) != 0);
        QVERIFY(!record.getShopAccountList().isEmpty());

        POS_Http goods(QStringLiteral("api.pos.inventory.itemForRetail.find"), QJsonObject());
        QCOMPARE(goods.post(true), 0);
        // The retail item list is complete: its length equals the reported totalCount.
        QCOMPARE(goods.result().size(), goods.response().value("totalCount").toInt());

        // The demo folder also serves a plain page, fetched by address rather than by method.
        POS_Http page(m_cloud->baseUrl() + QStringLiteral("/test.html"));
        page.download(true);
        QVERIFY(page.replyBytes().contains("<html>"));
    }

    // A data folder's fixed reply names the cloud's own address as "${baseUrl}", wherever the
    // text sits in the reply; other texts and values stay as written.
    void dataFolderRepliesNameTheCloudsAddress()
    {
        // A reply file is named after the method it answers plus ".json".
        QDir(m_appDir.appDir()).mkpath(QStringLiteral("own"));
        QFile reply(m_appDir.appPath(QStringLiteral("own/api.pos.addresses.json")));
        QVERIFY(reply.open(QIODevice::WriteOnly));
        // "$baseUrl" without braces stays as written. Occurrences inside nested objects, arrays
        // and the middle of a string ("x…y") are all replaced.
        reply.write(R"({ "picture": "${baseUrl}/pics/1.png", "count": 2, "plain": "$baseUrl",
                         "list": [ { "url": "${baseUrl}" }, "x${baseUrl}y" ] })");
        reply.close();
        QString error;
        QVERIFY2(m_cloud->loadFolder(m_appDir.appPath(QStringLiteral("own")), &error),
            qPrintable(error));

        POS_Http call(QStringLiteral("api.pos.addresses"), QJsonObject());
        QCOMPARE(call.post(true), 0);
        const QString base = m_cloud->baseUrl();
        // The substituted address carries the cloud's actual port.
        QVERIFY(base.endsWith(":" + QString::number(m_cloud->port())));
        QCOMPARE(call.response(),
            (QJsonObject { { "picture", base + "/pics/1.png" }, { "count", 2 },
                { "plain", "$baseUrl" },
                { "list", QJsonArray { QJsonObject { { "url", base } }, "x" + base + "y" } } }));
    }

    void dataFolderErrors()
    {
        QString error;
        // A folder that does not exist fails, and the error names it.
        QVERIFY(!m_cloud->loadFolder(m_appDir.appPath(QStringLiteral("missing")), &error));
        QVERIFY(error.contains(QStringLiteral("missing")));

        QDir(m_appDir.appDir()).mkpath(QStringLiteral("data"));
        QFile bad(m_appDir.appPath(QStringLiteral("data/api.pos.demo.json")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A file that is not valid JSON makes the whole load fail, with the error naming that
        // file.
        bad.write("{ not json");
        bad.close();
        QVERIFY(!m_cloud->loadFolder(m_appDir.appPath(QStringLiteral("data")), &error));
        QVERIFY(error.contains(QStringLiteral("api.pos.demo.json")));
    }
};

POS_TEST_GUILESS_MAIN(TestFakeCloud)

#include "tst_fakecloud.moc"
