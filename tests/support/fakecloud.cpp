/*
 * Runs a local HTTP server that plays the cloud for tests. Each connection carries one request:
 * onReadyRead buffers it until the headers and body are complete, answer() decodes, logs and
 * routes it, and send, sendSlowly or a timer writes the reply and closes. POST /router calls are
 * signed forms, dispatched by their "method" field to handlers set with setHandler; other paths go
 * to path handlers, static files, the router presence check or a 404. Faults registered per method
 * or path are consumed in answer() and either replace the reply or change how it is delivered.
 * Built-in handlers for login, rights, logging, mail and order upload share the account, session
 * and order state with the public accessors.
 */
#include "support/fakecloud.h"

#include "api/ApiEnvironment.h"
#include "core/deploy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// POST to this path is a signed router call; a GET here is answered as the router's presence
// check.
const QString routerPath = QStringLiteral("/router");
const QString loginMethod = QStringLiteral("api.pos.pos.login");
const QString testMethod = QStringLiteral("api.pos.test");
const QString syncOrderMethod = QStringLiteral("api.pos.retail.posSyncOrder.create");
const QByteArray jsonType = QByteArrayLiteral("application/json;charset=UTF-8");
// Limit on the buffered header section and on the declared Content-Length; past either, the
// connection is aborted.
const int maxRequestBytes = 64 * 1024 * 1024;

QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// The password digest the service keeps: MD5 of the password in the tills' GBK code page.
QString passwordMd5(const QString &password)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    // Lower-case hex, unlike md5Upper. A login form's "password" must equal this exact text.
    return QString::fromLatin1(
        QCryptographicHash::hash(gbk->fromUnicode(password), QCryptographicHash::Md5).toHex());
}

// A form field as a servlet decodes it: "+" is a blank, "%XX" a byte, the bytes are UTF-8.
QString decodeFormText(QByteArray text)
{
    // "+" is replaced before percent-decoding, so an encoded "%2B" still decodes to a plus.
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// The value with every text's BASE_URL_MARK replaced by the cloud's address.
QJsonValue withBaseUrl(const QJsonValue &value, const QString &baseUrl)
{
    // Only string values are rewritten. Object keys stay as they are, and numbers, booleans and
    // null pass through unchanged.
    if (value.isString())
        return value.toString().replace(FakeCloud::BASE_URL_MARK, baseUrl);
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(withBaseUrl(element, baseUrl));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withBaseUrl(it.value(), baseUrl);
        return object;
    }
    return value;
}

} // namespace

const QString FakeCloud::BASE_URL_MARK = QStringLiteral("${baseUrl}");

// Splits on '&', then on the first '=': "a=1&b&&c=x%3Dy" gives a="1", b with an empty value, and
// c="x=y". Empty pieces are skipped, and order and duplicate keys are kept.
QList<QPair<QString, QString>> FakeCloud::decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &piece : body.split('&')) {
        if (piece.isEmpty())
            continue;
        const int equals = piece.indexOf('=');
        const QByteArray key = equals < 0 ? piece : piece.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
        fields.append({ decodeFormText(key), decodeFormText(value) });
    }
    return fields;
}

