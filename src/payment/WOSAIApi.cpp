/*
 * Drives a vendor wallet payment library through one-line text commands: it builds "verb sign:"
 * commands from credentials and fields, sends them on the shared "wallet" vendor call lane and
 * reads the replies by their prefixes. WOSAIApi gathers fields through its setters. Each pay,
 * refund or QR code call copies them, together with the process-wide credentials, into a shared
 * WosaiCall that a worker runs, so a worker past its time limit writes only into its own object. A
 * payment is journalled in the wosai table before it is sent, and a failure reply leads to one
 * look-up in case the money was taken all the same. A call that does not wait ends through
 * sign_SkdCall, and while it is pending any further call is refused with a BUSY reply.
 */
#include "payment/WOSAIApi.h"

#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "devices/VendorLibrary.h"
#include "orders/PaymentKinds.h"
#include "orders/paymentmethod.h"
#include "payment/CashBarSdk.h"
#include "platform/platform.h"
#include "platform/vendorcall.h"
#include "session/PosSession.h"
#include "storage/PosWosaiTable.h"

#include <QDir>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>
#include <atomic>
#include <memory>

namespace {

// The same name is handed to vendorLibraryPath for the log line when an entry point is missing.
const char *const LIBRARY_NAME = "./CashBar_RTM.dll";

// Reply prefixes the client reads.
const QByteArray PAY_SUCCESS = "Pay Success.";
// Also stands in as the reply for a payment that could not be journalled, so runCreate's recovery
// look-up runs for that case too.
const QByteArray PAY_FAILURE = "Pay Failure";
// The refund reference the service answers with is the first "&"-field after this prefix.
const QByteArray REFUND_SUCCESS = "Refund Success.";
// The wallet order number of a made QR code is the first "&"-field after this prefix.
const QByteArray QRCODE_SUCCESS = "QRCode Success.";
// The look-up reply's JSON starts after this many characters.
const int QUERY_PREFIX_LENGTH = 13;

// The loaded library. Entry points are set once, under the mutex, and never cleared: a library
// that was loaded stays loaded.
struct CashBarSdk
{
    // Guards call and serialises loading.
    QMutex mutex;
    // Null until loadCashBarSdk has booted the library.
    CashBarCallFn call = nullptr;
};

CashBarSdk &sdk()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static CashBarSdk instance;
    return instance;
}

CashBarCallFn sdkCall()
{
    // Only the pointer is copied under the lock, and the caller runs the library without it, so a
    // slow library call blocks neither loading nor other readers.
    QMutexLocker lock(&sdk().mutex);
    return sdk().call;
}

// The process-wide credentials.
QMutex credentialMutex;
// Set by the constructor, setPayMethod and the three credential setters. Each call takes a copy
// when it starts, so a later change never reaches a call that is already running.
WosaiCredentials processCredentials;

WosaiCredentials currentCredentials()
{
    QMutexLocker lock(&credentialMutex);
    return processCredentials;
}

QMutex pauseMutex;
// Empty unless setPauseFunction set it; pause() then sleeps the calling thread instead.
std::function<void(int)> pauseFunction;

