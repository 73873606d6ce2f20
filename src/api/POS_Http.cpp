#include "api/POS_Http.h"

#include "api/ApiEnvironment.h"
#include "api/LoginReply.h"
#include "core/clock.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "records/LoginRecords.h"
#include "session/PosSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>

namespace {

// Written on the GUI thread (login, re-login); read by every call's constructor, the network
// test's among them, which runs on its own thread.
QMutex sessionMutex;
QString currentSession;
// A login that itself meets an expired session must not start another one.
bool loginAgainRunning = false;

// Request and reply bodies go to the debugger output only while the till runs with its debug flag.
bool debugOutputOn()
{
    return PosSession::current().getDebug();
}

const QString hiddenValue = QStringLiteral("***");

// The marker of a reply given up because the call ran out of time.
const char *const timedOutProperty = "posTimedOut";
// The marker of a reply given up because it grew past the limit.
const char *const tooLargeProperty = "posTooLarge";

// Each thread's network manager, made on first use and deleted when the thread ends (the GUI
// thread's when the application object goes). The managers keep their connections open between
// calls; a call never owns one.
QThreadStorage<QNetworkAccessManager *> threadManagers;

// The body of a post, readable once and never rewound. Qt's HTTP layer sends a request again by
// itself when the connection closes before the reply (it assumes a kept-alive connection that the
// server had closed); a body it cannot rewind turns that into a failure of the call instead, so a
// post that may have reached the cloud (an order, a coupon, a recharge) is never repeated unless
// the caller posts again.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_read + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_bytes.size() - m_read);
        std::copy_n(m_bytes.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// A copy of the JSON value with every secret replaced; the passport's "id" is the session.
QJsonValue redacted(const QJsonValue &value, const QString &ownerKey = QString())
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(redacted(element));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool secret = isSecretKey(it.key())
            || (ownerKey == QLatin1String("passport") && it.key() == QLatin1String("id"));
        it.value() = secret ? QJsonValue(hiddenValue) : redacted(it.value(), it.key());
    }
    return object;
}

// The text of a body for the debugger output or the log: as it is, unless it is JSON that holds a
// secret, which is then written again with the secret hidden. Other text is described by its size
// when describeOther is set.
QString redactedText(const QByteArray &bytes, bool describeOther)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    QJsonDocument hidden;
    if (document.isObject())
        hidden = QJsonDocument(redacted(document.object()).toObject());
    else if (document.isArray())
        hidden = QJsonDocument(redacted(document.array()).toArray());
    else if (describeOther)
        return QStringLiteral("(%1 bytes, not JSON)").arg(bytes.size());
    if (hidden.isNull() || hidden == document)
        return QString::fromUtf8(bytes);
    return QString::fromUtf8(hidden.toJson(QJsonDocument::Compact));
}

// Numbers are signed and sent with six decimals, or as a whole number when those are all zero.
QString numberText(double value)
{
    const QString text = QString::number(value, 'f', 6);
    if (text.endsWith(QLatin1String(".000000")))
        return QString::number(value, 'f', 0);
    return text;
}

// Null values and empty strings take no part in the signature or the body.
bool isSkipped(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined()
        || (value.isString() && value.toString().isEmpty());
}

