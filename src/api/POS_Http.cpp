#include "api/POS_Http.h"

#include "api/ApiEnvironment.h"
#include "core/clock.h"
#include "core/logging.h"
#include "records/LoginRecords.h"
#include "session/POS_App.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QStringList>
#include <QtDebug>

#include <algorithm>

namespace {

QString currentSession;
// A login that itself meets an expired session must not start another one.
bool loginAgainRunning = false;

POS_App *application()
{
    return qobject_cast<POS_App *>(QCoreApplication::instance());
}

// Request and reply bodies go to the debugger output only while the till runs with its debug flag.
bool debugOutputOn()
{
    const POS_App *app = application();
    return app && app->getDebug();
}

void debugOutput(const QString &text)
{
    qDebug().noquote() << text;
}

const QString hiddenValue = QStringLiteral("***");

bool isSecretKey(const QString &key)
{
    static const QSet<QString> keys = { QStringLiteral("password"),
        QStringLiteral("transactionPassword"), QStringLiteral("session"), QStringLiteral("sign"),
        QStringLiteral("token"), QStringLiteral("appKey"), QStringLiteral("app_key"),
        QStringLiteral("appSecret"), QStringLiteral("app_secret") };
    return keys.contains(key);
}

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
    , m_manager(new QNetworkAccessManager(this))
{
    m_params.insert(QStringLiteral("app_key"), apiAppKey());
    m_params.insert(QStringLiteral("format"), QStringLiteral("json"));
    m_params.insert(QStringLiteral("sign_method"), QStringLiteral("md5"));
    m_params.insert(QStringLiteral("v"), QStringLiteral("1.0"));
    if (!currentSession.isEmpty())
        m_params.insert(QStringLiteral("session"), currentSession);
    m_params.insert(QStringLiteral("method"), method);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        m_params.insert(it.key(), it.value());
}

POS_Http::POS_Http(const QString &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_appSecret(apiAppSecret())
    , m_manager(new QNetworkAccessManager(this))
{ }

POS_Http::~POS_Http()
{
    // Replies still running are aborted with the manager; none may reach this half-destroyed
    // object.
    const auto replies = m_manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->disconnect(this);
    delete m_manager;
}

QNetworkRequest POS_Http::formRequest(const QByteArray &body) const
{
    // https uses Qt's secure defaults: current TLS versions and certificate verification.
    QNetworkRequest request { QUrl(m_apiUrl) };
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    return request;
}

int POS_Http::post(bool sync)
{
    const QByteArray body = buildSignedBody().toUtf8();
    if (debugOutputOn())
        debugOutput(QLatin1Char('\n') + formBody(m_params, QString(), true) + QLatin1Char('\n'));
    return send(m_manager->post(formRequest(body), body), sync);
}

int POS_Http::postJson(bool sync)
{
    const QByteArray body = QJsonDocument(m_params).toJson(QJsonDocument::Compact);
    if (debugOutputOn())
        debugOutput(QLatin1Char('\n') + redactedText(body, true) + QLatin1Char('\n'));
    return send(m_manager->post(formRequest(body), body), sync);
}

int POS_Http::download(bool sync, const QString &address)
{
    const QString target = address.isEmpty() ? m_url : address;
    if (target.isEmpty())
        return 0;
    return send(m_manager->get(QNetworkRequest(QUrl(target))), sync);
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
    m_reply = reply;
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
    return currentSession;
}

void POS_Http::setSession(const QString &session)
{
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
    const QByteArray raw = reply->readAll();
    m_replyBytes = raw;
    const QJsonObject top = QJsonDocument::fromJson(raw).object();
    const QJsonValue body = top.value(QStringLiteral("body"));
    if (!body.isNull() && !body.isUndefined())
        m_replyBytes = body.toString().toUtf8();
    if (debugOutputOn())
        debugOutput(redactedText(raw, true) + QLatin1Char('\n'));

    int code = reply->error();
    if (code == QNetworkReply::NoError)
        code = parseReponse(m_replyBytes);

    emit signal_request_done(code, QString::fromUtf8(m_replyBytes));
    emit signal_request_done(code, m_replyBytes);
    return code;
}

int POS_Http::parseReponse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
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
        m_errorMessage = errorText(reply.value(QStringLiteral("message")));
        const QString message = m_errorMessage.toLower();
        if (message == QLatin1String("invalid session")
            || message == QLatin1String("missing session"))
            loginAgain();
    } else {
        m_errorMessage
            = errorText(errors.toArray().at(0).toObject().value(QStringLiteral("message")));
    }
    logCritical(logPrefix("POS_Http", __LINE__) + redactedText(bytes, false), __FILE__, __LINE__,
        Q_FUNC_INFO);
    return -1;
}

// Logs in again with the saved account after the cloud said the session expired. Silent: a
// failure changes nothing, and the next call that meets the expired session tries again.
void POS_Http::loginAgain()
{
    POS_App *app = application();
    if (!app || loginAgainRunning)
        return;
    loginAgainRunning = true;

    const Passport old = app->getPassport();
    PosLoginRequest request;
    request.setPassword(old.getPassword());
    request.setUserAccount(old.getAccount());
    request.setTenantNumber(old.getTenantNumber());

    auto *login = new POS_Http(request.method, request.toJsonObject());
    if (login->post(true) == 0) {
        const QJsonObject reply = login->response();
        Passport renewed(reply.value(QStringLiteral("passport")).toObject());
        renewed.setPassword(old.getPassword());
        renewed.setAccount(old.getAccount());
        app->setPassport(renewed);
        app->setRights(JsonField::textList(reply, QStringLiteral("authList")));
        setSession(renewed.getId());
    }
    login->deleteLater();
    loginAgainRunning = false;
}
