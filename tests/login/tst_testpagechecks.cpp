// What the login window starts when the maker's test page has loaded: the update check once per
// process, then the location query and the clock setting; nothing more when the updater took over.
#include "core/deploy.h"
#include "core/version.h"
#include "login/TestPageChecks.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/ntpresponder.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QFile>
#include <QJsonDocument>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// The update manifest path under the update base URL; its request count shows whether the update
// check ran.
const QString manifestPath = QStringLiteral("/pos/win_std/install/version.json");
const QString locationPath = QStringLiteral("/service/getIpInfo.php");
// The time the NTP responder reports; the clock hook is expected to receive exactly this value.
const QDateTime serverTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC);

// A minimal manifest holding only a version, serialised as JSON bytes.
QByteArray manifestBytes(const QString &version)
{
    return QJsonDocument(QJsonObject { { "version", version } }).toJson();
}

} // namespace

class TestTestPageChecks : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // One fake cloud serves both the manifest and the location service, so both base URLs point at
    // it.
    std::unique_ptr<FakeCloud> m_cloud;
    // A local UDP time server answering with the reply built from serverTime; its request list
    // counts the clock queries.
    std::unique_ptr<NtpResponder> m_timeServer;
    // Every UTC time handed to the system clock hook, recorded instead of changing the machine's
    // clock.
    QList<QDateTime> m_clockSettings;
    // Codes handed to the exit hook, recorded instead of ending the test process.
    QList<int> m_exitCodes;

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        m_dir.reset(new TempAppDir);
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        // The location reply has no "code" key and carries region 440000 and city 440300.
        m_cloud->setStatic(locationPath, R"({"data":{"region_id":"440000","city_id":"440300"}})");
        m_timeServer.reset(new NtpResponder);
        QVERIFY(m_timeServer->start());
        m_timeServer->setAnswer(NtpResponder::serverReply(serverTime));
        Deploy::setValue("update/baseUrl", m_cloud->baseUrl());
        Deploy::setValue("location/baseUrl", m_cloud->baseUrl());
        // Three server entries all name the local responder, so one clock-setting run is expected
        // to send three requests.
        Deploy::setValue("ntp/servers", "127.0.0.1,127.0.0.1,127.0.0.1");
        Deploy::setValue("ntp/port", QString::number(m_timeServer->port()));

        m_clockSettings.clear();
        m_exitCodes.clear();
        // The hook reports success, so the first clock setting counts as done.
        Platform::setSystemClockFunction([this](const QDateTime &utc) {
            m_clockSettings.append(utc);
            return true;
        });
        Platform::setExitProcessFunction([this](int code) { m_exitCodes.append(code); });
        // The session flags are reset so each test behaves like a fresh process: the check is
        // enabled and not yet done, and the clock is not set.
        PosSession::current().updateCheckEnabled = true;
        PosSession::current().updateCheckDone = false;
        PosSession::current().systemClockSet = false;
        PosSession::current().locationRegionId.clear();
        PosSession::current().locationCityId.clear();
    }
    void cleanup()
    {
        DialogDriver::reset();
        // Hooks go back to nullptr; the servers and app folder are destroyed after them, in
        // reverse order of creation.
        Platform::setSystemClockFunction(nullptr);
        Platform::setExitProcessFunction(nullptr);
        PosSession::current().updateCheckDone = false;
        PosSession::current().systemClockSet = false;
        PosSession::current().locationRegionId.clear();
        PosSession::current().locationCityId.clear();
        m_timeServer.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void allThreeRunAndTheUpdateCheckOnlyOnce()
    {
        // The manifest offers the app's own version, so the update check finds nothing and the
        // other checks go ahead.
        m_cloud->setStatic(manifestPath, manifestBytes(appFileVersion()));

        QObject window;
        // runTestPageChecks returns at once; updateCheckDone is already set, while the request,
        // the location reply and the clock queries are awaited with QTRY.
        runTestPageChecks(&window);
        QVERIFY(PosSession::current().updateCheckDone);
        QTRY_COMPARE(m_cloud->requests(manifestPath).size(), 1);
        QTRY_COMPARE(PosSession::current().locationCityId, QStringLiteral("440300"));
        QCOMPARE(PosSession::current().locationRegionId, QStringLiteral("440000"));
        QTRY_COMPARE(m_timeServer->requests().size(), 3);
        // The clock sockets are children of the window and are gone once the time queries finish.
        QTRY_COMPARE(window.findChildren<QUdpSocket *>().size(), 0);
        // Exactly one clock setting, carrying the server's time.
        QCOMPARE(m_clockSettings, QList<QDateTime> { serverTime });

        // A second login window in the same process: no second update check, no second clock
        // setting.
        QObject secondWindow;
        // A second window reuses the same session, so the flags set by the first run stay in
        // force.
        runTestPageChecks(&secondWindow);
        // The manifest count stays at 1 because the update check ran already; the location query
        // and the three time queries run again, giving 2 and 6 in all.
        QCOMPARE(m_cloud->requests(manifestPath).size(), 1);
        QTRY_COMPARE(m_cloud->requests(locationPath).size(), 2);
        QTRY_COMPARE(m_timeServer->requests().size(), 6);
        QTRY_COMPARE(secondWindow.findChildren<QUdpSocket *>().size(), 0);
        // The time servers were asked again, yet the clock hook is not called a second time.
        QCOMPARE(m_clockSettings.size(), 1);
        QVERIFY(m_exitCodes.isEmpty());
    }

    void nothingMoreStartsWhenTheUpdaterRuns()
    {
        // An executable shell script at the updater's path exits 0, so starting the updater
        // succeeds.
        QFile updater(m_dir->appPath("update.exe"));
        QVERIFY(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\nexit 0\n");
        updater.close();
        QVERIFY(updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A manifest version far above the app's own makes the check offer an update.
        m_cloud->setStatic(manifestPath, manifestBytes("999.0.0"));

        // The offer is answered yes, so the updater starts and the exit hook records 0.
        auto offer = DialogDriver::answerMessage("btn_yes");
        QObject window;
        runTestPageChecks(&window);
        QTRY_COMPARE(m_exitCodes, QList<int> { 0 });
        QVERIFY2(offer->ok(), qPrintable(offer->failure));
        // The finished check goes; no location query, no clock sockets follow it.
        QTRY_COMPARE(window.findChildren<QObject *>().size(), 0);
        // 200 ms gives a location query time to reach the fake cloud, had one been started.
        QTest::qWait(200);
        QCOMPARE(m_cloud->requests(locationPath).size(), 0);
        QCOMPARE(window.findChildren<QObject *>().size(), 0);
    }
};

POS_TEST_MAIN(TestTestPageChecks)
#include "tst_testpagechecks.moc"