namespace {

// The service's own signature: the secret, every field but "sign" as key+value sorted by UTF-16
// code units, the secret; MD5 in upper-case hex.
QString serviceSign(const QList<QPair<QString, QString>> &fields, const QString &secret)
{
    QStringList texts;
    for (const auto &field : fields) {
        if (field.first != QLatin1String("sign"))
            texts.append(field.first + field.second);
    }
    std::sort(texts.begin(), texts.end());
    // For fields app_key=k and method=m with secret s, the hashed text is "s" + "app_keyk" +
    // "methodm" + "s". The sort is over the joined key+value texts, not over the keys alone.
    return md5Upper(secret + texts.join(QString()) + secret);
}

QByteArray reasonPhrase(int status)
{
    // Unknown codes get "Status". The phrase is also the body of 404 replies and of status faults
    // given no bytes.
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

// The first field with that key wins. An absent key gives a null text, which reads like an empty
// value, so hasParam is needed to tell the two apart.
QString FakeCloud::Request::param(const QString &key) const
{
    for (const auto &field : fields) {
        if (field.first == key)
            return field.second;
    }
    return QString();
}

bool FakeCloud::Request::hasParam(const QString &key) const
{
    return std::any_of(
        fields.begin(), fields.end(), [&key](const auto &field) { return field.first == key; });
}

// With duplicate keys, the later field overwrites the earlier one here, unlike param().
QJsonObject FakeCloud::Request::params() const
{
    QJsonObject object;
    for (const auto &field : fields) {
        if (field.first != QLatin1String("sign"))
            object.insert(field.first, field.second);
    }
    return object;
}

// The password is "pw-" plus the user name, so user "cashier" logs in with "pw-cashier". The
// passport has tenantId "2001".
FakeCloud::Account FakeCloud::Account::make(
    const QString &user, const QString &tenant, const QString &userId, const QStringList &rights)
{
    Account account;
    account.userAccount = user;
    account.tenantNumber = tenant;
    account.password = QStringLiteral("pw-") + user;
    account.passport = QJsonObject { { "userId", userId }, { "userName", user },
        { "tenantId", "2001" }, { "tenantNumber", tenant } };
    account.rights = rights;
    return account;
}

// Missing keys become empty texts, an empty passport or no rights. A right that is not a text
// becomes an empty text.
FakeCloud::Account FakeCloud::Account::fromJson(const QJsonObject &object)
{
    Account account;
    account.userAccount = object.value(QStringLiteral("userAccount")).toString();
    account.tenantNumber = object.value(QStringLiteral("tenantNumber")).toString();
    account.password = object.value(QStringLiteral("password")).toString();
    account.passport = object.value(QStringLiteral("passport")).toObject();
    for (const QJsonValue &right : object.value(QStringLiteral("rights")).toArray())
        account.rights.append(right.toString());
    return account;
}

// Key and secret start as the deployed api settings, so a till signing with them is accepted.
// installBuiltIns runs here, so a test's later setHandler can replace any built-in.
FakeCloud::FakeCloud(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_appKey(Deploy::value(QStringLiteral("api/appKey")))
    , m_appSecret(Deploy::value(QStringLiteral("api/appSecret")))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeCloud::onNewConnection);
    installBuiltIns();
}

FakeCloud::~FakeCloud() = default;

bool FakeCloud::start(quint16 port)
{
    // Port 0 lets the system choose a free port; port() then reports it.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeCloud::port() const
{
    return m_server->serverPort();
}

// Takes a free port and closes it again, giving a router address where nothing listens. Returns an
// empty text when no port can be taken.
QString FakeCloud::refusedRouterUrl()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return QString();
    const quint16 freePort = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/router?").arg(freePort);
}

QString FakeCloud::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeCloud::routerUrl() const
{
    return baseUrl() + routerPath + QLatin1Char('?');
}

void FakeCloud::useAsRouter()
{
    // Overwrites the global router address the till's API calls use. The address holds port(), so
    // call this after start().
    API_ROUTER_URL = routerUrl();
}

void FakeCloud::setCredentials(const QString &appKey, const QString &appSecret)
{
    m_appKey = appKey;
    m_appSecret = appSecret;
}

void FakeCloud::setHandler(const QString &method, Handler handler)
{
    m_handlers.insert(method, std::move(handler));
}

void FakeCloud::removeHandler(const QString &method)
{
    m_handlers.remove(method);
}

void FakeCloud::setPathHandler(const QString &path, Handler handler)
{
    m_pathHandlers.insert(path, std::move(handler));
}

void FakeCloud::setStatic(
    const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    m_static.insert(path, { bytes, contentType });
}

void FakeCloud::setWrapInBody(bool wrap, const QString &method)
{
    // An empty method switches wrapping for every method. jsonReply also consults the per-method
    // set, so turning wrapAll off leaves methods already in that set wrapped.
    if (method.isEmpty())
        m_wrapAll = wrap;
    else if (wrap)
        m_wrapMethods.insert(method);
    else
        m_wrapMethods.remove(method);
}

void FakeCloud::addFault(const QString &key, Fault fault)
{
    // A count of 0 adds nothing. A negative count is never decremented, so the fault stays until
    // cleared.
    if (fault.remaining == 0)
        return;
    m_faults.insert(key, std::move(fault));
}

// Copies the fault out and counts one use: with 2 remaining, the first take leaves 1 and the
// second removes the entry.
bool FakeCloud::takeFault(const QString &key, Fault *fault)
{
    const auto it = m_faults.find(key);
    if (it == m_faults.end())
        return false;
    *fault = it.value();
    if (it->remaining > 0 && --it->remaining == 0)
        m_faults.erase(it);
    return true;
}

void FakeCloud::failWithHttpStatus(
    const QString &methodOrPath, int status, int times, const QByteArray &body)
{
    addFault(methodOrPath, { FaultKind::HttpStatus, times, status, QString(), QString(), body });
}

void FakeCloud::failWithErrors(const QString &methodOrPath, const QString &message, int times)
{
    addFault(methodOrPath, { FaultKind::Errors, times, 0, QString(), message });
}

void FakeCloud::failWithCode(
    const QString &methodOrPath, const QString &code, const QString &message, int times)
{
    addFault(methodOrPath, { FaultKind::Code, times, 0, code, message });
}

void FakeCloud::failWithText(const QString &methodOrPath, const QByteArray &bytes, int times)
{
    addFault(methodOrPath, { FaultKind::Text, times, 0, QString(), QString(), bytes });
}

void FakeCloud::dropConnection(const QString &methodOrPath, int times)
{
    addFault(methodOrPath, { FaultKind::Drop, times });
}

void FakeCloud::delayReply(const QString &methodOrPath, int delayMs, int times)
{
    // The handler still runs and its reply is built as usual; only the sending waits delayMs.
    addFault(methodOrPath, { FaultKind::Delay, times, delayMs });
}

void FakeCloud::slowBody(const QString &methodOrPath, int chunkBytes, int intervalMs, int times)
{
    Fault fault(FaultKind::Slow, times, intervalMs);
    // At least one byte per piece, so every timer tick moves the body forward.
    fault.chunkBytes = qMax(1, chunkBytes);
    addFault(methodOrPath, fault);
}

void FakeCloud::clearFailures(const QString &methodOrPath)
{
    // An empty key removes every fault.
    if (methodOrPath.isEmpty())
        m_faults.clear();
    else
        m_faults.remove(methodOrPath);
}

void FakeCloud::addAccount(const Account &account)
{
    m_accounts.append(account);
}

void FakeCloud::setSessionCheck(bool on)
{
    m_sessionCheck = on;
}

QString FakeCloud::openSession()
{
    // Sessions are numbers taken in turn and given out as texts. They stay open until
    // expireSessions closes them all at once.
    const QString session = QString::number(m_nextSession++);
    m_sessions.insert(session);
    return session;
}

void FakeCloud::expireSessions()
{
    m_sessions.clear();
}

bool FakeCloud::isSessionOpen(const QString &session) const
{
    return m_sessions.contains(session);
}

QVector<FakeCloud::Request> FakeCloud::requests(const QString &methodOrPath) const
{
    QVector<Request> found;
    for (const Request &request : m_requests) {
        // Router requests carry both a method and the path "/router", so either key finds them.
        if (request.method == methodOrPath || request.path == methodOrPath)
            found.append(request);
    }
    return found;
}

FakeCloud::Request FakeCloud::lastRequest(const QString &methodOrPath) const
{
    // An empty key gives the latest request of any kind. No match gives a default Request.
    if (methodOrPath.isEmpty())
        return m_requests.isEmpty() ? Request() : m_requests.last();
    const QVector<Request> found = requests(methodOrPath);
    return found.isEmpty() ? Request() : found.last();
}

QJsonObject FakeCloud::errorsReply(const QString &message, const QString &code)
{
    return QJsonObject { { QStringLiteral("errors"),
        QJsonArray { QJsonObject {
            { QStringLiteral("code"), code }, { QStringLiteral("message"), message } } } } };
}

QJsonObject FakeCloud::codeReply(const QString &code, const QString &message)
{
    return QJsonObject { { QStringLiteral("code"), code }, { QStringLiteral("message"), message } };
}

// Each *.json file except accounts.json becomes a router handler named after the file minus its
// last suffix, so "api.pos.shop.get.json" answers "api.pos.shop.get" with the file's JSON,
// BASE_URL_MARK filled in. accounts.json replaces the account list. Files under static/ are served
// at their path relative to it, so static/pics/a.png is served at /pics/a.png.
bool FakeCloud::loadFolder(const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        if (error)
            *error = QStringLiteral("no such folder: ") + folder;
        return false;
    }
    const QStringList files = dir.entryList({ QStringLiteral("*.json") }, QDir::Files);
    for (const QString &name : files) {
        bool ok = false;
        const QByteArray bytes = readFile(dir.filePath(name), &ok);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        // The first unreadable or malformed file stops the load with an error. Handlers from files
        // read before it stay installed.
        if (!ok || document.isNull()) {
            if (error)
                *error = dir.filePath(name) + QStringLiteral(": ") + parseError.errorString();
            return false;
        }
        if (name == QLatin1String("accounts.json")) {
            m_accounts.clear();
            for (const QJsonValue &account : document.array())
                addAccount(Account::fromJson(account.toObject()));
            continue;
        }
        const QJsonValue reply
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        // The handler captures this and reads baseUrl() at each reply, so it must not outlive the
        // cloud.
        setHandler(QFileInfo(name).completeBaseName(),
            [this, reply](const Request &) { return withBaseUrl(reply, baseUrl()); });
    }
    const QString staticRoot = dir.filePath(QStringLiteral("static"));
    QDirIterator it(staticRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        bool ok = false;
        const QByteArray bytes = readFile(path, &ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("cannot read ") + path;
            return false;
        }
        setStatic(QLatin1Char('/') + QDir(staticRoot).relativeFilePath(path), bytes);
    }
    return true;
}

