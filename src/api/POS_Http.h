// One call to the cloud API, or one plain download.
//
// An API call signs its parameters and posts them as a form to the router address; the reply is
// unwrapped (a reply that carries its data as JSON text in "body") and judged. The result code of a
// call, returned by a synchronous call and given as the first argument of signal_request_done, is
//   0   success: the reply is a JSON object without "errors" entries and without a "code";
//   -1  the reply arrived but is no success (not a JSON object, "errors" entries, or a "code");
//   any other value: QNetworkReply::NetworkError of the transfer (refused, time-out, TLS, HTTP
//       error status...); the reply text is then not judged.
// An API reply that says the session expired makes the client log in again in the background with
// the saved account (on the GUI thread, without waiting for it), so that a later call carries a
// valid session. The call itself still fails.
//
// A call runs on the thread of its object (the GUI thread, or a worker thread with an event loop);
// all calls of one thread share that thread's network manager. One object serves one call and owns
// its network reply; a synchronous call spins a nested event loop until its reply is in. Every call
// is given up after the installation's "api/timeoutSeconds" (default 30 s) with the result code
// QNetworkReply::TimeoutError. A reply longer than the installation's "api/maxReplyMegabytes"
// (default 16 MB) is given up as soon as it grows past it, with the result code
// QNetworkReply::UnknownContentError, so a broken proxy cannot fill the memory. A post (other than
// a query, setQuery) is sent exactly once: when the connection is cut before the
// reply, the call fails (RemoteHostClosedError) and the network layer does not send it again, as it
// would on its own; whether the cloud applied it is for the caller to find out.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkRequest;

class POS_Http : public QObject
{
    Q_OBJECT

public:
    // An API call of the method with the caller's parameters. The system parameters ("app_key",
    // "format", "sign_method", "v", "session" when there is one, "method") are added first, so a
    // caller's key of the same name wins. Posts go to API_ROUTER_URL as it is now.
    POS_Http(const QString &method, const QJsonObject &params, QObject *parent = nullptr);
    // A plain download of the address.
    explicit POS_Http(const QString &url, QObject *parent = nullptr);
    ~POS_Http() override;

    // Signed form post to the API address. sync: waits and returns the result code; otherwise
    // returns 0 at once and reports through signal_request_done.
    int post(bool sync);
    // A signed post whose answer nobody waits for (a record kept for the cloud's sake): sent at
    // once, the call object deleted when its reply is in or the call gives up.
    static void postWithoutWaiting(const QString &method, const QJsonObject &params);
    // Posts the compact JSON text of the parameters, unsigned, to the API address (for a service
    // outside the router: setApiUrl, setParams, then postJson).
    int postJson(bool sync);
    // GET of the address (empty: the constructor's address; both empty: nothing is sent, 0).
    // Judged like an API reply, so a picture gives -1: read its bytes with replyBytes().
    int download(bool sync, const QString &address = QString());
    // The signed form body exactly as a post would send it now (adds "timestamp" to the
    // parameters), without sending it.
    QString signedBody();

    // A query only reads: sending it twice changes nothing at the cloud. Its post is handed to the
    // network layer whole (cheaper than the streamed body of a post that must go once), may go on
    // a kept-alive connection, and the network layer may send it again when the connection closes
    // before the reply.
    void setQuery(bool query) { m_query = query; }

    void setParams(const QJsonObject &params);
    void setApiUrl(const QString &url);
    // Replaces the method name, and the "method" parameter when the parameters hold one.
    void setMethod(const QString &method);

    QString getMethod() const { return m_method; }
    QString getUrl() const { return m_url; }
    // The network reply of the latest request; null before the first one. Owned by this object.
    QNetworkReply *getReply() const { return m_reply; }

    // The calling thread's network manager: made on first use, deleted when the thread ends (the
    // GUI thread's with the application object).
    static QNetworkAccessManager *threadManager();
    // The time limit of one call in milliseconds ("api/timeoutSeconds"; 30 s when the setting is
    // missing, not a number or not above 0).
    static int timeoutMs();
    // The longest reply one call takes, in bytes ("api/maxReplyMegabytes").
    static qint64 maxReplyBytes();

    // The whole reply object of the latest success; empty until then.
    QJsonObject response() const { return m_response; }
    // The "result" array of response(); empty when it is absent or not an array.
    QJsonArray result() const;
    // The latest reply's bytes, after unwrapping "body".
    QByteArray replyBytes() const { return m_replyBytes; }
    QString replyText() const;
    // The latest failure text: the server's "message", or that of its first "errors" entry.
    // Network failures leave it as it was.
    QString errorMessage() const { return m_errorMessage; }
    // Entries in the latest judged reply's "errors" array.
    int errorCount() const { return m_errorCount; }

    // The process-wide API session, sent as "session" with every later call. Written on the GUI
    // thread; read on any.
    static QString session();
    static void setSession(const QString &session);
    // Whether the silent login after an expired session is under way (GUI thread).
    static bool renewingSession();

signals:
    void signal_request_done(int iRet, QString response);
    void signal_request_done(int iRet, QByteArray byteArray);
    void signal_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

public slots:
    // Handles the reply that sent the finished signal.
    void slot_networkReply_finished();
    void slot_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    QString buildSignedBody();
    int send(QNetworkReply *reply, bool sync);
    int handleReply(QNetworkReply *reply);
    // 0 for an object without "errors" entries and "code"; -1 (and the error message of a
    // refusal) otherwise.
    int judgeReply(const QJsonDocument &document);
    static void loginAgain();
    QNetworkRequest formRequest(const QByteArray &body) const;
    QNetworkReply *postOnce(const QByteArray &body);

    QString m_url;
    QPointer<QNetworkReply> m_reply;
    int m_errorCount = 0;
    QByteArray m_replyBytes;
    QString m_method;
    QString m_appSecret;
    QJsonObject m_params;
    QString m_apiUrl;
    QString m_errorMessage;
    QJsonObject m_response;
    bool m_query = false;
};
