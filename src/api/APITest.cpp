#include "api/APITest.h"

#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QMutex>
#include <algorithm>
#include <climits>
#include <curl/curl.h>
#include <memory>

namespace {

QMutex tryFunctionMutex;
APITest::TryFunction injectedTry;

// How often a transfer in flight looks whether its thread was asked to stop.
const int STOP_CHECK_MS = 50;

size_t appendReply(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, int(size * count));
    return size * count;
}

// The body of "api.pos.test", signed now with the session of this moment.
QByteArray signedTestBody()
{
    POS_Http call(QStringLiteral("api.pos.test"), QJsonObject());
    return call.signedBody().toUtf8();
}

// One libcurl transfer handle for all tries of a run, driven through a multi handle so that a
// try in flight can be given up the moment the thread is asked to stop. The multi handle keeps
// the connection, so later tries may reuse it.
class CurlPoster
{
public:
    CurlPoster(const QByteArray &url, const QByteArray &body, int timeoutMs, QByteArray *reply)
        : m_handle(curl_easy_init())
        , m_multi(curl_multi_init())
        , m_url(url)
        , m_body(body)
    {
        if (!m_handle)
            return;
        curl_easy_setopt(m_handle, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, m_body.constData());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE, long(m_body.size()));
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, appendReply);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, reply);
    }
    ~CurlPoster()
    {
        if (m_multi)
            curl_multi_cleanup(m_multi);
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlPoster(const CurlPoster &) = delete;
    CurlPoster &operator=(const CurlPoster &) = delete;

    APITest::Try perform(const QThread &thread)
    {
        APITest::Try result;
        if (!m_handle || !m_multi || curl_multi_add_handle(m_multi, m_handle) != CURLM_OK)
            return result;
        int running = 1;
        bool stopped = false;
        while (curl_multi_perform(m_multi, &running) == CURLM_OK && running > 0) {
            if (thread.isInterruptionRequested()) {
                stopped = true;
                break;
            }
            curl_multi_poll(m_multi, nullptr, 0, STOP_CHECK_MS, nullptr);
        }
        CURLcode code = CURLE_RECV_ERROR;
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        }
        curl_multi_remove_handle(m_multi, m_handle);

        long status = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        result.answered = !stopped && code == CURLE_OK && status >= 200 && status < 300;
        curl_off_t microseconds = 0;
        curl_easy_getinfo(m_handle, CURLINFO_TOTAL_TIME_T, &microseconds);
        result.microseconds = qint64(microseconds);
        return result;
    }

private:
    CURL *m_handle;
    CURLM *m_multi;
    QByteArray m_url;
    QByteArray m_body; // libcurl reads the post data from here
};

} // namespace

void APITest::setTryFunction(TryFunction tryFunction)
{
    QMutexLocker lock(&tryFunctionMutex);
    injectedTry = std::move(tryFunction);
}

int APITest::trimmedMean(QVector<qint64> microseconds)
{
    const int n = microseconds.size();
    if (n == 0)
        return INT_MIN;
    std::sort(microseconds.begin(), microseconds.end());
    qint64 sum = 0;
    for (const qint64 value : qAsConst(microseconds))
        sum += value;
    qint64 divisor = n;
    if (n >= 3) {
        sum -= microseconds.first() + microseconds.last();
        divisor = n - 2;
    }
    // An answer under a millisecond is still an answer: 0 would read as "unreachable".
    return int(qMax<qint64>(1, sum / (divisor * 1000)));
}

APITest::APITest()
{
    // libcurl's global set-up is not thread-safe: do it here, on the GUI thread.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(curlReady)
}

void APITest::startTest(
    QObject *owner, int count, std::function<void(int result, const QString &text)> done)
{
    auto *test = new APITest;
    test->setParent(owner);
    test->setCount(count);
    connect(test, &QThread::finished, owner, [test, done = std::move(done)] {
        const int result = test->result();
        const QString text = test->getText();
        test->deleteLater();
        done(result, text);
    });
    test->start(QThread::InheritPriority);
}

APITest::~APITest()
{
    requestInterruption();
    wait();
}

void APITest::run()
{
    TryFunction tryOnce;
    {
        QMutexLocker lock(&tryFunctionMutex);
        tryOnce = injectedTry;
    }
    const QByteArray url = API_ROUTER_URL.toUtf8();
    // The cloud judges a call by its timestamp and session: an old signature is no test.
    const QByteArray body = signedTestBody();
    QByteArray reply;
    std::unique_ptr<CurlPoster> curl;
    if (!tryOnce)
        curl.reset(new CurlPoster(url, body, TimeLimitMs, &reply));

    QVector<qint64> times;
    for (int i = 0; i < count && !isInterruptionRequested(); ++i) {
        reply.clear();
        const Try done = tryOnce ? tryOnce(url, body, TimeLimitMs, &reply) : curl->perform(*this);
        if (done.answered) {
            text = QString::fromUtf8(reply);
            times.append(done.microseconds);
        }
    }
    m_result = trimmedMean(times);
    emit sign_test_result(m_result);
}

void runAndWait(QThread *thread)
{
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start(QThread::InheritPriority);
    if (!thread->isFinished())
        loop.exec();
}