void FakeCloud::installBuiltIns()
{
    setHandler(loginMethod, [this](const Request &request) { return login(request); });
    setHandler(QStringLiteral("api.pos.authListByLogin.get"),
        [this](const Request &request) { return rightsOf(request); });
    setHandler(testMethod, [](const Request &) { return QJsonValue(QStringLiteral("success")); });
    setHandler(QStringLiteral("api.pos.log.create"), [this](const Request &) {
        // The id is the number of requests logged so far, this one included, as text.
        return QJsonObject { { QStringLiteral("id"), QString::number(m_requests.size()) } };
    });
    setHandler(syncOrderMethod, [this](const Request &request) { return syncOrder(request); });
    setHandler(QStringLiteral("api.pos.mail.send"), [this](const Request &request) {
        m_mails.append({ request.param(QStringLiteral("mailTitle")),
            request.param(QStringLiteral("mailBody")), request.param(QStringLiteral("shopId")) });
        return QJsonObject { { QStringLiteral("id"), QString::number(m_mails.size()) } };
    });
}

// An empty referenceId, a referenceId already accepted, and data that is not a JSON object are
// each refused with an errors reply. Only accepted uploads are recorded, so a refused upload can
// be sent again.
QJsonValue FakeCloud::syncOrder(const Request &request)
{
    const QString referenceId = request.param(QStringLiteral("referenceId"));
    if (referenceId.isEmpty())
        return errorsReply(QStringLiteral("referenceId不能为空"));
    if (m_syncedOrders.contains(referenceId))
        return errorsReply(QStringLiteral("数据已经同步完成"));
    const QString data = request.param(QStringLiteral("data"));
    if (!QJsonDocument::fromJson(data.toUtf8()).isObject())
        return errorsReply(QStringLiteral("订单数据格式错误"));
    m_syncedOrders.insert(referenceId, data);
    QJsonObject reply;
    // A null reply id numbers orders upward from m_nextOrderId, and an undefined one leaves "id"
    // out. Any other value is sent as it is for every order.
    if (m_orderReplyId.isNull())
        reply.insert(QStringLiteral("id"), QString::number(m_nextOrderId++));
    else if (!m_orderReplyId.isUndefined())
        reply.insert(QStringLiteral("id"), m_orderReplyId);
    return reply;
}

