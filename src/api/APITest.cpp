#include "api/APITest.h"

#include "api/ApiEnvironment.h"
#include "api/POS_Http.h"

#include "core/logging.h"

#include <QEventLoop>
#include <QJsonObject>
#include <QLibrary>
#include <QMutex>
#include <algorithm>
#include <climits>
#include <curl/curl.h>
#include <memory>

// libcurl is loaded when the first test is made, not linked: with its Kerberos, LDAP, SSH and RTMP
// libraries it would be loaded at every start for a test the cashier may never run. Only its
// declarations come from its header.
struct CurlLibrary
{
    CURLcode (*global_init)(long flags) = nullptr;
    CURL *(*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL *handle, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL *handle, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL *handle) = nullptr;
    CURLM *(*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *handle) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *handle) = nullptr;
    CURLMcode (*multi_perform)(CURLM *multi, int *running) = nullptr;
    CURLMcode (*multi_poll)(
        CURLM *multi, struct curl_waitfd fds[], unsigned int count, int timeoutMs, int *numberOfFds)
        = nullptr;
    CURLMsg *(*multi_info_read)(CURLM *multi, int *left) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM *multi) = nullptr;
};

namespace {

QMutex tryFunctionMutex;
APITest::TryFunction injectedTry;

QMutex curlMutex;
QString curlFileOverride;
const CurlLibrary *loadedCurl = nullptr;
QString loadedCurlFile;

template<typename Function> bool resolve(QLibrary &library, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(library.resolve(name));
    return *function != nullptr;
}

// The loaded and set-up library; null with the reason in *error when it cannot be loaded. A
// failure is not kept: the next test tries again. Only on the GUI thread: libcurl's global set-up
// is not thread-safe.
const CurlLibrary *curlLibrary(QString *error)
{
    QMutexLocker lock(&curlMutex);
    const QString file = curlFileOverride;
    if (loadedCurl && loadedCurlFile == file)
        return loadedCurl;
    // The library of the version this was built against, by its name on this system.
    QLibrary library;
    if (file.isEmpty())
        library.setFileNameAndVersion(QStringLiteral("curl"), 4);
    else
        library.setFileName(file);
    if (!library.load()) {
        *error = library.errorString();
        return nullptr;
    }
    auto curl = std::make_unique<CurlLibrary>();
    const bool resolved = resolve(library, "curl_global_init", &curl->global_init)
        && resolve(library, "curl_easy_init", &curl->easy_init)
        && resolve(library, "curl_easy_setopt", &curl->easy_setopt)
        && resolve(library, "curl_easy_getinfo", &curl->easy_getinfo)
        && resolve(library, "curl_easy_cleanup", &curl->easy_cleanup)
        && resolve(library, "curl_multi_init", &curl->multi_init)
        && resolve(library, "curl_multi_add_handle", &curl->multi_add_handle)
        && resolve(library, "curl_multi_remove_handle", &curl->multi_remove_handle)
        && resolve(library, "curl_multi_perform", &curl->multi_perform)
        && resolve(library, "curl_multi_poll", &curl->multi_poll)
        && resolve(library, "curl_multi_info_read", &curl->multi_info_read)
        && resolve(library, "curl_multi_cleanup", &curl->multi_cleanup);
    if (!resolved) {
        *error = library.errorString();
        return nullptr;
    }
    if (curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *error = QStringLiteral("curl_global_init failed");
        return nullptr;
    }
    // Kept for the life of the process, as is the library.
    loadedCurl = curl.release();
    loadedCurlFile = file;
    return loadedCurl;
}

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
    CurlPoster(const CurlLibrary &curl, const QByteArray &url, const QByteArray &body,
        int timeoutMs, QByteArray *reply)
        : m_curl(curl)
        , m_handle(curl.easy_init())
        , m_multi(curl.multi_init())
        , m_url(url)
        , m_body(body)
    {
        if (!m_handle)
            return;
        m_curl.easy_setopt(m_handle, CURLOPT_URL, m_url.constData());
        m_curl.easy_setopt(m_handle, CURLOPT_POSTFIELDS, m_body.constData());
        m_curl.easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE, long(m_body.size()));
        m_curl.easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, long(timeoutMs));
        m_curl.easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        m_curl.easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, appendReply);
        m_curl.easy_setopt(m_handle, CURLOPT_WRITEDATA, reply);
    }
    ~CurlPoster()
    {
        if (m_multi)
            m_curl.multi_cleanup(m_multi);
        if (m_handle)
            m_curl.easy_cleanup(m_handle);
    }
    CurlPoster(const CurlPoster &) = delete;
    CurlPoster &operator=(const CurlPoster &) = delete;

    APITest::Try perform(const QThread &thread)
    {
        APITest::Try result;
        if (!m_handle || !m_multi || m_curl.multi_add_handle(m_multi, m_handle) != CURLM_OK)
            return result;
        int running = 1;
        bool stopped = false;
        while (m_curl.multi_perform(m_multi, &running) == CURLM_OK && running > 0) {
            if (thread.isInterruptionRequested()) {
                stopped = true;
                break;
            }
            m_curl.multi_poll(m_multi, nullptr, 0, STOP_CHECK_MS, nullptr);
        }
        CURLcode code = CURLE_RECV_ERROR;
        int left = 0;
        while (CURLMsg *message = m_curl.multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                code = message->data.result;
        }
        m_curl.multi_remove_handle(m_multi, m_handle);

        long status = 0;
        m_curl.easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        result.answered = !stopped && code == CURLE_OK && status >= 200 && status < 300;
        curl_off_t microseconds = 0;
        m_curl.easy_getinfo(m_handle, CURLINFO_TOTAL_TIME_T, &microseconds);
        result.microseconds = qint64(microseconds);
        return result;
    }

private:
    const CurlLibrary &m_curl;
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

void APITest::setCurlLibraryFile(const QString &file)
{
    QMutexLocker lock(&curlMutex);
    curlFileOverride = file;
}

APITest::APITest()
{
    // libcurl's global set-up is not thread-safe: do it here, on the GUI thread.
    QString error;
    curl = curlLibrary(&error);
    if (!curl)
        POS_LOG(QStringLiteral("网络测试不可用:") + error);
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
    std::unique_ptr<CurlPoster> poster;
    if (!tryOnce && curl)
        poster.reset(new CurlPoster(*curl, url, body, TimeLimitMs, &reply));

    QVector<qint64> times;
    // Without libcurl no try is made: the cloud counts as not reachable.
    for (int i = 0; i < count && (tryOnce || poster) && !isInterruptionRequested(); ++i) {
        reply.clear();
        const Try done = tryOnce ? tryOnce(url, body, TimeLimitMs, &reply) : poster->perform(*this);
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
