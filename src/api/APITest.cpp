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

size_t appendReply(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, int(size * count));
    return size * count;
}

// One libcurl handle for all tries of a run, so that later tries may reuse the connection.
class CurlPoster
{
public:
    CurlPoster(const QByteArray &url, const QByteArray &body, int timeoutMs, QByteArray *reply)
        : m_handle(curl_easy_init())
        , m_url(url)
    {
        if (!m_handle)
            return;
        curl_easy_setopt(m_handle, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, appendReply);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, reply);
    }
    ~CurlPoster()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlPoster(const CurlPoster &) = delete;
    CurlPoster &operator=(const CurlPoster &) = delete;

    APITest::Try perform()
    {
        APITest::Try result;
        if (!m_handle)
            return result;
        result.answered = curl_easy_perform(m_handle) == CURLE_OK;
        curl_off_t microseconds = 0;
        curl_easy_getinfo(m_handle, CURLINFO_TOTAL_TIME_T, &microseconds);
        result.microseconds = qint64(microseconds);
        return result;
    }

private:
    CURL *m_handle;
    QByteArray m_url;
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
    POS_Http call(QStringLiteral("api.pos.test"), QJsonObject());
    body = call.signedBody().toUtf8();
}

APITest::~APITest()
{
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
    QByteArray reply;
    std::unique_ptr<CurlPoster> curl;
    if (!tryOnce)
        curl.reset(new CurlPoster(url, body, TimeLimitMs, &reply));

    QVector<qint64> times;
    // An owner that goes away asks the thread to stop; it then ends after the try in flight.
    for (int i = 0; i < count && !isInterruptionRequested(); ++i) {
        reply.clear();
        const Try done = tryOnce ? tryOnce(url, body, TimeLimitMs, &reply) : curl->perform();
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