int FakeCloud::orderUploadsOf(const QString &referenceId) const
{
    // Reads the request log rather than m_syncedOrders, so refused and repeated uploads are
    // counted too.
    return int(
        std::count_if(m_requests.begin(), m_requests.end(), [&referenceId](const Request &r) {
            return r.method == syncOrderMethod
                && r.param(QStringLiteral("referenceId")) == referenceId;
        }));
}

void FakeCloud::setOrderReplyId(const QJsonValue &id)
{
    m_orderReplyId = id;
}

const FakeCloud::Account *FakeCloud::findAccount(const Request &request) const
{
    // The user, the tenant and the GBK MD5 of the account's password must all equal the form's
    // texts. The first match in the order added wins.
    for (const Account &account : m_accounts) {
        if (account.userAccount == request.param(QStringLiteral("userAccount"))
            && account.tenantNumber == request.param(QStringLiteral("tenantNumber"))
            && passwordMd5(account.password) == request.param(QStringLiteral("password")))
            return &account;
    }
    return nullptr;
}

QJsonValue FakeCloud::login(const Request &request)
{
    const Account *account = findAccount(request);
    if (!account)
        return codeReply(QStringLiteral("isv.login-failed"), QStringLiteral("用户名或密码错误"));
    // Each successful login opens a new session and returns its id as the passport's "id". The
    // account's tenantNumber replaces any tenantNumber in the stored passport.
    QJsonObject passport = account->passport;
    passport.insert(QStringLiteral("id"), openSession());
    passport.insert(QStringLiteral("tenantNumber"), account->tenantNumber);
    return QJsonObject { { QStringLiteral("passport"), passport },
        { QStringLiteral("authList"), QJsonArray::fromStringList(account->rights) } };
}

