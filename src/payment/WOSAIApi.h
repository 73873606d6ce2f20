// The till's client of the wallet payment service (Alipay and WeChat), which is reached only
// through the service's client library (CashBarSdk.h). Each call (take a payment by the customer's
// pay code, refund one, make a pay QR code, look a payment up) is one text command; the library
// blocks until the service answers, so every call runs on a worker of the "wallet"
// VendorCallLane, one call at a time, for at most "devices/vendorCallTimeoutSeconds" of pos.ini
// (60 s). A call with wait keeps the caller waiting behind its modal payment UI (the window keeps
// painting, timers keep firing); one without wait (the QR code) returns at once and reports its
// end by sign_SkdCall. A call past its limit ends as failed with an error that tells the cashier to
// check whether the money moved before taking it again; the library call goes on on its own,
// writes its outcome to the journal and is logged when it ends, and the next wallet call waits
// for it up to its own limit or is refused. Every payment attempt is journalled in POS_WOSAI
// (PosWosaiTable) before the service is asked, and updated once with the outcome.
//
//     WOSAIApi api;                                  // the credentials stay as they are
//     api.setSubject(...); api.setCustomerStoreId(...); api.setOperator(...);
//     api.setStoreOwnOrderId(paymentId);
//     api.setPayMethod(QStringLiteral("ALIPAY"));    // and that wallet's credentials
//     api.setTotalFee(QStringLiteral("1250"));       // fen
//     api.setCardId(payCode);
//     api.pay(true);
//     if (api.getResultCode() == WOSAIApi::PaySucceeded) keep(api.getWosaiOrderId());
//     else show(api.formatSdkError());
//
// The service credentials (store id, app id, app key) are process-wide and held in memory only:
// they are never written to the database, a log or the screen, and neither is a command. Each
// call takes its own copy of them when it starts, so setting them for the next call never changes
// a call that runs. A refund loads those of the refunded payment's wallet.
//
// The outcome of a payment is reported as success only when the service said so: a "Pay Success."
// reply, or, after a "Pay Failure" reply, a look-up that finds the payment paid with the expected
// wallet. The library call cannot be withdrawn: a call past its time limit is only given up by the
// caller, never ended.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

// The credentials a command carries.
struct WosaiCredentials
{
    QByteArray storeId; // wosai_store_id: "storeCode" of the integration account
    QByteArray appId; // wosai_app_id: its "appSecret"
    QByteArray appKey; // appkey: its "appKey"
};

// Everything else a command can carry, as UTF-8.
struct WosaiFields
{
    QByteArray subject;
    QByteArray customerStoreId;
    QByteArray operatorId;
    QByteArray storeOwnOrderId;
    QByteArray payMethod; // "ALIPAY" or "WECHAT"
    QByteArray totalFee; // fen, decimal digits
    QByteArray cardId; // the customer's pay code
    QByteArray orderSn; // the service's order number (query: wosai_order_id; refund: order_id)
    QByteArray savePath; // the folder the QR picture is written to
};

enum class WosaiVerb { Create, Query, Refund, QrCode };

// One call's copy of the fields and credentials, and its results (defined in WOSAIApi.cpp).
struct WosaiCall;

// The command text: the verb's word, " sign:" and its fields in the verb's fixed order joined by
// "&" (create: store id, app id, app key, subject, customer_store_id, operator, store_own_order_id,
// pay_method, total_fee, card_id; query: the credentials, wosai_order_id, store_own_order_id;
// refund: the credentials, order_id, pay_method, total_fee; QR code: the credentials, subject,
// store_own_order_id, pay_method, total_fee, save_path). Values are placed as they are, once: no
// value is read as a key. The subject's "&" becomes "＆" and its line breaks blanks. Empty when
// another value holds "&", a line break or a NUL, which would change the command's fields.
QByteArray wosaiCommand(WosaiVerb verb, const WosaiCredentials &credentials, WosaiFields fields);

// A subject as commands and the journal carry it ("&" -> "＆", CR and LF -> blank).
QString wosaiSubject(const QString &subject);

// A pay code the service can take: one or more ASCII letters and digits.
bool isWosaiPayCode(const QString &code);

// The error lines of a reply: the text after its first "." (the whole reply without one), split
// at "&"; with three or more fields "单号：<1>\n错误编号：<2>\n错误内容：<3>\n", else empty.
QString formatSdkError(const QString &reply);

// The look-up reply's JSON object when it shows the payment made with that wallet: the text after
// the reply's first 13 characters is a JSON object whose object "data" has a "status" text "1", an
// "order_sn" and a "pay_way" that names the wallet ("ALIPAY"; "WECHAT" or "WEIXIN" for "WECHAT").
// An empty object otherwise.
QJsonObject paidPaymentReply(const QString &reply, const QString &payMethod);

