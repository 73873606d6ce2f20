// The network quality test: off the GUI thread, posts a signed "api.pos.test" call to the router
// address a number of times (10 by default), each try limited to 1000 ms, and reports the trimmed
// mean round trip of the tries the cloud answered, in whole milliseconds, through
// sign_test_result. A result of 0 or less means the cloud is not reachable: only a reply with a
// success status is a measurement, a try that failed, was refused with an error status or ran into
// the time limit is none, and a run without any answer gives the smallest int.
//
// Each run signs its call anew (the timestamp and session of that moment); the tries of one run
// post the same bytes. A run stops early when its thread is asked to (requestInterruption), also
// in the middle of a try, and so does the destructor: an owner that goes never waits for a whole
// run.
//
// Construct, setCount and read result()/getText() on the GUI thread, before the thread starts or
// after it has finished (startTest's callback, runAndWait, or the slot that receives
// sign_test_result). Background work uses startTest: the caller goes on and continues in the
// callback.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QVector>
#include <functional>

struct CurlLibrary;

// The till's network check, in production use despite its name: the sales screen's minute duty
// and the upload queue run it to decide whether the cloud is reachable (see the file comment).
class APITest : public QThread
{
    Q_OBJECT

public:
    // One timed try: posts body to url within timeoutMs, appends the reply body to *reply, and
    // tells whether the cloud answered with a success status and how long the try took.
    struct Try
    {
        bool answered = false;
        qint64 microseconds = 0;
    };
    using TryFunction = std::function<Try(
        const QByteArray &url, const QByteArray &body, int timeoutMs, QByteArray *reply)>;

    // Replaces the libcurl transfer for every later run; an empty function restores it. For tests.
    static void setTryFunction(TryFunction tryFunction);
    // libcurl is loaded by the first test made, from this file instead of the system's library
    // ("libcurl.so.4"); an empty text restores that. A library that cannot be loaded gives a log
    // line, and every run of a test made then finds the cloud not reachable. For tests.
    static void setCurlLibraryFile(const QString &file);

    // The trimmed mean of the answered tries' times in whole milliseconds, cut toward zero but at
    // least 1: with three or more the fastest and the slowest are left out. No tries: the
    // smallest int.
    static int trimmedMean(QVector<qint64> microseconds);

    static const int TimeLimitMs = 1000;

    // Starts a test of `count` tries on its own thread and returns at once; `done` receives the
    // result and the reply text on owner's thread when the test has finished. The test is a child
    // of owner: an owner that goes first stops it, and `done` is not called.
    static void startTest(
        QObject *owner, int count, std::function<void(int result, const QString &text)> done);

    APITest();
    // Asks a running test to stop and waits for it: at most the time a transfer takes to notice.
    ~APITest() override;

    void setCount(int n) { count = n; }
    int result() const { return m_result; }
    // The reply text of the latest answered try; kept from an earlier run when none answered.
    QString getText() const { return text; }

signals:
    void sign_test_result(int result);

protected:
    void run() override;

private:
    const CurlLibrary *curl = nullptr; // null when libcurl could not be loaded
    int count = 10;
    int m_result = 0;
    QString text;
};

// Starts the thread and keeps the GUI responsive in a local event loop until it has finished. Only
// for a wait the cashier started behind modal UI: background work uses APITest::startTest.
void runAndWait(QThread *thread);