QJsonValue FakeCloud::rightsOf(const Request &request) const
{
    // Checks the same credentials as login but opens no session.
    const Account *account = findAccount(request);
    if (!account)
        return codeReply(QStringLiteral("isv.login-failed"), QStringLiteral("用户名或密码错误"));
    return QJsonObject { { QStringLiteral("result"),
        QJsonArray::fromStringList(account->rights) } };
}

void FakeCloud::onNewConnection()
{
    // A socket deletes itself once it disconnects, and its buffer entry goes with it.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void FakeCloud::onReadyRead(QTcpSocket *socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        socket->readAll(); // the request of this connection was answered already
        return;
    }
    buffer->append(socket->readAll());
    // Nothing is parsed until the blank line ending the headers has arrived. A header section that
    // grows past the limit aborts the connection.
    const int headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer->size() > maxRequestBytes)
            socket->abort();
        return;
    }

    Request request;
    // Lines are split on LF and then trimmed, so CRLF endings work. Header names are lower-cased
    // for the lookups below.
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.httpMethod = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const int question = target.indexOf('?');
    // Only the path is percent-decoded; the query is kept as sent.
    request.path = QString::fromUtf8(
        QByteArray::fromPercentEncoding(target.left(question < 0 ? target.size() : question)));
    request.query = question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1));
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }

    bool lengthOk = true;
    // No Content-Length means an empty body. A length that is not a number, is negative or is over
    // the limit aborts the connection.
    const int length = request.headers.value("content-length", "0").toInt(&lengthOk);
    if (!lengthOk || length < 0 || length > maxRequestBytes) {
        socket->abort();
        return;
    }
    // The request waits until the whole body is in. A client that sent "Expect: 100-continue" is
    // told once per connection to go on; the socket property remembers that it was told.
    if (buffer->size() < headerEnd + 4 + length) {
        if (request.headers.value("expect").toLower() == "100-continue"
            && !socket->property("continued").toBool()) {
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            socket->setProperty("continued", true);
        }
        return;
    }
    request.body = buffer->mid(headerEnd + 4, length);
    m_buffers.erase(buffer); // one request per connection; the reply closes it

    const Reply reply = answer(request);
    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.chunkBytes > 0) {
        sendSlowly(socket, reply);
        return;
    }
    if (reply.delayMs > 0) {
        // QPointer because the client may hang up before the timer fires. The counter tracks
        // replies still waiting on a timer.
        QPointer<QTcpSocket> guarded(socket);
        ++m_delayedRepliesPending;
        QTimer::singleShot(reply.delayMs, this, [this, guarded, reply] {
            --m_delayedRepliesPending;
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                send(guarded, reply);
        });
        return;
    }
    send(socket, reply);
}