// Loads the library from the program's folder (or "devices/libraryFolder" of pos.ini), checks that
// it has all three entry points, switches its own window off, boots it and waits 800 ms. Once it
// succeeded it does nothing more; after a failure (logged) the next call tries again. False while
// the library cannot be used: every call then fails with its kind's failure code.
bool loadCashBarSdk();
bool isCashBarSdkLoaded();

class WOSAIApi : public QThread
{
    Q_OBJECT

public:
    enum ResultCode {
        CallRunning = 0,
        PaySucceeded = 3,
        RefundSucceeded = 4,
        PayFailed = 6,
        RefundFailed = 7,
        QrCodeFailed = 8,
        QrCodeMade = 12,
    };
    enum CallType { CreateCall = 1, RefundCall = 2, QrCodeCall = 3, NoCall = 4 };

    // Loads the library when it is not loaded. When all three texts are non-empty they become the
    // process-wide credentials; otherwise those in force stay.
    explicit WOSAIApi(QObject *parent = nullptr, const QString &storeId = QString(),
        const QString &appId = QString(), const QString &appKey = QString());
    // A call started without wait that still runs is let go: it ends on the lane on its own.
    ~WOSAIApi() override;

    void setSubject(const QString &subject); // kept as wosaiSubject() gives it
    void setCustomerStoreId(const QString &customerStoreId);
    void setOperator(const QString &operatorId);
    void setStoreOwnOrderId(const QString &storeOwnOrderId);
    void setTotalFee(const QString &totalFee);
    void setCardId(const QString &cardId);
    // The wallet ("ALIPAY" or "WECHAT") and its credentials: those of the integration account of
    // the first "THIRD_PAY" capital account with that bank code (the only integration account when
    // the terminal has one); all three empty when that account's "id" is 0 or not a number.
    // They become the process-wide credentials.
    void setPayMethod(const QString &payMethod);

    // The process-wide credentials for later calls.
    static void setWosaiStoreId(const QString &storeId);
    static void setWosaiAppId(const QString &appId);
    static void setAppKey(const QString &appKey);

    // Calls. Each starts the worker; with wait it returns the reply once the call has finished or
    // run past its time limit (a failure), else the empty text at once (the result code reads 0
    // until sign_SkdCall). A call made while this object's call without wait still runs fails at
    // once. A pay code that is not letters and digits is refused before anything is written or
    // sent.
    QString pay(bool wait);
    // Loads the credentials of payMethod (setPayMethod) and refunds the service's order number
    // for totalFee fen; a successful refund marks that payment's rows refunded.
    QString refund(
        const QString &orderSn, const QString &totalFee, const QString &payMethod, bool wait);
    // A pay QR code written to "<application directory>/temp/qrcode.bmp"; nothing is journalled.
    QString qrcode(const QString &totalFee, const QString &payMethod, bool wait);

    // A look-up by the service's order number or (with an empty one) by store_own_order_id, sent on
    // the calling thread with the credentials in force; the raw reply, empty without the library.
    static QString query(const QString &orderSn, const QString &storeOwnOrderId);
    // The same look-up on the wallet lane while the caller waits, at most the time limit (then the
    // empty text).
    QString queryAndWait(const QString &orderSn, const QString &storeOwnOrderId);
    // How long a wallet call may take, in ms ("devices/vendorCallTimeoutSeconds").
    static int timeLimitMs();

    int getResultCode() const;
    QString getReply() const;
    // The service's order number of a refunded payment, a successful payment or a QR code.
    QString getWosaiOrderId() const;
    // The refund reference of a successful refund.
    QString getRefundId() const;
    // formatSdkError() of the reply.
    QString formatSdkError() const;

    // The pauses the calls make (800 ms after booting the library, 500 ms at the start of every
    // call, 1000 ms before the look-up after "Pay Failure") go through this function, which may
    // be replaced (tests). An empty function restores QThread::msleep.
    static void setPauseFunction(std::function<void(int milliseconds)> pause);

signals:
    // Once at the end of every call, on the caller's thread: its type (1 create, 2 refund, 3 QR
    // code) and the reply.
    void sign_SkdCall(int call_type, QString reply);

protected:
    // The latest call on this object's own thread, for a caller that starts the thread itself;
    // the calls above never do, they run on the wallet lane.
    void run() override;

private:
    QString startCall(int callType, bool wait);
    // The end of a call, whatever became of it on the wallet lane (a VendorCallLane::Outcome):
    // a call that did not finish fails with a text for the cashier; then sign_SkdCall.
    void endCall(int callType, const QByteArray &number, int laneOutcome);

    // Fields of the next call, written by the caller's thread.
    WosaiFields m_fields;
    // The latest call: shared with its worker, which may outlive this object after a time-out.
    std::shared_ptr<WosaiCall> m_call;
    // A call started without wait has not ended yet (its end comes through the lane).
    bool m_callPending = false;
};
