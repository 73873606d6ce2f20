// The update check: version comparison, which tills a manifest offers an update, the manifest read
// from the fake cloud (in time, late, broken), and what happens when the updater does or does not
// start.
#include "core/deploy.h"
#include "core/version.h"
#include "login/UpdateCheck.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "storage/PosSettingTable.h"
#include "storage/posdbsetup.h"
#include "support/dialogdriver.h"
#include "support/fakecloud.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// The manifest path under the update base URL; the fake cloud serves and counts requests here.
const QString manifestPath = QStringLiteral("/pos/win_std/install/version.json");

// The own version with its last part moved by delta, e.g. "1.0.1" for +1 on "1.0.0".
QString ownVersionPlus(int delta)
{
    // Only the last dot-separated part of the app's version changes; toInt turns a non-numeric
    // last part into 0 before delta is added.
    QStringList parts = appFileVersion().split('.');
    parts.last() = QString::number(parts.last().toInt() + delta);
    return parts.join('.');
}

// A minimal manifest holding only a version, as JSON bytes.
QByteArray manifestBytes(const QString &version)
{
    return QJsonDocument(QJsonObject { { "version", version } }).toJson();
}

// True only if every byte was written and the permissions were applied; used to place updater
// scripts.
bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && file.setPermissions(permissions);
}

// Owner-only permissions; notExecutable drops ExeOwner so that the file cannot be started.
const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions notExecutable = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// Runs a check and waits for its outcome (-1 when none came within 10 s).
UpdateCheck::Outcome outcomeOf(UpdateCheck &check)
{
    // -1 stands for "no outcome yet"; the wait below ends on any other value.
    int outcome = -1;
    // Connected before start, so an outcome emitted during start itself is caught as well.
    const QMetaObject::Connection connection = QObject::connect(&check, &UpdateCheck::finished,
        [&outcome](UpdateCheck::Outcome result) { outcome = result; });
    check.start();
    // qWaitFor keeps the event loop running until the outcome arrives or 10 s pass.
    const bool came = QTest::qWaitFor([&outcome] { return outcome != -1; }, 10000);
    // Disconnecting stops a later finished signal from the same check, when a test starts it
    // again, from writing through the lambda to this returned local.
    QObject::disconnect(connection);
    if (!came)
        qWarning("the update check gave no outcome");
    // On time-out this returns Outcome(-1), which matches no expected outcome, so the test's
    // comparison fails after the warning.
    return UpdateCheck::Outcome(outcome);
}

// Lets a test pass a temporary UpdateCheck(); inside, the named parameter is an lvalue and goes to
// the overload above.
UpdateCheck::Outcome outcomeOf(UpdateCheck &&check)
{
    return outcomeOf(check);
}

class TestUpdateCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    // A fresh fake cloud per test; init points the update base URL at it.
    std::unique_ptr<FakeCloud> m_cloud;
    // Codes handed to the exit hook; an empty list means the process would have gone on.
    QList<int> m_exitCodes;

    // A message box the check must not show: answered (and so recorded) should it show.
    DialogDriver::AnswerPtr guardAgainstMessages()
    {
        // Tests check that answered stays false to show that no message box appeared.
        return DialogDriver::answerMessage("btn_yes", 1500);
    }

    // Saves a terminal detail whose shop.id is the given text under "posDetail"; the local-update
    // rows depend on it.
    void storeShopId(const QString &shopId)
    {
        const QJsonObject detail { { "shop", QJsonObject { { "id", shopId } } } };
        QVERIFY(PosSettingTable().setValue(
            "posDetail", QString::fromUtf8(QJsonDocument(detail).toJson()), "1"));
    }

    // A shell script in the application directory that leaves "ran" beside itself when it runs.
    QString markerPath() const { return m_dir->appPath("ran"); }
    // The script writes its argument count ("$#") into the marker, so the marker's content shows
    // how many arguments the updater received.
    QByteArray markerScript() const
    {
        return "#!/bin/sh\necho \"$#\" > '" + markerPath().toUtf8() + "'\n";
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void init()
    {
        // Each test gets a fresh app folder and database, so a shop id stored by one row is absent
        // in the next.
        m_dir.reset(new TempAppDir);
        QVERIFY(preparePosDatabase());
        m_cloud.reset(new FakeCloud);
        QVERIFY(m_cloud->start());
        Deploy::setValue("update/baseUrl", m_cloud->baseUrl());
        m_exitCodes.clear();
        // The exit hook records codes, so an updater start that ends the process only adds 0 to
        // the list.
        Platform::setExitProcessFunction([this](int code) { m_exitCodes.append(code); });
        PosSession::current().updateCheckEnabled = true;
        PosSession::current().updateCheckDone = false;
    }
    void cleanup()
    {
        DialogDriver::reset();
        Platform::setExitProcessFunction(nullptr);
        PosSession::current().updateCheckEnabled = true;
        PosSession::current().updateCheckDone = false;
        m_cloud.reset();
        m_dir.reset();
    }

    void compareVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");

        // compareVersion gives 1, 0 or -1, comparing dot-separated parts as numbers from left to
        // right.
        QTest::newRow("equal") << "1.4.12"
                               << "1.4.12" << 0;
        QTest::newRow("first part newer") << "2.0.0"
                                          << "1.9.9" << 1;
        QTest::newRow("first part older") << "1.9.9"
                                          << "2.0.0" << -1;
        QTest::newRow("second part newer") << "1.3.0"
                                           << "1.2.9" << 1;
        QTest::newRow("second part older") << "1.2.9"
                                           << "1.3.0" << -1;
        // Parts compare as numbers: 10 is above 9, though as text "10" sorts before "9".
        QTest::newRow("third part newer, as numbers") << "1.2.10"
                                                      << "1.2.9" << 1;
        QTest::newRow("third part older, as numbers") << "1.2.9"
                                                      << "1.2.10" << -1;
        // Only as many parts as the shorter version has are compared: "1.3" beats "1.2.9" at the
        // second part.
        QTest::newRow("shorter newer") << "1.3"
                                       << "1.2.9" << 1;
        // "1.2" ties with "1.2.9" because the third part is never looked at; the next row shows
        // the same when the first version is longer.
        QTest::newRow("extra part not compared") << "1.2"
                                                 << "1.2.9" << 0;
        QTest::newRow("extra part of a not compared") << "1.2.9.1"
                                                      << "1.2.9" << 0;
        // Parts are not cut down to one byte: 300 stays above 45.
        QTest::newRow("part above 255") << "1.2.300"
                                        << "1.2.45" << 1;
        QTest::newRow("part above 255 older") << "1.2.45"
                                              << "1.2.300" << -1;
        // Parts wider than 32 or 64 bits still order correctly against smaller ones.
        QTest::newRow("part above 32 bits") << "1.0.4294967296"
                                            << "1.0.4294967295" << 1;
        QTest::newRow("part above 64 bits") << "1.0.18446744073709551616"
                                            << "1.0.9" << 1;
        // Leading zeros do not count: "02" equals "2".
        QTest::newRow("leading zeros") << "1.02.0"
                                       << "1.2.0" << 0;
        // A non-numeric part counts as 0: "x" ties with "0", then 5 beats 4.
        QTest::newRow("not a number counts as 0") << "1.x.5"
                                                  << "1.0.4" << 1;
        // "x" counts as 0 and so is below 1.
        QTest::newRow("not a number below 1") << "1.x"
                                              << "1.1" << -1;
        // An empty part between two dots also counts as 0.
        QTest::newRow("empty part counts as 0") << "1..2"
                                                << "1.0.2" << 0;
        // Empty text ranks below "1.0.0".
        QTest::newRow("empty text") << ""
                                    << "1.0.0" << -1;
    }
    void compareVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(::compareVersion(a, b), result);
    }

    void manifestAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        // https may go to any host, plain http only to loopback names, and other schemes or a URL
        // without a host are refused.
        QTest::newRow("https") << "https://download.pos.example.com/v.json" << true;
        QTest::newRow("http to a server") << "http://download.pos.example.com/v.json" << false;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/v.json" << true;
        QTest::newRow("http to localhost") << "http://localhost/v.json" << true;
        QTest::newRow("http to ::1") << "http://[::1]:80/v.json" << true;
        QTest::newRow("http to a look-alike") << "http://127.0.0.1.example.com/v.json" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/v.json" << false;
        QTest::newRow("file") << "file:///tmp/v.json" << false;
        QTest::newRow("no host") << "https:///v.json" << false;
    }
    void manifestAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isManifestUrlAllowed(QUrl(url)), allowed);
    }

    void manifestAddressIsConfigured()
    {
        // Deploy::reset drops any configured value, so the built-in https address is read.
        Deploy::reset();
        QCOMPARE(updateManifestUrl(),
            QUrl("https://download.pos.example.com/pos/win_std/install/version.json"));
        // A configured base with a port and trailing slash is joined with the manifest path using
        // a single slash.
        Deploy::setValue("update/baseUrl", "http://127.0.0.1:81/");
        QCOMPARE(updateManifestUrl(), QUrl("http://127.0.0.1:81/pos/win_std/install/version.json"));
    }

    void plainHttpToAServerIsNotRead()
    {
        // An http base to a non-loopback host is not requested: the check reports NoUpdate, shows
        // no message and logs the manifest's name.
        Deploy::setValue("update/baseUrl", "http://download.pos.example.com");
        auto guard = guardAgainstMessages();
        QCOMPARE(outcomeOf(UpdateCheck()), UpdateCheck::NoUpdate);
        QVERIFY(!guard->answered);
        QVERIFY(m_dir->logBytes().contains("version.json"));
    }

    void offeredVersion_data()
    {
        QTest::addColumn<QJsonObject>("manifest");
        QTest::addColumn<QString>("ownVersion");
        QTest::addColumn<QString>("storedShopId"); // null: no terminal record saved
        QTest::addColumn<QString>("offered");

        const QJsonObject newer { { "version", "1.2.10" } };
        // offeredVersion returns the manifest's version only when it is newer than the own
        // version, otherwise an empty string.
        QTest::newRow("newer") << newer << "1.2.9" << QString() << "1.2.10";
        QTest::newRow("same") << newer << "1.2.10" << QString() << "";
        QTest::newRow("older") << newer << "1.2.11" << QString() << "";
        // "1.2" ties with own "1.2.9", so nothing is offered.
        QTest::newRow("only an extra part")
            << QJsonObject { { "version", "1.2" } } << "1.2.9" << QString() << "";
        QTest::newRow("own part above 255 is not cut")
            << QJsonObject { { "version", "1.2.45" } } << "1.2.300" << QString() << "";
        // A manifest without "version" offers nothing.
        QTest::newRow("no version")
            << QJsonObject { { "shop_id", QJsonArray {} } } << "1.2.9" << QString() << "";

        // With localupdate true, only a till whose stored shop id appears in shop_id is offered,
        // and the version must still be newer.
        QJsonObject local = newer;
        local.insert("localupdate", true);
        local.insert("shop_id", QJsonArray { "101", "102" });
        QTest::newRow("listed shop") << local << "1.2.9"
                                     << "102"
                                     << "1.2.10";
        QTest::newRow("listed shop, not newer") << local << "1.2.10"
                                                << "102"
                                                << "";
        QTest::newRow("shop not listed") << local << "1.2.9"
                                         << "103"
                                         << "";
        // Without a stored terminal record there is no shop id, so a local update is not offered.
        QTest::newRow("never logged in online") << local << "1.2.9" << QString() << "";
        QTest::newRow("shop id 0") << local << "1.2.9"
                                   << "0"
                                   << "";
        QTest::newRow("shop id not a number") << local << "1.2.9"
                                              << "10x"
                                              << "";

        // shop_id entries given as JSON numbers do not match the stored text "102".
        QJsonObject numbers = local;
        numbers.insert("shop_id", QJsonArray { 101, 102 });
        QTest::newRow("ids must be texts") << numbers << "1.2.9"
                                           << "102"
                                           << "";

        // localupdate false or null offers the newer version to every till, whatever its shop id
        // and even with none stored.
        QJsonObject everyTill = local;
        everyTill.insert("localupdate", false);
        QTest::newRow("localupdate false") << everyTill << "1.2.9"
                                           << "103"
                                           << "1.2.10";
        everyTill.insert("localupdate", QJsonValue::Null);
        QTest::newRow("localupdate null") << everyTill << "1.2.9" << QString() << "1.2.10";
    }
    void offeredVersion()
    {
        QFETCH(QJsonObject, manifest);
        QFETCH(QString, ownVersion);
        QFETCH(QString, storedShopId);
        QFETCH(QString, offered);
        // A null shop id leaves the fresh database without a terminal record.
        if (!storedShopId.isNull())
            storeShopId(storedShopId);
        QCOMPARE(::offeredVersion(manifest, ownVersion), offered);
    }

    void updateStartsTheUpdaterAndEndsTheProcess()
    {
        // One above the own version in the last part, so the manifest is newer.
        const QString version = ownVersionPlus(1);
        m_cloud->setStatic(manifestPath, manifestBytes(version));
        // The marker script sits at the updater's path, so an actual start can be seen.
        QVERIFY(writeFile(m_dir->appPath("update.exe"), markerScript(), executable));

        // The offer is answered yes; the captured title and text are checked below.
        auto answer = DialogDriver::answerMessage("btn_yes");
        QCOMPARE(outcomeOf(UpdateCheck()), UpdateCheck::UpdaterStarted);
        QVERIFY2(answer->ok(), qPrintable(answer->failure));
        QCOMPARE(answer->title, QStringLiteral("版本更新"));
        // The message text carries the offered version.
        QCOMPARE(answer->text, QStringLiteral("新版本 %1,请更新!").arg(version));
        // Starting the updater ends the process with code 0, recorded by the exit hook.
        QCOMPARE(m_exitCodes, QList<int> { 0 });
        QCOMPARE(m_cloud->requests(manifestPath).size(), 1);
        QCOMPARE(m_cloud->lastRequest(manifestPath).httpMethod, QByteArray("GET"));

        // Started without arguments.
        QTRY_VERIFY(QFileInfo(markerPath()).size() > 0);
        // The updater is not waited for, so the marker is polled until it has content; "0" is the
        // $# it wrote.
        QFile marker(markerPath());
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll().trimmed(), QByteArray("0"));
    }

    void updaterThatDoesNotStartLetsTheLoginGoOn_data()
    {
        QTest::addColumn<QString>("program"); // the "update/program" setting; %APP%: the app folder
        QTest::addColumn<QString>("file"); // the script's path under the test's temporary folder
        QTest::addColumn<QByteArray>("script"); // "MARKER": the script that leaves a marker
        QTest::addColumn<bool>("isExecutable");

        const QByteArray marker("MARKER");
        // "missing" writes no file and "a folder" names the log folder instead of a file; in both
        // cases there is nothing to start.
        QTest::newRow("missing") << "update.exe" << QString() << QByteArray() << true;
        QTest::newRow("not executable") << "update.exe"
                                        << "app/update.exe" << marker << false;
        QTest::newRow("no interpreter")
            << "update.exe"
            << "app/update.exe" << QByteArray("#!/nonexistent/sh\n") << true;
        // A relative path that leaves the app folder and an absolute path to the same executable
        // script are both refused: the marker never appears.
        QTest::newRow("outside the program's folder") << "../update.sh"
                                                      << "update.sh" << marker << true;
        QTest::newRow("absolute path") << "%APP%/../update.sh"
                                       << "update.sh" << marker << true;
        QTest::newRow("a folder") << "log" << QString() << QByteArray() << true;
    }
    void updaterThatDoesNotStartLetsTheLoginGoOn()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        QFETCH(QByteArray, script);
        QFETCH(bool, isExecutable);
        // %APP% becomes the real app folder, forming an absolute path that points outside it.
        Deploy::setValue("update/program", program.replace("%APP%", m_dir->appDir()));
        if (script == "MARKER")
            script = markerScript();
        if (!file.isEmpty())
            QVERIFY(writeFile(
                m_dir->appPath("../" + file), script, isExecutable ? executable : notExecutable));
        m_cloud->setStatic(manifestPath, manifestBytes(ownVersionPlus(1)));

        // Two answers are queued: the first takes the update offer, the second the start-failure
        // message.
        auto offer = DialogDriver::answerMessage("btn_yes");
        auto failure = DialogDriver::answerMessage("btn_yes");
        QCOMPARE(outcomeOf(UpdateCheck()), UpdateCheck::UpdaterFailed);
        QVERIFY2(offer->ok(), qPrintable(offer->failure));
        QCOMPARE(offer->title, QStringLiteral("版本更新"));
        QVERIFY2(failure->ok(), qPrintable(failure->failure));
        QVERIFY(failure->text.contains(QStringLiteral("更新程序启动失败")));
        // The process is not ended and the script never ran, so the login can go on.
        QVERIFY(m_exitCodes.isEmpty());
        QVERIFY(m_dir->logBytes().contains("更新程序"));
        QVERIFY(!QFileInfo::exists(markerPath()));
    }

    void noUpdate_data()
    {
        QTest::addColumn<QByteArray>("manifest"); // served bytes; null: nothing at the address

        QTest::newRow("same version") << manifestBytes(appFileVersion());
        QTest::newRow("older") << manifestBytes("0.9.9");
        // Non-JSON text and a top-level array both count as no manifest, even though they mention
        // a high version.
        QTest::newRow("not JSON") << QByteArray("<html>version 99.0.0</html>");
        QTest::newRow("JSON array") << QByteArray(R"([{"version":"99.0.0"}])");
        // With nothing served at the path, the fake cloud's not-found answer still ends in
        // NoUpdate.
        QTest::newRow("not found") << QByteArray();
        // localupdate lists only shop 101 and no shop id is stored here, so nothing is offered.
        QTest::newRow("other shops only")
            << QByteArray(R"({"version":"99.0.0","localupdate":true,"shop_id":["101"]})");
    }
    void noUpdate()
    {
        QFETCH(QByteArray, manifest);
        if (!manifest.isNull())
            m_cloud->setStatic(manifestPath, manifest);
        // An updater is present, so NoUpdate shows the check chose not to start it rather than
        // failing to.
        QVERIFY(writeFile(m_dir->appPath("update.exe"), markerScript(), executable));

        auto guard = guardAgainstMessages();
        QCOMPARE(outcomeOf(UpdateCheck()), UpdateCheck::NoUpdate);
        // Exactly one request even for a bad answer: the check does not retry.
        QCOMPARE(m_cloud->requests(manifestPath).size(), 1);
        QVERIFY(!guard->answered);
        QVERIFY(m_exitCodes.isEmpty());
    }

    void lateManifestIsAbandoned()
    {
        // The default time-out is 5000 ms; below it is cut to 150 ms while the reply is held for
        // 3000 ms.
        QCOMPARE(UpdateCheck().timeoutMs(), 5000);
        m_cloud->setStatic(manifestPath, manifestBytes(ownVersionPlus(1)));
        m_cloud->delayReply(manifestPath, 3000);

        UpdateCheck check;
        check.setTimeoutMs(150);
        auto guard = guardAgainstMessages();
        // The check gives up before the reply arrives and reports NoUpdate.
        QCOMPARE(outcomeOf(check), UpdateCheck::NoUpdate);
        // It gave up without waiting for the manifest: its reply is still held back.
        QCOMPARE(m_cloud->delayedRepliesPending(), 1);
        QCOMPARE(m_cloud->requests(manifestPath).size(), 1);
        QVERIFY(!guard->answered);

        // The same manifest in time is an update: the time-out is what stopped it.
        m_cloud->clearFailures();
        // The answers left over from the first run are dropped so that the two new ones are taken
        // in order.
        DialogDriver::reset();
        auto offer = DialogDriver::answerMessage("btn_yes");
        auto failure = DialogDriver::answerMessage("btn_yes");
        // The same check object runs again and gets the manifest in time; no updater file exists
        // in this test's folder, so the start fails.
        QCOMPARE(outcomeOf(check), UpdateCheck::UpdaterFailed);
        QVERIFY2(offer->ok(), qPrintable(offer->failure));
        QVERIFY2(failure->ok(), qPrintable(failure->failure));
    }

    void runsOncePerProcessAndNotWhenSwitchedOff()
    {
        m_cloud->setStatic(manifestPath, manifestBytes(appFileVersion()));
        QObject owner;
        QList<UpdateCheck::Outcome> outcomes;
        const auto record = [&outcomes](UpdateCheck::Outcome outcome) { outcomes.append(outcome); };

        // While switched off, checkVersionOnce reports Skipped through the callback at once and
        // sends no request.
        PosSession::current().updateCheckEnabled = false;
        UpdateCheck::checkVersionOnce(&owner, record);
        QCOMPARE(outcomes, QList<UpdateCheck::Outcome> { UpdateCheck::Skipped });
        QCOMPARE(m_cloud->requests(manifestPath).size(), 0);

        PosSession::current().updateCheckEnabled = true;
        UpdateCheck::checkVersionOnce(&owner, record);
        // updateCheckDone is set when the check starts, before any reply arrives.
        QVERIFY(PosSession::current().updateCheckDone);
        // A second call while the first is still out is skipped too.
        UpdateCheck::checkVersionOnce(&owner, record);
        // The two Skipped outcomes come at once and NoUpdate arrives last, when the single request
        // is answered.
        QTRY_COMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes,
            (QList<UpdateCheck::Outcome> {
                UpdateCheck::Skipped, UpdateCheck::Skipped, UpdateCheck::NoUpdate }));
        // Only one manifest request for three calls.
        QCOMPARE(m_cloud->requests(manifestPath).size(), 1);
        // The finished check deletes itself.
        QTRY_COMPARE(owner.findChildren<UpdateCheck *>().size(), 0);
    }

    // The window is not held while the manifest is out: its timers and input keep being served.
    void checkDoesNotHoldTheWindow()
    {
        m_cloud->setStatic(manifestPath, manifestBytes(appFileVersion()));
        // The reply is held for 600 ms; start must return within 300 ms, before any outcome.
        m_cloud->delayReply(manifestPath, 600);
        UpdateCheck check;
        bool finished = false;
        connect(&check, &UpdateCheck::finished, this, [&finished] { finished = true; });
        QElapsedTimer clock;
        clock.start();
        check.start();
        // A start that waited for the reply would take at least the 600 ms delay and fail here.
        QVERIFY(clock.elapsed() < 300);
        QVERIFY(!finished);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    }

    // A check abandoned while its manifest is out (the window closed) reports nothing.
    void abandonedCheckReportsNothing()
    {
        m_cloud->setStatic(manifestPath, manifestBytes(ownVersionPlus(1)));
        m_cloud->delayReply(manifestPath, 300);
        auto guard = guardAgainstMessages();
        {
            // The check is destroyed at the end of this block while its reply is still held back.
            UpdateCheck check;
            check.start();
            QTRY_COMPARE(m_cloud->requests(manifestPath).size(), 1);
        }
        // 600 ms outlasts the 300 ms delay, yet no message appears and nothing exits: the late
        // reply to the destroyed check has no effect.
        QTest::qWait(600);
        QVERIFY(!guard->answered);
        QVERIFY(m_exitCodes.isEmpty());
    }
};

POS_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
