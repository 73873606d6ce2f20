// A fake of the shop's cloud service: a small HTTP server on 127.0.0.1 that speaks the router
// protocol the till's API client speaks, for tests and for trying the till by hand
// (tools/fakecloud).
//
// Router posts ("POST /router?" with a signed form) are checked as the real service checks them:
// the "app_key" must be the agreed key and "sign" must be the upper-case MD5 of the app secret, the
// "key"+"value" texts of every other decoded form field sorted by UTF-16 code units and joined,
// and the secret again. A failed check gets an error reply ({"code", "message"}) and reaches no
// handler. Each method is answered by a handler from a table:
//
//     FakeCloud cloud;
//     QVERIFY(cloud.start());                    // a free port on 127.0.0.1
//     cloud.useAsRouter();                       // API_ROUTER_URL = cloud.routerUrl()
//     cloud.setHandler("api.pos.member.find", [](const FakeCloud::Request &request) {
//         return QJsonObject { { "result", QJsonArray { request.param("keyword") } } };
//     });
//     ... run the code under test ...
//     QCOMPARE(cloud.requests("api.pos.member.find").size(), 1);
//     QCOMPARE(cloud.lastRequest("api.pos.member.find").param("keyword"), "138");
//
// A handler returns the reply JSON (an object, an array, or a bare value such as a string); it may
// keep state in its captures (what was uploaded, which ids it has seen). FakeCloud::errorsReply
// and FakeCloud::codeReply build the two kinds of error reply for handlers that refuse.
// setWrapInBody(true) sends every reply as {"body": "<reply JSON text>"} (also per method).
//
// Failures are arranged per method (router) or per path (other requests), for every later
// request or for the next `times` ones:
//   failWithHttpStatus  an HTTP error status, the request is not applied;
//   failWithErrors      {"errors": [{"code": "ERROR", "message": ...}]}, not applied;
//   failWithCode        {"code": ..., "message": ...} (e.g. "Invalid Session"), not applied;
//   failWithText        a 200 reply whose bytes are not JSON, not applied;
//   dropConnection      apply, then cut: the request is applied (recorded, the handler runs),
//                       then the connection is cut without a reply, as when the network fails
//                       after the cloud took a post. The till's posts are never sent again by
//                       the network layer, so the client sees one request applied and
//                       RemoteHostClosedError; a GET may be sent again by Qt on its own;
//   delayReply          the request is applied at once and its reply sent after the delay, so a
//                       client that gives up first loses a reply to a request that took effect.
//   slowBody            the request is applied at once and its reply sent in pieces of
//                       chunkBytes every intervalMs (the head, with the full length, first), so
//                       a client sees the body arrive over time.
//
// Sessions: "api.pos.pos.login" checks the account (addAccount) and opens a new session, a
// decimal number, returned as the passport's "id". Sessions are not checked unless asked for:
// with setSessionCheck(true) every other method but "api.pos.test" needs an open session
// ("missing Session" / "Invalid Session" code replies otherwise); expireSessions() closes all of
// them. openSession() opens one without a login.
//
// Built in: "api.pos.pos.login", "api.pos.authListByLogin.get", "api.pos.test" (answers the JSON
// text "success", quotation marks included), "api.pos.log.create", "api.pos.mail.send" (kept in
// mails()),
// "api.pos.retail.posSyncOrder.create" (below; setHandler replaces any of them), and a GET of the
// router path without
// parameters, answered as the real router does with a "缺少appKey参数" error reply (the till's
// reachability check; failures are arranged for it under the path "/router"). Other paths:
// setPathHandler for posts outside the router (the body parsed as JSON in Request::json), setStatic
// for plain GETs (pictures, reachability pages); an unknown path gets 404.
//
// Order uploads ("api.pos.retail.posSyncOrder.create"): the cloud keeps one order per
// "referenceId". The first upload of a referenceId is applied (syncedOrders() holds its "data"
// text) and answered {"id": "<a new 18-digit id>"}; every later upload of it is not applied and is
// answered with the errors reply "数据已经同步完成". An upload without referenceId, or whose "data"
// is not a JSON object, is refused with an errors reply. setOrderReplyId makes the replies to new
// uploads carry another "id" (a short text, a number, "000000"; an undefined value leaves it out,
// QJsonValue::Null restores the default); the upload is applied all the same. To lose a reply to an
// applied upload use dropConnection or delayReply on the method; failWithText (an HTML page) and
// failWithHttpStatus (502) answer without applying.
//
// loadFolder reads a data folder: "accounts.json" (an array of accounts, see Account::fromJson),
// "<method>.json" (a fixed reply for that method) and "static/..." (served as GET /...). In a fixed
// reply, "${baseUrl}" in a text stands for baseUrl() at the time of the reply, so a data folder can
// name the cloud's own files ("${baseUrl}/pics/1.png") whatever port the cloud listens on.
//
// Runs on the thread that owns it; that thread's event loop must run while clients wait (a
// synchronous POS_Http call or runAndWait do that).
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <functional>

