// The network quality test: the trimmed mean over scripted try times, signing per run, and real
// timed posts to the fake cloud, a closed port, a cloud that answers too late or with an error
// status, and a test whose owner goes while it runs.
#include "api/APITest.h"
#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"
#include "support/fakecloud.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>

namespace {

// A scripted try: answered in ms, or -ms for a try that failed after ms.
using Script = QVector<int>;

struct ScriptedTries
{
    Script script;
    int next = 0;
    QList<QByteArray> bodies;
};

// A posted body as the cloud reads it.
FakeCloud::Request formOf(const QByteArray &body)
{
    FakeCloud::Request request;
    request.fields = FakeCloud::decodeForm(body);
    return request;
}

} // namespace

class TestApiTest : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

    // Scripts the tries of later runs; each answered try replies "reply <n>".
    std::shared_ptr<ScriptedTries> script(const Script &tries)
    {
        auto state = std::make_shared<ScriptedTries>();
        state->script = tries;
        APITest::setTryFunction(
            [state](const QByteArray &, const QByteArray &body, int timeoutMs, QByteArray *reply) {
                APITest::Try done;
                const int ms = state->script.value(state->next++);
                state->bodies.append(body);
                done.answered = ms > 0 && ms < timeoutMs;
                done.microseconds = qint64(qAbs(ms)) * 1000;
                if (done.answered)
                    reply->append("reply " + QByteArray::number(state->next));
                return done;
            });
        return state;
    }

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }
    void cleanup() { APITest::setTryFunction(nullptr); }

    void trimmedMean_data()
    {
        QTest::addColumn<Script>("tries");
        QTest::addColumn<int>("result");

        QTest::newRow("ten answers") << Script { 50, 52, 48, 300, 51, 49, 50, 50, 53, 47 } << 50;
        QTest::newRow("two answers") << Script { 40, 61 } << 50;
        QTest::newRow("one answer") << Script { 37 } << 37;
        QTest::newRow("three answers") << Script { 10, 20, 90 } << 20;
        QTest::newRow("failures are no measurement") << Script { 50, -1000, 60, -3 } << 55;
        QTest::newRow("time limit reached") << Script { 1000 } << INT_MIN;
        QTest::newRow("failed at once") << Script { -0 } << INT_MIN;
        QTest::newRow("nothing answered") << Script { -1000, -20, -1000 } << INT_MIN;
    }
    void trimmedMean()
    {
        QFETCH(Script, tries);
        QFETCH(int, result);
        const auto state = script(tries);

        APITest test;
        test.setCount(tries.size());
        QSignalSpy spy(&test, &APITest::sign_test_result);
        runAndWait(&test);
        QCOMPARE(test.result(), result);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), result);
        QCOMPARE(state->next, tries.size());
    }

    // Whole milliseconds are cut toward zero, but an answer is never reported as 0 ("down").
    void wholeMilliseconds()
    {
        QCOMPARE(APITest::trimmedMean({ 999, 1500 }), 1);
        QCOMPARE(APITest::trimmedMean({ 400, 500, 600 }), 1);
        QCOMPARE(APITest::trimmedMean({ 1999 }), 1);
        QCOMPARE(APITest::trimmedMean({ 2999, 3000 }), 2);
        QCOMPARE(APITest::trimmedMean({}), INT_MIN);
    }

    void countAndTextAcrossRuns()
    {
        auto state = script({ 30, 31, 32 });
        APITest test;
        test.setCount(3);
        runAndWait(&test);
        QCOMPARE(test.result(), 31);
        QCOMPARE(test.getText(), QStringLiteral("reply 3"));
        // The tries of one run post the same bytes.
        QCOMPARE(state->bodies.size(), 3);
        QCOMPARE(state->bodies.count(state->bodies.first()), 3);

        state = script({ -5 });
        test.setCount(1);
        runAndWait(&test);
        QCOMPARE(test.result(), INT_MIN);
        QCOMPARE(test.getText(), QStringLiteral("reply 3")); // kept from the earlier run

        state = script({ 10 });
        test.setCount(0);
        runAndWait(&test);
        QCOMPARE(test.result(), INT_MIN);
        QCOMPARE(state->next, 0); // nothing was sent
    }

    // Each run signs its call when it starts: a later run carries the time and session of then,
    // not those of the test's construction.
    void eachRunSignsAnew()
    {
        TestClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        POS_Http::setSession(QStringLiteral("880000000000000001"));
        APITest test;
        test.setCount(2);

        clock.advanceMSecs(60 * 1000);
        auto state = script({ 30, 31 });
        runAndWait(&test);
        const FakeCloud::Request first = formOf(state->bodies.at(0));

        clock.advanceMSecs(60 * 1000);
        POS_Http::setSession(QStringLiteral("880000000000000002"));
        state = script({ 30, 31 });
        runAndWait(&test);
        const FakeCloud::Request second = formOf(state->bodies.at(0));
        POS_Http::setSession(QString());

        const qint64 start = QDateTime(QDate(2024, 3, 1), QTime(9, 0)).toMSecsSinceEpoch();
        QCOMPARE(first.param("timestamp"), QString::number(start + 60 * 1000));
        QCOMPARE(first.param("session"), QStringLiteral("880000000000000001"));
        QCOMPARE(second.param("timestamp"), QString::number(start + 120 * 1000));
        QCOMPARE(second.param("session"), QStringLiteral("880000000000000002"));
        QCOMPARE(second.param("method"), QStringLiteral("api.pos.test"));
        QVERIFY(!second.param("sign").isEmpty());
        QVERIFY(first.param("sign") != second.param("sign"));
    }

    // An owner that goes while its test runs does not wait for the run, nor for the try in flight.
    void destroyingARunningTestStopsIt()
    {
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        cloud.delayReply(QStringLiteral("api.pos.test"), 60000);
        auto test = std::make_unique<APITest>();
        test->setCount(10);
        QSignalSpy finished(test.get(), &QThread::finished);
        test->start();
        QTRY_COMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 1);

        QElapsedTimer clock;
        clock.start();
        test.reset();
        // Ten tries of up to a second each before; a fraction of one try now.
        QVERIFY2(clock.elapsed() < APITest::TimeLimitMs - 100,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 1);
    }

    // A reply with an error status says the cloud is not working: no measurement.
    void errorStatusIsNoMeasurement()
    {
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        cloud.failWithHttpStatus(QStringLiteral("api.pos.test"), 503);
        APITest test;
        test.setCount(2);
        runAndWait(&test);
        QCOMPARE(test.result(), INT_MIN);
        QCOMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 2);

        cloud.clearFailures();
        runAndWait(&test);
        QVERIFY2(test.result() >= 1, qPrintable(QString::number(test.result())));
    }

    // Real timed posts through libcurl.
    void answeredByTheCloud()
    {
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        APITest test;
        test.setCount(2);
        runAndWait(&test);
        QVERIFY2(test.result() >= 1, qPrintable(QString::number(test.result())));
        QCOMPARE(test.getText(), QStringLiteral(R"("success")"));

        const auto tries = cloud.requests(QStringLiteral("api.pos.test"));
        QCOMPARE(tries.size(), 2);
        QVERIFY(tries.at(0).signatureValid);
        QCOMPARE(tries.at(0).body, tries.at(1).body);
    }

    // libcurl is loaded when a test is made: a library that cannot be loaded is logged, and the
    // test posts nothing and finds the cloud down; the system's library is loaded again after.
    void missingCurlIsReported()
    {
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        const QString missing = m_appDir.appPath(QStringLiteral("no-such-libcurl.so.4"));
        APITest::setCurlLibraryFile(missing);
        {
            APITest test;
            test.setCount(2);
            runAndWait(&test);
            QCOMPARE(test.result(), INT_MIN);
        }
        APITest::setCurlLibraryFile(QString());
        QCOMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 0);
        const QByteArray log = m_appDir.logBytes();
        QVERIFY2(log.contains("网络测试不可用"), log.constData());
        QVERIFY2(log.contains("no-such-libcurl.so.4"), log.constData());

        APITest test;
        test.setCount(1);
        runAndWait(&test);
        QVERIFY2(test.result() >= 1, qPrintable(QString::number(test.result())));
        QCOMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 1);
    }

    void unreachableCloudIsDown()
    {
        API_ROUTER_URL = FakeCloud::refusedRouterUrl();

        APITest test;
        test.setCount(3);
        runAndWait(&test);
        QCOMPARE(test.result(), INT_MIN);
        QCOMPARE(test.getText(), QString());
    }

    void lateAnswerIsDown()
    {
        FakeCloud cloud;
        QVERIFY(cloud.start());
        cloud.useAsRouter();
        cloud.delayReply(QStringLiteral("api.pos.test"), APITest::TimeLimitMs + 500);
        APITest test;
        test.setCount(1);
        QElapsedTimer clock;
        clock.start();
        runAndWait(&test);
        QCOMPARE(test.result(), INT_MIN);
        QVERIFY(clock.elapsed() >= APITest::TimeLimitMs - 50);
        QCOMPARE(cloud.requests(QStringLiteral("api.pos.test")).size(), 1);
    }
};

POS_TEST_GUILESS_MAIN(TestApiTest)

#include "tst_apitest.moc"