namespace {

// Every reply states its full length and Connection: close, and the server closes the connection
// after writing.
QByteArray replyHead(int status, const QByteArray &contentType, int length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(length)
        + "\r\nConnection: close\r\n\r\n";
}

} // namespace

void FakeCloud::send(QTcpSocket *socket, const Reply &reply)
{
    socket->write(replyHead(reply.status, reply.contentType, reply.body.size()) + reply.body);
    // disconnectFromHost closes only after the bytes already written have gone out.
    socket->disconnectFromHost();
}

void FakeCloud::sendSlowly(QTcpSocket *socket, const Reply &reply)
{
    socket->write(replyHead(reply.status, reply.contentType, reply.body.size()));
    // One timer per connection, owned by the socket: a client that hangs up ends it.
    auto *timer = new QTimer(socket);
    // Bytes sent so far, shared by every copy of the lambda.
    auto sent = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, reply, sent] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // A 1000-byte body in 300-byte pieces goes out as 300, 300, 300 and 100 bytes over four
        // ticks. The header was written at once, and mid() clips the last piece.
        socket->write(reply.body.mid(*sent, reply.chunkBytes));
        *sent += reply.chunkBytes;
        if (*sent >= reply.body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(reply.chunkIntervalMs);
}

FakeCloud::Reply FakeCloud::answer(Request &request)
{
    // Only POST /router is a signed call. Other POST bodies are parsed as a JSON object, and a
    // body that is not one gives an empty object.
    const bool router = request.httpMethod == "POST" && request.path == routerPath;
    if (router) {
        request.fields = decodeForm(request.body);
        request.method = request.param(QStringLiteral("method"));
        request.signatureValid = request.param(QStringLiteral("app_key")) == m_appKey
            && request.param(QStringLiteral("sign")) == serviceSign(request.fields, m_appSecret);
    } else if (request.httpMethod == "POST") {
        request.json = QJsonDocument::fromJson(request.body).object();
    }
    // Every request is logged and announced before faults and protocol checks, so refused, failed
    // and dropped requests all appear in requests().
    m_requests.append(request);
    // Faults of router calls are keyed by method name; those of other requests by path.
    const QString key = router ? request.method : request.path;
    emit requestReceived(key);

    Fault fault;
    const bool faulty = takeFault(key, &fault);
    if (faulty) {
        switch (fault.kind) {
        case FaultKind::HttpStatus: {
            Reply reply;
            reply.status = fault.number;
            // Given bytes go out as JSON; otherwise the reason phrase goes out as plain text, so
            // 503 gives "Service Unavailable".
            reply.contentType = fault.bytes.isEmpty() ? QByteArrayLiteral("text/plain") : jsonType;
            reply.body = fault.bytes.isEmpty() ? reasonPhrase(fault.number) : fault.bytes;
            return reply;
        }
        case FaultKind::Errors:
            // No handler runs. The reply still passes through jsonReply, so body wrapping applies
            // to it.
            return jsonReply(errorsReply(fault.message), request.method);
        case FaultKind::Code:
            return jsonReply(codeReply(fault.code, fault.message), request.method);
        case FaultKind::Text: {
            Reply reply;
            reply.contentType = QByteArrayLiteral("text/html");
            reply.body = fault.bytes;
            return reply;
        }
        case FaultKind::Drop:
        case FaultKind::Delay:
        case FaultKind::Slow:
            break; // applied below, then dropped, delayed or sent slowly
        }
    }

    // The normal reply is also built for delivery faults, so a dropped or delayed call still runs
    // its handler and its side effects, such as a login opening a session.
    Reply reply;
    if (router) {
        reply = answerRouter(request);
    } else if (m_pathHandlers.contains(request.path)) {
        // A path handler wins over a static file at the same path, for any HTTP method.
        reply = jsonReply(m_pathHandlers.value(request.path)(request), QString());
    } else if (request.httpMethod == "GET" && request.path == routerPath
        && !m_static.contains(request.path)) {
        // The router's answer to a call without parameters, which tills use to see that it is
        // there.
        reply = jsonReply(codeReply(QStringLiteral("isv.missing-parameter:appKey"),
                              QStringLiteral("缺少appKey参数")),
            QString());
    } else if (request.httpMethod == "GET" && m_static.contains(request.path)) {
        const auto &file = m_static[request.path];
        reply.body = file.first;
        reply.contentType = file.second;
    } else {
        // Any other request, including a POST to a path with no handler, gets a plain-text 404.
        reply.status = 404;
        reply.contentType = QByteArrayLiteral("text/plain");
        reply.body = reasonPhrase(404);
    }
    if (faulty && fault.kind == FaultKind::Drop)
        reply.drop = true;
    if (faulty && fault.kind == FaultKind::Delay)
        reply.delayMs = fault.number;
    if (faulty && fault.kind == FaultKind::Slow) {
        reply.chunkBytes = fault.chunkBytes;
        reply.chunkIntervalMs = fault.number;
    }
    return reply;
}