class QTcpServer;
class QTcpSocket;

class FakeCloud : public QObject
{
    Q_OBJECT

public:
    // One request as the cloud received it.
    struct Request
    {
        QByteArray httpMethod; // "POST", "GET"
        QString path; // "/router", "/pics/1.png" (no query)
        QString query; // the text after "?", undecoded
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        // Router posts: the decoded form fields in the order they came ("sign" included).
        QList<QPair<QString, QString>> fields;
        QString method; // the "method" field; empty for other requests
        bool signatureValid = false; // router posts: app key and sign were right
        QJsonObject json; // other posts: the body parsed as a JSON object

        // The decoded value of a form field; empty when absent.
        QString param(const QString &key) const;
        bool hasParam(const QString &key) const;
        // Every form field but "sign", as texts.
        QJsonObject params() const;
    };

    using Handler = std::function<QJsonValue(const Request &request)>;

    // A login account. The service checks the MD5 digest of the password's GBK bytes.
    struct Account
    {
        QString userAccount; // before the "@"
        QString tenantNumber; // after the "@"
        QString password; // in the clear; only its digest is compared
        QJsonObject passport; // "userId", "userName", "tenantId", "tenantName", ...
        QStringList rights; // "authList"

        // {"userAccount", "tenantNumber", "password", "passport": {...}, "rights": [...]}
        static Account fromJson(const QJsonObject &object);
        // The user of the tenant (tenant id "2001") with the password "pw-" + user and the rights.
        static Account make(const QString &user, const QString &tenant, const QString &userId,
            const QStringList &rights);
    };

    explicit FakeCloud(QObject *parent = nullptr);
    ~FakeCloud() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool start(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QString routerUrl() const; // baseUrl() + "/router?"
    // Points the till's API client here (API_ROUTER_URL).
    void useAsRouter();
    // A router address on 127.0.0.1 where nothing listens: connections are refused.
    static QString refusedRouterUrl();

    // The credentials it checks; the installation defaults ("api/appKey", "api/appSecret") at
    // construction.
    void setCredentials(const QString &appKey, const QString &appSecret);

    void setHandler(const QString &method, Handler handler);
    void removeHandler(const QString &method);
    void setPathHandler(const QString &path, Handler handler);
    void setStatic(const QString &path, const QByteArray &bytes,
        const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));

    // Wraps replies in {"body": text}: every method when method is empty, else only that one.
    void setWrapInBody(bool wrap, const QString &method = QString());

    // The body is the status's reason phrase unless one is given.
    void failWithHttpStatus(const QString &methodOrPath, int status, int times = -1,
        const QByteArray &body = QByteArray());
    void failWithErrors(const QString &methodOrPath, const QString &message, int times = -1);
    void failWithCode(
        const QString &methodOrPath, const QString &code, const QString &message, int times = -1);
    void failWithText(const QString &methodOrPath, const QByteArray &bytes, int times = -1);
    void dropConnection(const QString &methodOrPath, int times = -1);
    void delayReply(const QString &methodOrPath, int delayMs, int times = -1);
    void slowBody(const QString &methodOrPath, int chunkBytes, int intervalMs, int times = -1);
    // Forgets the arranged failures of one method or path, or of all when empty.
    void clearFailures(const QString &methodOrPath = QString());

    // The orders applied by "api.pos.retail.posSyncOrder.create": referenceId -> "data" text.
    QHash<QString, QString> syncedOrders() const { return m_syncedOrders; }
    // Uploads received for one referenceId, applied or not (failures included).
    int orderUploadsOf(const QString &referenceId) const;
    void setOrderReplyId(const QJsonValue &id);