void pause(int milliseconds)
{
    // The function is copied out under the lock and called without it, so a long pause never holds
    // pauseMutex.
    std::function<void(int)> function;
    {
        QMutexLocker lock(&pauseMutex);
        function = pauseFunction;
    }
    if (function)
        function(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// A failure reply in the service's error form ("<kind> Error.<number>&<code>&<text>"), for calls
// that cannot reach the service or are refused before it is asked.
QByteArray errorReply(
    const char *kind, const QByteArray &number, const char *code, const QString &text)
{
    // Example: errorReply("Pay", "7", "TIMEOUT", text) gives "Pay Error.7&TIMEOUT&" followed by
    // the text, which formatSdkError splits into number, code and text.
    return QByteArray(kind) + " Error." + number + '&' + code + '&' + text.toUtf8();
}

QByteArray libraryUnavailable(const char *kind, const QByteArray &number)
{
    return errorReply(kind, number, "SDK_UNAVAILABLE", QStringLiteral("支付组件不可用"));
}

QByteArray commandRefused(const char *kind, const QByteArray &number)
{
    return errorReply(kind, number, "BAD_FIELD", QStringLiteral("支付参数含有不允许的字符"));
}

// One command through the library; failureKind names the failure reply when it is not loaded.
QByteArray callLibrary(const QByteArray &command, const char *failureKind, const QByteArray &number)
{
    const CashBarCallFn call = sdkCall();
    if (!call)
        return libraryUnavailable(failureKind, number);
    // A null reply becomes an empty array, which starts with no success prefix and so counts as a
    // failure in every run function.
    const char *reply = call(command.constData());
    return reply ? QByteArray(reply) : QByteArray();
}

QByteArray queryWith(
    const WosaiCredentials &credentials, const QByteArray &orderSn, const QByteArray &ownOrderId)
{
    WosaiFields fields;
    fields.orderSn = orderSn;
    fields.storeOwnOrderId = ownOrderId;
    const QByteArray command = wosaiCommand(WosaiVerb::Query, credentials, fields);
    // A refused command or an unloaded library gives an empty reply here rather than an error
    // reply, and paidPaymentReply finds nothing in it.
    if (command.isEmpty() || !sdkCall())
        return QByteArray();
    return callLibrary(command, "Query", ownOrderId);
}

// The first "&"-field of a reply after its prefix.
QByteArray firstField(const QByteArray &reply, int prefixLength)
{
    // Example: "Refund Success.R9&X" with prefix length 15 gives "R9". split always returns at
    // least one element, so first() also works on an empty remainder.
    return reply.mid(prefixLength).split('&').first();
}

bool fieldChangesCommand(const QByteArray &value)
{
    // Any of these would split a value into two fields or end the command early; wosaiCommand
    // drops the whole command when one value holds any of them.
    return value.contains('&') || value.contains('\r') || value.contains('\n')
        || value.contains('\0');
}

void logStorageFailure(const QString &what, const SqlResult &failure)
{
    POS_LOG(what + failure.text());
}

} // namespace

QString wosaiSubject(const QString &subject)
{
    QString text = subject;
    // The fullwidth ampersand and the spaces keep a subject such as "A&B" or a two-line one from
    // being refused by fieldChangesCommand.
    text.replace(QLatin1Char('&'), QChar(0xFF06));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QByteArray wosaiCommand(WosaiVerb verb, const WosaiCredentials &credentials, WosaiFields fields)
{
    // Escaping an already escaped subject changes nothing, so fields that came through setSubject
    // pass through this step unchanged.
    fields.subject = wosaiSubject(QString::fromUtf8(fields.subject)).toUtf8();
    QByteArray word;
    // The credentials always lead, as store id, app id, app key; the verb fixes the order of the
    // rest, and that order is the order of the command's fields.
    QList<QByteArray> values { credentials.storeId, credentials.appId, credentials.appKey };
    switch (verb) {
    case WosaiVerb::Create:
        word = "create";
        values << fields.subject << fields.customerStoreId << fields.operatorId
               << fields.storeOwnOrderId << fields.payMethod << fields.totalFee << fields.cardId;
        break;
    case WosaiVerb::Query:
        word = "query";
        values << fields.orderSn << fields.storeOwnOrderId;
        break;
    case WosaiVerb::Refund:
        word = "refund";
        values << fields.orderSn << fields.payMethod << fields.totalFee;
        break;
    case WosaiVerb::QrCode:
        word = "qrcode";
        values << fields.subject << fields.storeOwnOrderId << fields.payMethod << fields.totalFee
               << fields.savePath;
        break;
    }
    // One bad value refuses the whole command; callers read the empty result as refused.
    for (const QByteArray &value : qAsConst(values)) {
        if (fieldChangesCommand(value))
            return QByteArray();
    }
    // Example: a query with store S, app A, key K, an empty order sn and own order id 7 gives
    // "query sign:S&A&K&&7".
    return word + " sign:" + values.join('&');
}

bool isWosaiPayCode(const QString &code)
{
    // \A and \z anchor the whole string, so an empty code, or one that ends with a newline, does
    // not match.
    static const QRegularExpression payCode(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
    return payCode.match(code).hasMatch();
}

QString formatSdkError(const QString &reply)
{
    // A reply without a '.' gives -1 here, and the whole reply is then split.
    const int point = reply.indexOf(QLatin1Char('.'));
    const QStringList fields = reply.mid(point + 1).split(QLatin1Char('&'));
    // Fewer than three fields gives an empty string; "Pay Error.7&TIMEOUT&text" gives the fields
    // 7, TIMEOUT and text.
    if (fields.size() <= 2)
        return QString();
    return QStringLiteral("单号：") + fields.at(0) + QStringLiteral("\n错误编号：") + fields.at(1)
        + QStringLiteral("\n错误内容：") + fields.at(2) + QStringLiteral("\n");
}

QJsonObject paidPaymentReply(const QString &reply, const QString &payMethod)
{
    // A reply no longer than its prefix carries no JSON.
    if (reply.size() <= QUERY_PREFIX_LENGTH)
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(reply.mid(QUERY_PREFIX_LENGTH).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject();
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("data")).isObject())
        return QJsonObject();
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    if (!jsonHasValue(data, QStringLiteral("status"))
        || !jsonHasValue(data, QStringLiteral("order_sn")))
        return QJsonObject();
    // Only the JSON string "1" counts as paid, since toString() of a number gives an empty string.
    if (data.value(QStringLiteral("status")).toString() != QLatin1String("1"))
        return QJsonObject();
    // The service names WeChat payments either way.
    const QString payWay = data.value(QStringLiteral("pay_way")).toString();
    const bool sameWallet = payWay == payMethod
        || (payMethod == QLatin1String("WECHAT") && payWay == QLatin1String("WEIXIN"));
    // An empty payMethod never matches, even against an empty pay_way; on a match the whole reply
    // object is returned, not just its data.
    return sameWallet && !payMethod.isEmpty() ? object : QJsonObject();
}

bool loadCashBarSdk()
{
    QMutexLocker lock(&sdk().mutex);
    // The mutex is held across loading, so concurrent first calls load the library once and the
    // later ones return here.
    if (sdk().call)
        return true;
    // A library once loaded stays loaded, so its entry points stay valid after this object.
    VendorLibrary library(QString::fromLatin1(LIBRARY_NAME));
    if (!library.isLoaded())
        return false; // VendorLibrary has logged why
    const auto setNeedUi = library.entry<CashBarSetNeedUiFn>(CASHBAR_SET_NEED_UI);
    const auto boot = library.entry<CashBarBootFn>(CASHBAR_BOOT);
    const auto call = library.entry<CashBarCallFn>(CASHBAR_CALL_AND_WAIT);
    if (!setNeedUi || !boot || !call) {
        POS_LOG(QStringLiteral("支付组件缺少入口:")
            + vendorLibraryPath(QString::fromLatin1(LIBRARY_NAME)));
        return false;
    }
    // The UI is switched off and the library booted and given 800 ms before call is published, so
    // sdkCall never hands out the entry point of a library that has not been booted.
    setNeedUi(0);
    boot();
    pause(800);
    sdk().call = call;
    return true;
}

bool isCashBarSdkLoaded()
{
    return sdkCall() != nullptr;
}

// One call: its own copy of the fields and credentials, and its results. The caller and the
// worker share it, so a worker past its time limit never writes into a caller that has gone.
struct WosaiCall
{
    WosaiFields m_fields;
    WosaiCredentials m_credentials;
    // Chooses the branch of run(); NoCall makes run() do nothing after its pause.
    int m_callType = WOSAIApi::NoCall;

    // Results, written by the worker.
    mutable QMutex m_resultMutex;
    // Stays CallRunning until finish() stores a code; atomic, so getResultCode reads it without
    // the mutex.
    std::atomic<int> m_resultCode { WOSAIApi::CallRunning };
    QByteArray m_reply;
    // For a refund it holds the order sn that was sent from the start; otherwise it holds the
    // wallet order number of a paid create or of a made QR code.
    QByteArray m_wosaiOrderId;
    QByteArray m_refundId;

    void run();
    void runCreate();
    void runRefund();
    void runQrCode();
    void finish(int resultCode, const QByteArray &reply);
    QByteArray reply() const
    {
        QMutexLocker lock(&m_resultMutex);
        return m_reply;
    }
};

namespace {

const QString WALLET_LANE = QStringLiteral("wallet");

// Anything that is neither a refund nor a QR code counts as a payment.
int failureCodeOf(int callType)
{
    switch (callType) {
    case WOSAIApi::RefundCall:
        return WOSAIApi::RefundFailed;
    case WOSAIApi::QrCodeCall:
        return WOSAIApi::QrCodeFailed;
    default:
        return WOSAIApi::PayFailed;
    }
}

const char *kindOf(int callType)
{
    switch (callType) {
    case WOSAIApi::RefundCall:
        return "Refund";
    case WOSAIApi::QrCodeCall:
        return "QRCode";
    default:
        return "Pay";
    }
}

} // namespace

WOSAIApi::WOSAIApi(
    QObject *parent, const QString &storeId, const QString &appId, const QString &appKey)
    : QThread(parent)
    , m_call(std::make_shared<WosaiCall>())
{
    // After the first successful load this returns at once. The credentials are replaced only when
    // all three are given; otherwise the process-wide ones stay.
    loadCashBarSdk();
    if (!storeId.isEmpty() && !appId.isEmpty() && !appKey.isEmpty()) {
        QMutexLocker lock(&credentialMutex);
        processCredentials = { storeId.toUtf8(), appId.toUtf8(), appKey.toUtf8() };
    }
}

// A call started without waiting that is still running goes on without this object; its result
// is dropped (a QR code is only shown while its dialog asks for it).
WOSAIApi::~WOSAIApi() = default;

void WOSAIApi::setSubject(const QString &subject)
{
    // The setters write only m_fields, which the next start copies; a call already running keeps
    // its own copy.
    m_fields.subject = wosaiSubject(subject).toUtf8();
}

void WOSAIApi::setCustomerStoreId(const QString &customerStoreId)
{
    m_fields.customerStoreId = customerStoreId.toUtf8();
}

void WOSAIApi::setOperator(const QString &operatorId)
{
    m_fields.operatorId = operatorId.toUtf8();
}

void WOSAIApi::setStoreOwnOrderId(const QString &storeOwnOrderId)
{
    m_fields.storeOwnOrderId = storeOwnOrderId.toUtf8();
}

void WOSAIApi::setTotalFee(const QString &totalFee)
{
    m_fields.totalFee = totalFee.toUtf8();
}

void WOSAIApi::setCardId(const QString &cardId)
{
    m_fields.cardId = cardId.toUtf8();
}

void WOSAIApi::setPayMethod(const QString &payMethod)
{
    m_fields.payMethod = payMethod.toUtf8();
    // The account is looked up under the Alipay kind's type, and its integration account supplies
    // the credentials.
    const CapitalAccount account
        = findPaymentMethod(PaymentKinds::get(PaymentKind::Id::Alipay).type, payMethod);
    const PosDetail detail = PosSession::current().getPosDetail();
    const IntegrationAccount integration
        = detail.getIntegrationAccount(account.getIntegrationAccountId());
    WosaiCredentials credentials;
    // Without an integration account (id 0) all three credentials stay empty, and they still
    // replace the process-wide ones for every later call of every WOSAIApi.
    if (idValue(integration.getId()) != 0) {
        credentials.storeId = integration.getStoreCode().toUtf8();
        credentials.appId = integration.getAppSecret().toUtf8();
        credentials.appKey = integration.getAppKey().toUtf8();
    }
    QMutexLocker lock(&credentialMutex);
    processCredentials = credentials;
}

void WOSAIApi::setWosaiStoreId(const QString &storeId)
{
    QMutexLocker lock(&credentialMutex);
    processCredentials.storeId = storeId.toUtf8();
}

void WOSAIApi::setWosaiAppId(const QString &appId)
{
    QMutexLocker lock(&credentialMutex);
    processCredentials.appId = appId.toUtf8();
}

void WOSAIApi::setAppKey(const QString &appKey)
{
    QMutexLocker lock(&credentialMutex);
    processCredentials.appKey = appKey.toUtf8();
}

QString WOSAIApi::pay(bool wait)
{
    return startCall(CreateCall, wait);
}

QString WOSAIApi::refund(
    const QString &orderSn, const QString &totalFee, const QString &payMethod, bool wait)
{
    // The refunded payment's wallet decides the account, not whichever was set last.
    setPayMethod(payMethod);
    m_fields.orderSn = orderSn.toUtf8();
    m_fields.totalFee = totalFee.toUtf8();
    return startCall(RefundCall, wait);
}

QString WOSAIApi::qrcode(const QString &totalFee, const QString &payMethod, bool wait)
{
    m_fields.totalFee = totalFee.toUtf8();
    // The pay method is set directly, not through setPayMethod, so the credentials stay as they
    // were.
    m_fields.payMethod = payMethod.toUtf8();
    return startCall(QrCodeCall, wait);
}

int WOSAIApi::timeLimitMs()
{
    // The limit is read from the deploy settings on every use.
    return Deploy::milliseconds(QStringLiteral("devices/vendorCallTimeoutSeconds"));
}

QString WOSAIApi::startCall(int callType, bool wait)
{
    // The number that error replies carry: the order sn for a refund, the own order id otherwise.
    const QByteArray number = callType == RefundCall ? m_fields.orderSn : m_fields.storeOwnOrderId;
    // Only a call that does not wait sets this; the refusal replaces m_call with a BUSY failure
    // and emits sign_SkdCall for it.
    if (m_callPending) {
        // A call started earlier without waiting has not ended yet; its result stays its own.
        endCall(callType, number, VendorCallLane::Refused);
        return getReply();
    }
    auto call = std::make_shared<WosaiCall>();
    call->m_fields = m_fields;
    call->m_credentials = currentCredentials();
    call->m_callType = callType;
    call->m_wosaiOrderId = callType == RefundCall ? m_fields.orderSn : QByteArray();
    m_call = call;
    // The lambda holds its own shared pointer, so the WosaiCall outlives this object while the
    // worker runs.
    auto work = [call] {
        call->run();
        return QStringLiteral("钱包调用%1结果%2:").arg(call->m_callType).arg(call->m_resultCode)
            + QString::fromUtf8(call->reply());
    };
    VendorCallLane &lane = VendorCallLane::lane(WALLET_LANE);
    if (!wait) {
        m_callPending = true;
        // This object is passed as the context of the completion; the pending flag is cleared
        // before endCall, so a slot connected to sign_SkdCall may start the next call.
        lane.start(std::move(work), timeLimitMs(), this,
            [this, callType, number](VendorCallLane::Outcome outcome) {
                m_callPending = false;
                endCall(callType, number, outcome);
            });
        return QString();
    }
    // Waits up to the time limit, then ends the call with the lane's outcome.
    endCall(callType, number, lane.run(std::move(work), timeLimitMs()));
    return getReply();
}

void WOSAIApi::endCall(int callType, const QByteArray &number, int laneOutcome)
{
    // On a timeout or a refusal, m_call is replaced by a new failed call so that the getters
    // report the failure; a worker that is still running keeps writing into the old one.
    if (laneOutcome != VendorCallLane::Finished) {
        // The caller's outcome is a failure of its own; a worker still running keeps its call.
        auto failed = std::make_shared<WosaiCall>();
        failed->m_callType = callType;
        const bool timedOut = laneOutcome == VendorCallLane::TimedOut;
        // Whole seconds, at least one: a limit of 500 ms gives 1, a limit of 30000 ms gives 30.
        const int seconds = qMax(1, timeLimitMs() / 1000);
        QString text;
        if (timedOut && callType == QrCodeCall)
            text = QStringLiteral("支付服务%1秒内未应答,未能生成付款码,请稍后再试").arg(seconds);
        else if (timedOut)
            text = QStringLiteral("支付服务%1秒内未应答,本次按失败处理。请先核实顾客是否已付款或已"
                                  "退款,再决定是否重新收款")
                       .arg(seconds);
        else
            text = QStringLiteral(
                "上一笔支付仍在处理中,本次未发出。请先核实上一笔是否已付款,稍后再试");
        failed->finish(failureCodeOf(callType),
            errorReply(kindOf(callType), number, timedOut ? "TIMEOUT" : "BUSY", text));
        m_call = failed;
        POS_LOG(QStringLiteral("钱包调用未完成:") + text);
    }
    // Emitted for every outcome, with the reply of whichever call m_call now holds.
    emit sign_SkdCall(callType, getReply());
}

QString WOSAIApi::query(const QString &orderSn, const QString &storeOwnOrderId)
{
    return QString::fromUtf8(
        queryWith(currentCredentials(), orderSn.toUtf8(), storeOwnOrderId.toUtf8()));
}

QString WOSAIApi::queryAndWait(const QString &orderSn, const QString &storeOwnOrderId)
{
    const WosaiCredentials credentials = currentCredentials();
    const QByteArray number = orderSn.toUtf8();
    const QByteArray ownOrderId = storeOwnOrderId.toUtf8();
    // The reply is shared with the worker, so a worker that finishes after the time limit writes
    // into memory it still owns, not into a stack frame that has gone.
    auto reply = std::make_shared<QByteArray>();
    const VendorCallLane::Outcome outcome
        = VendorCallLane::lane(WALLET_LANE)
              .run(
                  [=] {
                      *reply = queryWith(credentials, number, ownOrderId);
                      return QStringLiteral("钱包查询应答:") + QString::fromUtf8(*reply);
                  },
                  timeLimitMs());
    if (outcome != VendorCallLane::Finished) {
        POS_LOG(QStringLiteral("钱包查询未完成:支付服务未及时应答"));
        return QString();
    }
    return QString::fromUtf8(*reply);
}

int WOSAIApi::getResultCode() const
{
    // While a call that did not wait is still running this reads CallRunning.
    return m_call->m_resultCode.load();
}

QString WOSAIApi::getReply() const
{
    return QString::fromUtf8(m_call->reply());
}

QString WOSAIApi::getWosaiOrderId() const
{
    QMutexLocker lock(&m_call->m_resultMutex);
    return QString::fromUtf8(m_call->m_wosaiOrderId);
}

QString WOSAIApi::getRefundId() const
{
    QMutexLocker lock(&m_call->m_resultMutex);
    return QString::fromUtf8(m_call->m_refundId);
}

QString WOSAIApi::formatSdkError() const
{
    return ::formatSdkError(getReply());
}

void WOSAIApi::setPauseFunction(std::function<void(int)> function)
{
    QMutexLocker lock(&pauseMutex);
    pauseFunction = std::move(function);
}

void WOSAIApi::run()
{
    // Runs whatever m_call the last start left, directly on this thread, with no lane and no time
    // limit.
    m_call->run();
    emit sign_SkdCall(m_call->m_callType, getReply());
}

void WosaiCall::run()
{
    // Every call, including NoCall, first waits 500 ms.
    pause(500);
    switch (m_callType) {
    case WOSAIApi::CreateCall:
        runCreate();
        break;
    case WOSAIApi::RefundCall:
        runRefund();
        break;
    case WOSAIApi::QrCodeCall:
        runQrCode();
        break;
    default:
        break;
    }
}

void WosaiCall::finish(int resultCode, const QByteArray &reply)
{
    QMutexLocker lock(&m_resultMutex);
    // The reply is stored before the code and under the lock, so a reader that sees a final code
    // and then calls reply() gets the reply that belongs to it.
    m_reply = reply;
    m_resultCode.store(resultCode);
}

void WosaiCall::runCreate()
{
    const QByteArray &ownOrderId = m_fields.storeOwnOrderId;
    // Refused before anything is written or sent: a pay code is letters and digits only.
    if (!isWosaiPayCode(QString::fromUtf8(m_fields.cardId))) {
        finish(WOSAIApi::PayFailed,
            errorReply("Pay", ownOrderId, "BAD_PAY_CODE", QStringLiteral("付款码无效")));
        return;
    }
    const QByteArray command = wosaiCommand(WosaiVerb::Create, m_credentials, m_fields);
    if (command.isEmpty()) {
        finish(WOSAIApi::PayFailed, commandRefused("Pay", ownOrderId));
        return;
    }

    // A fresh row id is used for each payment; the payment counts as recorded only when the insert
    // succeeded and added exactly one row.
    const quint64 rowId = idValue(newId());
    int added = 0;
    const SqlResult inserted = PosWosaiTable().insertOrder(rowId, m_fields.subject.toStdString(),
        m_fields.customerStoreId.toStdString(), m_fields.operatorId.toStdString(),
        ownOrderId.toStdString(), m_fields.payMethod.toStdString(), m_fields.totalFee.toStdString(),
        m_fields.cardId.toStdString(), &added);
    if (!inserted)
        logStorageFailure(QStringLiteral("钱包支付记录保存失败:"), inserted);
    const bool recorded = inserted && added == 1;

    // A payment that cannot be journalled is not asked for; it goes the way of an unclear one.
    QByteArray reply = recorded ? callLibrary(command, "Pay", ownOrderId) : PAY_FAILURE;
    // This covers both a failure from the service and a payment that was never sent because it
    // could not be journalled; the look-up goes by own order id with an empty order sn.
    if (reply.startsWith(PAY_FAILURE)) {
        // The service may have taken the money all the same: ask once.
        pause(1000);
        const QJsonObject found = paidPaymentReply(
            QString::fromUtf8(queryWith(m_credentials, QByteArray(), ownOrderId)),
            QString::fromUtf8(m_fields.payMethod));
        if (!found.isEmpty()) {
            const QString orderSn = found.value(QStringLiteral("data"))
                                        .toObject()
                                        .value(QStringLiteral("order_sn"))
                                        .toString();
            // A reply in the success form "Pay Success.<order sn>&<own order id>" is built here,
            // so the steps below treat a recovered payment like a direct success.
            reply = PAY_SUCCESS + orderSn.toUtf8() + '&' + ownOrderId;
        }
    }

    const bool paid = reply.startsWith(PAY_SUCCESS);
    const QByteArray orderSn = paid ? firstField(reply, PAY_SUCCESS.size()) : QByteArray();
    const SqlResult saved
        = PosWosaiTable().setPaid(rowId, paid, orderSn.toStdString(), reply.toStdString());
    if (!saved)
        logStorageFailure(QStringLiteral("钱包支付结果保存失败:"), saved);
    {
        QMutexLocker lock(&m_resultMutex);
        m_wosaiOrderId = orderSn;
    }
    finish(paid ? WOSAIApi::PaySucceeded : WOSAIApi::PayFailed, reply);
}

void WosaiCall::runRefund()
{
    const QByteArray command = wosaiCommand(WosaiVerb::Refund, m_credentials, m_fields);
    const QByteArray reply = command.isEmpty() ? commandRefused("Refund", m_fields.orderSn)
                                               : callLibrary(command, "Refund", m_fields.orderSn);
    // Error replies, refused commands and empty replies all fail here, and the table is left
    // untouched.
    if (!reply.startsWith(REFUND_SUCCESS)) {
        finish(WOSAIApi::RefundFailed, reply);
        return;
    }
    {
        QMutexLocker lock(&m_resultMutex);
        m_refundId = firstField(reply, REFUND_SUCCESS.size());
    }
    // The refunded payment is the one with the order number sent; the refund reference the
    // service answers with is a number of its own.
    const SqlResult marked = PosWosaiTable().setRefunded(m_fields.orderSn.toStdString());
    if (!marked)
        logStorageFailure(QStringLiteral("钱包退款记录保存失败:"), marked);
    finish(WOSAIApi::RefundSucceeded, reply);
}

void WosaiCall::runQrCode()
{
    const QString folder = Platform::exeDirectory() + QStringLiteral("/temp/");
    QDir().mkpath(folder);
    // The save path goes only into a local copy, so m_fields never carries it.
    WosaiFields fields = m_fields;
    fields.savePath = folder.toUtf8();
    const QByteArray command = wosaiCommand(WosaiVerb::QrCode, m_credentials, fields);
    const QByteArray reply = command.isEmpty()
        ? commandRefused("QRCode", m_fields.storeOwnOrderId)
        : callLibrary(command, "QRCode", m_fields.storeOwnOrderId);
    const bool made = reply.startsWith(QRCODE_SUCCESS);
    if (made) {
        QMutexLocker lock(&m_resultMutex);
        // The first field of the QR reply becomes the wallet order number that getWosaiOrderId
        // returns.
        m_wosaiOrderId = firstField(reply, QRCODE_SUCCESS.size());
    }
    finish(made ? WOSAIApi::QrCodeMade : WOSAIApi::QrCodeFailed, reply);
}