// Checks run in order: key, signature, method, session. The first failure is the answer, so a
// wrong key is reported even when the signature is wrong too. Login and api.pos.test need no
// session.
QJsonObject FakeCloud::checkProtocol(const Request &request) const
{
    if (request.param(QStringLiteral("app_key")) != m_appKey)
        return codeReply(QStringLiteral("isv.invalid-app-key"), QStringLiteral("Invalid App Key"));
    if (!request.signatureValid)
        return codeReply(
            QStringLiteral("isv.invalid-signature"), QStringLiteral("Invalid Signature"));
    if (!m_handlers.contains(request.method))
        return codeReply(QStringLiteral("isv.invalid-method"), QStringLiteral("Invalid Method"));
    if (m_sessionCheck && request.method != loginMethod && request.method != testMethod) {
        const QString session = request.param(QStringLiteral("session"));
        if (session.isEmpty())
            return codeReply(
                QStringLiteral("isv.missing-session"), QStringLiteral("missing Session"));
        if (!m_sessions.contains(session))
            return codeReply(
                QStringLiteral("isv.invalid-session"), QStringLiteral("Invalid Session"));
    }
    return QJsonObject();
}

FakeCloud::Reply FakeCloud::answerRouter(Request &request)
{
    const QJsonObject refusal = checkProtocol(request);
    if (!refusal.isEmpty())
        return jsonReply(refusal, request.method);
    // The handler's value goes through jsonReply, so per-method wrapping applies.
    return jsonReply(m_handlers.value(request.method)(request), request.method);
}

FakeCloud::Reply FakeCloud::jsonReply(const QJsonValue &value, const QString &method) const
{
    QByteArray text;
    // Arrays and objects are written compactly. Any other value is written as an array's only
    // element with the brackets cut off, so the string success is sent as "success" with its
    // quotes.
    if (value.isArray()) {
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        // A bare JSON value (a string, a number): written as the one element of an array is.
        text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    Reply reply;
    reply.contentType = jsonType;
    reply.body = text;
    // When wrapped, the JSON text becomes the text value of "body", so {"a":1} is sent as
    // {"body":"{\"a\":1}"}. Non-router replies pass an empty method, so only wrapAll wraps them.
    if (m_wrapAll || m_wrapMethods.contains(method)) {
        reply.body
            = QJsonDocument(QJsonObject { { QStringLiteral("body"), QString::fromUtf8(text) } })
                  .toJson(QJsonDocument::Compact);
    }
    return reply;
}