    // Mails sent through "api.pos.mail.send", in order.
    struct Mail
    {
        QString title; // "mailTitle"
        QString body; // "mailBody"
        QString shopId; // "shopId"
    };
    QVector<Mail> mails() const { return m_mails; }

    void addAccount(const Account &account);
    void setSessionCheck(bool on);
    QString openSession();
    void expireSessions();
    bool isSessionOpen(const QString &session) const;

    // Reads a data folder (see above). False, with the reason, when a file cannot be read.
    bool loadFolder(const QString &folder, QString *error = nullptr);
    // What a fixed reply's texts say for "${baseUrl}".
    static const QString BASE_URL_MARK;

    // Every request received, in order; or those of one method or path.
    QVector<Request> requests() const { return m_requests; }
    QVector<Request> requests(const QString &methodOrPath) const;
    // The latest request of the method or path (of any when empty); an empty one when none.
    Request lastRequest(const QString &methodOrPath = QString()) const;
    void clearRequests() { m_requests.clear(); }
    // Replies held back by delayReply whose delay has not yet run out: a client that gave up
    // before its reply came finds its reply still here.
    int delayedRepliesPending() const { return m_delayedRepliesPending; }

    // A form body's fields decoded as the service decodes them ("+" a blank, "%XX" a UTF-8 byte).
    static QList<QPair<QString, QString>> decodeForm(const QByteArray &body);

    static QJsonObject errorsReply(
        const QString &message, const QString &code = QStringLiteral("ERROR"));
    static QJsonObject codeReply(const QString &code, const QString &message);

signals:
    // A request was received and recorded (before its reply is sent).
    void requestReceived(const QString &methodOrPath);

private:
    enum class FaultKind { HttpStatus, Errors, Code, Text, Drop, Delay, Slow };
    struct Fault
    {
        Fault(FaultKind kind = FaultKind::HttpStatus, int remaining = -1, int number = 0,
            const QString &code = QString(), const QString &message = QString(),
            const QByteArray &bytes = QByteArray())
            : kind(kind)
            , remaining(remaining)
            , number(number)
            , code(code)
            , message(message)
            , bytes(bytes)
        { }

        FaultKind kind;
        int remaining; // -1: every time
        int number; // the HTTP status, the delay in ms, or the interval of a slow body
        int chunkBytes = 0; // a slow body's piece
        QString code;
        QString message;
        QByteArray bytes;
    };
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        bool drop = false;
        int delayMs = 0;
        int chunkBytes = 0; // > 0: sent in pieces, one every chunkIntervalMs
        int chunkIntervalMs = 0;
    };

    void addFault(const QString &key, Fault fault);
    bool takeFault(const QString &key, Fault *fault);
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    Reply answer(Request &request);
    Reply answerRouter(Request &request);
    Reply jsonReply(const QJsonValue &value, const QString &method) const;
    QJsonObject checkProtocol(const Request &request) const;
    void send(QTcpSocket *socket, const Reply &reply);
    void sendSlowly(QTcpSocket *socket, const Reply &reply);
    QJsonValue login(const Request &request);
    QJsonValue rightsOf(const Request &request) const;
    const Account *findAccount(const Request &request) const;
    void installBuiltIns();
    QJsonValue syncOrder(const Request &request);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QString m_appKey;
    QString m_appSecret;
    QHash<QString, Handler> m_handlers;
    QHash<QString, Handler> m_pathHandlers;
    QHash<QString, QPair<QByteArray, QByteArray>> m_static; // path -> (bytes, content type)
    bool m_wrapAll = false;
    QSet<QString> m_wrapMethods;
    QHash<QString, Fault> m_faults;
    QList<Account> m_accounts;
    bool m_sessionCheck = false;
    QSet<QString> m_sessions;
    quint64 m_nextSession = 880000000000000001ULL;
    QVector<Request> m_requests;
    int m_delayedRepliesPending = 0;
    QHash<QString, QString> m_syncedOrders;
    QVector<Mail> m_mails;
    QJsonValue m_orderReplyId = QJsonValue::Null; // Null: a new id per order
    quint64 m_nextOrderId = 760000000000000001ULL;
};
