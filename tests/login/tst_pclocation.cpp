// The PC location: which replies give region and city ids, and the query against the fake cloud
// serving the location service's path, a broken reply and a closed port.
#include "api/POS_Http.h"
#include "core/deploy.h"
#include "login/PcLocation.h"
#include "session/PosSession.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The path the location query requests under the configured base URL; the fake cloud serves
// replies and counts requests only per path, so every test here uses this exact string.
const QString locationPath = QStringLiteral("/service/getIpInfo.php");
// A well-formed reply with both ids as JSON strings under "data"; the rows and the service test
// expect region_id 330000 and city_id 330100 to come back from it.
const QByteArray validReply
    = R"({"code":0,"data":{"ip":"203.0.113.7","region":"浙江","region_id":"330000","city":"杭州","city_id":"330100"}})";

} // namespace

// All tests share PosSession::current(), so cleanup empties both ids after each one and no
// expected value leaks into the next test.
class TestPcLocation : public QObject
{
    Q_OBJECT

    // Runs the query and waits for its reply to be applied; the ids start as leftovers of an
    // earlier reply.
    void runQuery()
    {
        // Non-empty ids are seeded first so that the comparisons afterwards show the reply
        // replaced them; an empty result must come from the query, not from an untouched session.
        PosSession::current().locationRegionId = QStringLiteral("old region");
        PosSession::current().locationCityId = QStringLiteral("old city");
        // QPointer turns null once the query object is deleted; the wait below relies on the query
        // deleting itself after its reply has been applied to the session.
        QPointer<POS_Http> query = startLocationQuery();
        QVERIFY(query);
        // QTRY_VERIFY keeps the event loop running (5 s by default), which lets the HTTP reply
        // arrive and the query finish and delete itself.
        QTRY_VERIFY(query.isNull());
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    void cleanup()
    {
        PosSession::current().locationRegionId.clear();
        PosSession::current().locationCityId.clear();
    }

    // Each row gives the transfer code and the body passed to the parser, and the two ids expected
    // back; an empty expected string means that id is not set.
    void parse_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("regionId");
        QTest::addColumn<QString>("cityId");

        const QString valid = QString::fromUtf8(validReply);
        QTest::newRow("valid") << 0 << valid << "330000"
                               << "330100";
        // The API client judges a reply with a "code" key as no success; it is still an answer.
        QTest::newRow("judged -1 by the API client") << -1 << valid << "330000"
                                                     << "330100";
        // A reply without "code" and without region_id still yields its city_id, so the parser
        // reads each id on its own.
        QTest::newRow("city only") << 0 << R"({"data":{"city_id":"110100"}})"
                                   << ""
                                   << "110100";
        QTest::newRow("no data") << 0 << R"({"code":1,"msg":"busy"})"
                                 << ""
                                 << "";
        QTest::newRow("data not an object") << 0 << R"({"data":"330000"})"
                                            << ""
                                            << "";
        // A number or null in place of an id is not taken: only JSON strings count, and both ids
        // come back empty.
        QTest::newRow("ids not texts") << 0 << R"({"data":{"region_id":330000,"city_id":null}})"
                                       << ""
                                       << "";
        QTest::newRow("garbage") << -1 << "<html>502 Bad Gateway</html>"
                                 << ""
                                 << "";
        QTest::newRow("empty") << 0 << ""
                               << ""
                               << "";
        // A QNetworkReply error code marks a failed transfer, so even the valid body gives no ids,
        // unlike the -1 row whose body is still used.
        QTest::newRow("transfer error with a body")
            << int(QNetworkReply::InternalServerError) << valid << ""
            << "";
    }
    void parse()
    {
        QFETCH(int, code);
        QFETCH(QString, response);
        QFETCH(QString, regionId);
        QFETCH(QString, cityId);
        // parseLocationReply is called directly, with no network involved, so only its mapping
        // from (code, body) to ids is checked.
        const PcLocation location = parseLocationReply(code, response);
        QCOMPARE(location.regionId, regionId);
        QCOMPARE(location.cityId, cityId);
    }

    void queryUrlIsConfigured()
    {
        // A fresh TempAppDir starts with no deploy setting, so the first comparison reads the
        // built-in default base URL.
        TempAppDir dir;
        QCOMPARE(locationQueryUrl(),
            QStringLiteral("https://ip.example.net/service/getIpInfo.php?ip=myip"));
        // The base URL ends with a slash while the path begins with one; the expected result shows
        // they are joined with a single slash and "?ip=myip" is appended.
        Deploy::setValue("location/baseUrl", "http://127.0.0.1:8080/");
        QCOMPARE(locationQueryUrl(),
            QStringLiteral("http://127.0.0.1:8080/service/getIpInfo.php?ip=myip"));
    }

    void queryAgainstTheService()
    {
        TempAppDir dir;
        FakeCloud cloud;
        QVERIFY(cloud.start());
        // The valid reply is served at the location path, so the real HTTP client and parser
        // together must fill both ids.
        cloud.setStatic(locationPath, validReply, "application/json");
        Deploy::setValue("location/baseUrl", cloud.baseUrl());

        runQuery();
        QCOMPARE(PosSession::current().locationRegionId, QStringLiteral("330000"));
        QCOMPARE(PosSession::current().locationCityId, QStringLiteral("330100"));
        // One GET carrying the query "ip=myip" shows the query contacts the service exactly once
        // and adds no extra request.
        QCOMPARE(cloud.requests(locationPath).size(), 1);
        QCOMPARE(cloud.lastRequest(locationPath).httpMethod, QByteArray("GET"));
        QCOMPARE(cloud.lastRequest(locationPath).query, QStringLiteral("ip=myip"));
    }

    void failedQueryEmptiesTheIds_data()
    {
        QTest::addColumn<QString>("failure");
        // "text" serves a non-JSON body, "status" answers HTTP 500, and "refused" points the base
        // URL at a port where nothing listens.
        QTest::newRow("garbage") << "text";
        QTest::newRow("server error") << "status";
        QTest::newRow("nothing listening") << "refused";
    }
    void failedQueryEmptiesTheIds()
    {
        QFETCH(QString, failure);
        TempAppDir dir;
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.setStatic(locationPath, validReply, "application/json");
        Deploy::setValue("location/baseUrl", cloud.baseUrl());
        // The valid reply was registered first and is then overridden, so empty ids can only come
        // from the injected failure; for "refused", only scheme, host and port are kept because
        // locationQueryUrl adds the path and query itself.
        if (failure == "text")
            cloud.failWithText(locationPath, "<html>busy</html>");
        else if (failure == "status")
            cloud.failWithHttpStatus(locationPath, 500);
        else
            Deploy::setValue("location/baseUrl",
                QUrl(FakeCloud::refusedRouterUrl())
                    .adjusted(QUrl::RemovePath | QUrl::RemoveQuery)
                    .toString());

        // runQuery seeds the old ids, so empty ids afterwards show that a failed query clears them
        // instead of leaving the stale values.
        runQuery();
        QCOMPARE(PosSession::current().locationRegionId, QString());
        QCOMPARE(PosSession::current().locationCityId, QString());
    }
};

POS_TEST_GUILESS_MAIN(TestPcLocation)
#include "tst_pclocation.moc"
