// One call to the cloud API, or one plain download.
//
// An API call signs its parameters and posts them as a form to the router address; the reply is
// unwrapped (a reply that carries its data as JSON text in "body") and judged. The result code of a
// call, returned by a synchronous call and given as the first argument of signal_request_done, is
//   0   success: the reply is JSON without "errors" entries and without a "code";
//   -1  the reply arrived but is no success (not JSON, "errors" entries, or a "code");
//   any other value: QNetworkReply::NetworkError of the transfer (refused, time-out, TLS, HTTP
//       error status...); the reply text is then not judged.
// An API reply that says the session expired makes the client log in again in the background with
// the saved account, so that the next call carries a valid session. The call itself still fails.
//
// All of it runs on the GUI thread. One object serves one call; a synchronous call spins a nested
// event loop until its reply is in. There is no time-out of its own.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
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
    // Posts the compact JSON text of the parameters, unsigned, to the API address (for a service
    // outside the router: setApiUrl, setParams, then postJson).
    int postJson(bool sync);
    // GET of the address (empty: the constructor's address; both empty: nothing is sent, 0).
    // Judged like an API reply, so a picture gives -1: read its bytes with replyBytes().
    int download(bool sync, const QString &address = QString());
    // The signed form body exactly as a post would send it now (adds "timestamp" to the
    // parameters), without sending it.
    QString signedBody();

    void setParams(const QJsonObject &params);
    void setApiUrl(const QString &url);
    // Replaces the method name, and the "method" parameter when the parameters hold one.
    void setMethod(const QString &method);

    QString getMethod() const { return m_method; }
    QString getUrl() const { return m_url; }
    // The network reply of the latest request; null before the first one. Owned by this object.
    QNetworkReply *getReply() const { return m_reply; }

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

    // The process-wide API session, sent as "session" with every later call.
    static QString session();
    static void setSession(const QString &session);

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
    int parseReponse(const QByteArray &bytes);
    void loginAgain();
    QNetworkRequest formRequest(const QByteArray &body) const;

    QString m_url;
    QNetworkReply *m_reply = nullptr;
    int m_errorCount = 0;
    QByteArray m_replyBytes;
    QString m_method;
    QString m_appSecret;
    QJsonObject m_params;
    QString m_apiUrl;
    QString m_errorMessage;
    QNetworkAccessManager *m_manager = nullptr;
    QJsonObject m_response;
};