// The text of a value in the signature. Objects have no defined form and give the empty text.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// Every byte but ASCII letters, digits and "-._~" becomes "%XX" (upper-case), as libcurl escapes.
QString escaped(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// Parameter keys in ascending UTF-16 code-unit order.
QStringList sortedKeys(const QJsonObject &params)
{
    QStringList keys = params.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString signature(const QJsonObject &params, const QString &secret)
{
    QStringList texts;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (!isSkipped(it.value()))
            texts.append(it.key() + valueText(it.value()));
    }
    std::sort(texts.begin(), texts.end());
    const QString input = secret + texts.join(QString()) + secret;
    return QString::fromLatin1(
        QCryptographicHash::hash(input.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// "sign=<sign>&key=value..." with string values escaped. With hideSecrets the secret values are
// replaced, for the debugger output.
QString formBody(const QJsonObject &params, const QString &sign, bool hideSecrets)
{
    QString body = QStringLiteral("sign=") + (hideSecrets ? hiddenValue : sign);
    for (const QString &key : sortedKeys(params)) {
        const QJsonValue value = params.value(key);
        if (isSkipped(value))
            continue;
        QString text = valueText(value);
        if (hideSecrets && isSecretKey(key))
            text = hiddenValue;
        else if (value.isString())
            text = escaped(text);
        body += QLatin1Char('&') + key + QLatin1Char('=') + text;
    }
    return body;
}

QString errorText(const QJsonValue &message)
{
    return message.isString() ? message.toString() : QString();
}

} // namespace

POS_Http::POS_Http(const QString &method, const QJsonObject &params, QObject *parent)
    : QObject(parent)
    , m_method(method)
    , m_appSecret(apiAppSecret())
    , m_apiUrl(API_ROUTER_URL)
{
    m_params.insert(QStringLiteral("app_key"), apiAppKey());
    m_params.insert(QStringLiteral("format"), QStringLiteral("json"));
    m_params.insert(QStringLiteral("sign_method"), QStringLiteral("md5"));
    m_params.insert(QStringLiteral("v"), QStringLiteral("1.0"));
    const QString session = POS_Http::session();
    if (!session.isEmpty())
        m_params.insert(QStringLiteral("session"), session);
    m_params.insert(QStringLiteral("method"), method);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        m_params.insert(it.key(), it.value());
}

POS_Http::POS_Http(const QString &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_appSecret(apiAppSecret())
{ }

POS_Http::~POS_Http()
{
    // A reply still running is aborted and goes with this object; it must not reach this
    // half-destroyed object first.
    const auto replies = findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

QNetworkAccessManager *POS_Http::threadManager()
{
    if (!threadManagers.hasLocalData())
        threadManagers.setLocalData(new QNetworkAccessManager);
    return threadManagers.localData();
}

int POS_Http::timeoutMs()
{
    return Deploy::milliseconds(QStringLiteral("api/timeoutSeconds"));
}

qint64 POS_Http::maxReplyBytes()
{
    // The largest legitimate reply, a big shop's category list, is a few megabytes.
    const double defaultMegabytes = 16;
    bool ok = false;
    double megabytes
        = Deploy::value(QStringLiteral("api/maxReplyMegabytes")).trimmed().toDouble(&ok);
    if (!ok || !(megabytes > 0) || megabytes > 1024)
        megabytes = defaultMegabytes;
    return qMax<qint64>(1024, qint64(megabytes * 1024 * 1024));
}

QNetworkRequest POS_Http::formRequest(const QByteArray &body) const
{
    // https uses Qt's secure defaults: current TLS versions and certificate verification.
    QNetworkRequest request { QUrl(m_apiUrl) };
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // A post is sent once (see OneShotBody): streamed, not buffered for a second sending; over
    // HTTP/1.1 only; on a connection that closes after the reply, so that no later post is put on
    // a kept-alive connection the server may be closing at that moment.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, !m_query);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
    // A query may go on a kept-alive connection: sent again after a close, it changes nothing.
    if (!m_query)
        request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    return request;
}

QNetworkReply *POS_Http::postOnce(const QByteArray &body)
{
    // A query's body goes to the network thread whole. A streamed body costs the call a round
    // trip between the threads for each piece (about twice a plain client's time for a small
    // post); only a call that must not be sent twice pays that.
    if (m_query)
        return threadManager()->post(formRequest(body), body);
    auto *device = new OneShotBody(body);
    QNetworkReply *reply = threadManager()->post(formRequest(body), device);
    device->setParent(reply);
    return reply;
}

int POS_Http::post(bool sync)
{
    const QByteArray body = buildSignedBody().toUtf8();
    if (debugOutputOn())
        writeDebugOutput(
            QLatin1Char('\n') + formBody(m_params, QString(), true) + QLatin1Char('\n'));
    return send(postOnce(body), sync);
}

void POS_Http::postWithoutWaiting(const QString &method, const QJsonObject &params)
{
    auto *http = new POS_Http(method, params);
    connect(http, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), http,
        &QObject::deleteLater);
    http->post(false);
}

int POS_Http::postJson(bool sync)
{
    const QByteArray body = QJsonDocument(m_params).toJson(QJsonDocument::Compact);
    if (debugOutputOn())
        writeDebugOutput(QLatin1Char('\n') + redactedText(body, true) + QLatin1Char('\n'));
    return send(postOnce(body), sync);
}

int POS_Http::download(bool sync, const QString &address)
{
    const QString target = address.isEmpty() ? m_url : address;
    if (target.isEmpty())
        return 0;
    return send(threadManager()->get(QNetworkRequest(QUrl(target))), sync);
}

QString POS_Http::signedBody()
{
    return buildSignedBody();
}

QString POS_Http::buildSignedBody()
{
    m_params.insert(
        QStringLiteral("timestamp"), QString::number(PosClock::currentMSecsSinceEpoch()));
    return formBody(m_params, signature(m_params, m_appSecret), false);
}

int POS_Http::send(QNetworkReply *reply, bool sync)
{
    // The reply belongs to this call; the one before it, when it is done, goes now.
    if (m_reply && m_reply->isFinished())
        m_reply->deleteLater();
    reply->setParent(this);
    m_reply = reply;

    // Every call has a time limit; running out of time is a network failure like any other.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(timeoutMs());

    // A reply is read up to the limit: announced longer, or grown past it, it is given up. Nothing
    // reads the reply before it has finished, so what it holds is what has arrived. The size is
    // checked on every readyRead: Qt sends downloadProgress only about every 100 ms, by when a
    // fast link has brought several times the limit.
    const qint64 limit = maxReplyBytes();
    const auto giveUpWhenLarger = [reply, limit](qint64 size) {
        if (size <= limit || reply->property(tooLargeProperty).toBool())
            return;
        reply->setProperty(tooLargeProperty, size);
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, giveUpWhenLarger] {
        giveUpWhenLarger(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, reply,
        [reply, giveUpWhenLarger] { giveUpWhenLarger(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, reply,
        [giveUpWhenLarger](qint64 received, qint64) { giveUpWhenLarger(received); });

    connect(reply, &QNetworkReply::downloadProgress, this, &POS_Http::slot_downloadProgress);
    if (!sync) {
        connect(reply, &QNetworkReply::finished, this, &POS_Http::slot_networkReply_finished);
        return 0;
    }
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return handleReply(reply);
}

void POS_Http::setParams(const QJsonObject &params)
{
    m_params = params;
}

void POS_Http::setApiUrl(const QString &url)
{
    m_apiUrl = url;
}

void POS_Http::setMethod(const QString &method)
{
    m_method = method;
    if (m_params.contains(QStringLiteral("method")))
        m_params.insert(QStringLiteral("method"), method);
}

QJsonArray POS_Http::result() const
{
    return m_response.value(QStringLiteral("result")).toArray();
}

QString POS_Http::replyText() const
{
    return QString::fromUtf8(m_replyBytes);
}

QString POS_Http::session()
{
    QMutexLocker lock(&sessionMutex);
    return currentSession;
}

void POS_Http::setSession(const QString &session)
{
    QMutexLocker lock(&sessionMutex);
    currentSession = session;
}

void POS_Http::slot_networkReply_finished()
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        handleReply(reply);
}

void POS_Http::slot_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    emit signal_downloadProgress(bytesReceived, bytesTotal);
}

int POS_Http::handleReply(QNetworkReply *reply)
{
    // An aborted reply (out of time, or its call going) is closed and has nothing to read.
    const QByteArray raw = reply->isOpen() ? reply->readAll() : QByteArray();
    m_replyBytes = raw;
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(raw, &parseError);
    const QJsonValue body = document.object().value(QStringLiteral("body"));
    if (!body.isNull() && !body.isUndefined()) {
        m_replyBytes = body.toString().toUtf8();
        document = QJsonDocument::fromJson(m_replyBytes, &parseError);
    }
    if (debugOutputOn())
        writeDebugOutput(redactedText(raw, true) + QLatin1Char('\n'));

    int code = reply->error();
    if (reply->property(tooLargeProperty).isValid()) {
        code = QNetworkReply::UnknownContentError;
        POS_LOG(QStringLiteral("%1 的回复超过 %2 字节(已收到 %3 字节), 已放弃")
                    .arg(m_method.isEmpty() ? QStringLiteral("下载") : m_method)
                    .arg(maxReplyBytes())
                    .arg(reply->property(tooLargeProperty).toLongLong()));
    } else if (reply->property(timedOutProperty).toBool()) {
        code = QNetworkReply::TimeoutError;
    } else if (code == QNetworkReply::ContentReSendError) {
        code = QNetworkReply::RemoteHostClosedError; // cut before the reply; not sent again
    }
    if (code == QNetworkReply::NoError)
        code = parseError.error == QJsonParseError::NoError ? judgeReply(document) : -1;

    // A big reply (a catalogue page) is not copied as text unless someone takes it so.
    static const QMetaMethod textSignal
        = QMetaMethod::fromSignal(QOverload<int, QString>::of(&POS_Http::signal_request_done));
    emit signal_request_done(
        code, isSignalConnected(textSignal) ? QString::fromUtf8(m_replyBytes) : QString());
    emit signal_request_done(code, m_replyBytes);
    return code;
}

int POS_Http::judgeReply(const QJsonDocument &document)
{
    // Every call's reply is an object. Any other JSON (an array has neither "errors" nor "code")
    // is no answer to the call and never a success, like text that is not JSON.
    if (!document.isObject())
        return -1;

    const QJsonObject reply = document.object();
    const QJsonValue errors = reply.value(QStringLiteral("errors"));
    m_errorCount = errors.isArray() ? errors.toArray().size() : 0;
    const QJsonValue code = reply.value(QStringLiteral("code"));
    const bool hasCode = !code.isNull() && !code.isUndefined();
    if (m_errorCount == 0 && !hasCode) {
        m_response = reply;
        return 0;
    }

    if (hasCode) {
        m_errorMessage = logExcerpt(errorText(reply.value(QStringLiteral("message"))));
        const QString message = m_errorMessage.toLower();
        if (message == QLatin1String("invalid session")
            || message == QLatin1String("missing session"))
            loginAgain();
    } else {
        m_errorMessage = logExcerpt(
            errorText(errors.toArray().at(0).toObject().value(QStringLiteral("message"))));
    }
    POS_LOG(logExcerpt(redactedText(m_replyBytes, false)));
    return -1;
}

// Logs in again with the saved account after the cloud said the session expired. Silent: a
// failure changes nothing, and the next call that meets the expired session tries again. One login
// at a time; a call meeting the expired session meanwhile starts none.
void POS_Http::loginAgain()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // The passport belongs to the GUI thread: a call on a worker thread has it renewed there.
    if (QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [] { POS_Http::loginAgain(); }, Qt::QueuedConnection);
        return;
    }
    if (loginAgainRunning)
        return;
    loginAgainRunning = true;

    const Passport old = PosSession::current().getPassport();
    PosLoginRequest request;
    request.setPassword(old.getPassword());
    request.setUserAccount(old.getAccount());
    request.setTenantNumber(old.getTenantNumber());

    // Sent without waiting: the call that met the expired session has failed already, and the GUI
    // thread goes on while the login is under way. The application owns the call until it ends.
    auto *login = new POS_Http(request.method, request.toJsonObject(), application);
    connect(login, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), login,
        [login, old](int code, const QByteArray &) {
            loginAgainRunning = false;
            login->deleteLater();
            PosSession &session = PosSession::current();
            Passport renewed;
            if (code != 0 || !usableLoginPassport(login->response(), &renewed))
                return;
            const QJsonObject reply = login->response();
            renewed.setPassword(old.getPassword());
            renewed.setAccount(old.getAccount());
            session.setPassport(renewed);
            session.setRights(JsonField::textList(reply, QStringLiteral("authList")));
            setSession(renewed.getId());
        });
    login->post(false);
}

bool POS_Http::renewingSession()
{
    return loginAgainRunning;
}
