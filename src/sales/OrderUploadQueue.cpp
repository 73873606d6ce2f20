/*
 * Uploads the pending rows of POS_ORDER one at a time. Rows are merged into m_rows by id. Each
 * round starts with a network test, takes the last row no other part of the till is uploading,
 * claims it in OrderUploadInFlight and posts it. The reply's verdict marks the row uploaded,
 * records a refusal or keeps a no-answer note. A judged row leaves the queue and a new round
 * begins, while a reply with no usable answer ends the round and empties the queue. m_testing and
 * m_request keep a second round from starting, and counterChanged reports either that a round runs
 * or the database's pending count.
 */
#include "sales/OrderUploadQueue.h"

#include "api/APITest.h"
#include "api/POS_Http.h"
#include "api/ServerLog.h"
#include "core/logging.h"
#include "orders/OrderUploadInFlight.h"
#include "orders/OrderUploadReply.h"
#include "orders/ordercontent.h"
#include "session/PosSession.h"
#include "storage/PosTables.h"

#include <QJsonDocument>
#include <QSet>
#include <QVariantList>

namespace {

const QString FAILED = QStringLiteral("订单同步失败:");
// The posted row travels on the request under this property, so the reply handler reads the row
// from the request itself.
const char *const ORDER_PROPERTY = "property_order";

const QString ORDER_TABLE = QStringLiteral("POS_ORDER");
const QString ID = QStringLiteral("ID");
const QString ORDER_CONTENT = QStringLiteral("ORDER_CONTENT");
const QString HEAD = QStringLiteral("orderHeadCreateRequest");

QString idOf(const QJsonObject &row)
{
    return row.value(ID).toString();
}

// The row id as the database compares it: a number when it reads as one.
QVariant idValue(const QString &id)
{
    // "42" binds as the number 42, while "A7" stays text.
    bool ok = false;
    const qlonglong number = id.toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(id);
}

QJsonArray selectOrders(const QString &condition)
{
    SqlTable orders(ORDER_TABLE);
    return orders.sqlSelect(QString(), condition);
}

void markUploaded(const QString &id)
{
    SqlTable orders(ORDER_TABLE);
    orders.setInt(QStringLiteral("IS_SYNC"), 1);
    // A failed update leaves IS_SYNC at 0, so the row can be loaded and sent again.
    if (orders.update(QStringLiteral("ID = ?"), { idValue(id) }) < 0)
        POS_LOG(QStringLiteral("订单%1已上传,但标记失败:").arg(id) + orders.lastResult().text());
}

// The cloud refused the order: the reply is kept and the attempt counted.
void recordRefusal(const QString &id, const QString &reply)
{
    const SqlResult recorded = PosOrderTable().recordUploadRefusal(idValue(id), reply);
    if (!recorded)
        POS_LOG(QStringLiteral("订单%1同步失败记录未保存:").arg(id) + recorded.text());
}

// No usable answer: what happened is kept, the attempt is not counted.
void recordNoAnswer(const QString &id, const QString &what)
{
    SqlTable orders(ORDER_TABLE);
    // Only SYNC_ERROR is written; SYNC_COUNT is untouched, so network failures do not use up the
    // attempts that loadPending allows.
    orders.setText(QStringLiteral("SYNC_ERROR"), what);
    if (orders.update(QStringLiteral("ID = ?"), { idValue(id) }) < 0)
        POS_LOG(QStringLiteral("订单%1同步失败记录未保存:").arg(id) + orders.lastResult().text());
}

} // namespace

void OrderUploadQueue::startNetworkTest(
    QObject *owner, std::function<void(const NetworkTest &)> done)
{
    APITest::startTest(owner, 1, [done = std::move(done)](int result, const QString &text) {
        done(NetworkTest { result, text });
    });
}

bool OrderUploadQueue::recordNetworkTest(int milliseconds)
{
    // The session's network flag set here is what scheduledUpload and countUnsyncOrders read.
    const bool up = isNetworkUp(milliseconds);
    PosSession::current().setNetworkUp(up);
    return up;
}

bool OrderUploadQueue::testAllowsUpload(const NetworkTest &test)
{
    // Both conditions must hold, and the text must be exactly "success" with its quotation marks,
    // as a JSON string.
    return isNetworkUp(test.milliseconds) && test.text == QLatin1String("\"success\"");
}

QJsonObject OrderUploadQueue::uploadParams(const QJsonObject &row)
{
    // Missing or unreadable content parses to an empty object, so the upload still has a shape.
    QJsonObject content
        = QJsonDocument::fromJson(row.value(ORDER_CONTENT).toString().toUtf8()).object();
    // The head key is always present, as an object, whatever the stored content held.
    content.insert(HEAD, content.value(HEAD).toObject()); // an empty head when there is none
    const QByteArray data
        = QJsonDocument(orderContentForUpload(content)).toJson(QJsonDocument::Compact);
    return QJsonObject { { QStringLiteral("referenceId"), idOf(row) },
        { QStringLiteral("data"), QString::fromUtf8(data) } };
}

QJsonObject OrderUploadQueue::uploadedRow(const QJsonObject &row)
{
    QJsonObject copy = row;
    // The row kept on the request holds the content as it was sent, so a refusal's server log
    // shows exactly what was uploaded.
    copy.insert(ORDER_CONTENT, uploadParams(row).value(QStringLiteral("data")));
    return copy;
}

int OrderUploadQueue::countPendingOrders()
{
    SqlTable orders(ORDER_TABLE);
    const QJsonArray rows
        = orders.sqlSelect(QStringLiteral("COUNT(*) AS PENDING"), QStringLiteral("IS_SYNC = 0"));
    // -1 when the count query returns no row.
    if (rows.isEmpty())
        return -1;
    return rows.first().toObject().value(QStringLiteral("PENDING")).toString().toInt();
}

OrderUploadQueue::OrderUploadQueue(QObject *parent)
    : QObject(parent)
{ }

OrderUploadQueue::~OrderUploadQueue()
{
    // Releasing the claim lets other parts of the till upload the row.
    if (m_request) {
        // The row stays pending; the cloud answers "already synced" if it took it.
        OrderUploadInFlight::release(m_inFlightId);
        delete m_request.data();
    }
}

int OrderUploadQueue::loadPending()
{
    // Rows refused AUTOMATIC_ATTEMPTS times or more are left out here; only loadAllPending takes
    // them.
    return merge(selectOrders(QStringLiteral("IS_SYNC = 0 and SYNC_COUNT < %1")
                                  .arg(OrderUploadReply::AUTOMATIC_ATTEMPTS)));
}

int OrderUploadQueue::loadAllPending()
{
    return merge(selectOrders(QStringLiteral("IS_SYNC = 0")));
}

int OrderUploadQueue::merge(const QJsonArray &rows)
{
    // Ids go into this set as rows join, so duplicates inside rows are skipped as well as rows
    // already queued.
    QSet<QString> queued;
    for (const QJsonValue &row : qAsConst(m_rows))
        queued.insert(idOf(row.toObject()));
    QJsonArray joining;
    for (const QJsonValue &row : rows) {
        const QString id = idOf(row.toObject());
        if (queued.contains(id))
            continue;
        queued.insert(id);
        joining.append(row);
    }
    // Rows are sent from the end: those already waiting keep their turn.
    for (const QJsonValue &row : qAsConst(m_rows))
        joining.append(row);
    // With 2 rows queued and 3 arriving, one of them already queued, joining holds 2 new rows plus
    // 2 queued ones, and joined is 2.
    const int joined = joining.size() - m_rows.size();
    m_rows = joining;
    return joined;
}

void OrderUploadQueue::scheduledUpload()
{
    // The timed path also needs the network recorded up; the other entries start a round
    // regardless.
    if (!isIdle() || !PosSession::current().isNetworkUp())
        return;
    loadPending();
    syncNextOrder();
}

void OrderUploadQueue::uploadPendingWhenIdle()
{
    if (!isIdle())
        return;
    loadPending();
    if (!m_rows.isEmpty())
        syncNextOrder();
}

void OrderUploadQueue::uploadAllPending()
{
    loadAllPending();
    if (!m_rows.isEmpty())
        syncNextOrder();
}

void OrderUploadQueue::uploadRows(const QJsonArray &rows)
{
    merge(rows);
    // Rows already queued are ignored by merge, and a round starts even when nothing joined.
    syncNextOrder();
}

void OrderUploadQueue::syncNextOrder()
{
    if (m_testing)
        return; // a round is waiting for its network test and goes on with the queue as it is then
    if (m_request) {
        countUnsyncOrders(); // the row in flight goes on; its reply continues the round
        return;
    }

    // m_testing is set before the test starts, so calls during the test return early instead of
    // starting another.
    m_testing = true;
    startNetworkTest(this, [this](const NetworkTest &test) {
        m_testing = false;
        continueRound(test);
    });
}

void OrderUploadQueue::continueRound(const NetworkTest &test)
{
    recordNetworkTest(test.milliseconds);
    emit networkTested(test.milliseconds);

    QJsonObject row;
    // A failed test or no sendable row empties the queue; the rows stay pending in the table for a
    // later load.
    if (testAllowsUpload(test) && takeNextRow(&row))
        post(row);
    else
        m_rows = QJsonArray();
    countUnsyncOrders();
}

bool OrderUploadQueue::takeNextRow(QJsonObject *row)
{
    while (!m_rows.isEmpty()) {
        // The row is only read here; the reply's removeRow takes it out of m_rows by id.
        const QJsonObject last = m_rows.last().toObject();
        const QString id = idOf(last);
        // A row without an id is dropped as well.
        if (!id.isEmpty() && !OrderUploadInFlight::isInFlight(id)) {
            *row = last;
            return true;
        }
        // Another part of the till is uploading that row now; what it learns decides.
        m_rows.removeLast();
    }
    return false;
}

void OrderUploadQueue::post(const QJsonObject &row)
{
    const QString id = idOf(row);
    // Claiming before the post keeps other uploaders off the row; finishRequest or the destructor
    // releases it.
    OrderUploadInFlight::claim(id);
    auto *request = new POS_Http(OrderUploadReply::METHOD, uploadParams(row));
    request->setProperty(ORDER_PROPERTY, uploadedRow(row));
    m_request = request;
    m_inFlightId = id;
    connect(request, QOverload<int, QString>::of(&POS_Http::signal_request_done), this,
        &OrderUploadQueue::slot_syncOrder_Response);
    request->post(false);
}

void OrderUploadQueue::slot_syncOrder_Response(int iRet, QString strResponse)
{
    // A null sender or a request this queue no longer tracks is handled in handleReply.
    handleReply(qobject_cast<POS_Http *>(sender()), iRet, strResponse);
}

void OrderUploadQueue::finishRequest(POS_Http *request)
{
    // Every finished request is deleted later, but only the tracked one releases its claim and
    // clears the state.
    request->deleteLater();
    if (request != m_request)
        return;
    OrderUploadInFlight::release(m_inFlightId);
    m_request.clear();
    m_inFlightId.clear();
}

void OrderUploadQueue::handleReply(POS_Http *request, int iRet, const QString &reply)
{
    if (!request || request != m_request) {
        if (request)
            request->deleteLater();
        return; // not this queue's upload
    }
    const QJsonObject row = request->property(ORDER_PROPERTY).toJsonObject();
    const QString id = idOf(row);
    // Finishing first leaves m_request empty, so syncNextOrder at the end can start the next
    // round.
    finishRequest(request);

    const OrderUploadReply::Judgement judgement = OrderUploadReply::judge(
        iRet, reply.toUtf8(), OrderUploadReply::WithoutOrderId::IsRefusal);
    switch (judgement.verdict) {
    case OrderUploadReply::Verdict::Unknown:
        // A failed transfer, an HTTP error status or text that is not JSON is no answer of the
        // cloud's: the order may or may not have been taken, and nothing is counted against it.
        POS_LOG(FAILED
            + (reply.isEmpty() ? QStringLiteral("无应答(%1)").arg(iRet) : logExcerpt(reply)));
        recordNoAnswer(
            id, reply.isEmpty() ? QStringLiteral("网络错误:%1").arg(iRet) : logExcerpt(reply));
        // The row stays pending in the table; only the in-memory queue is dropped.
        endRound();
        return;
    case OrderUploadReply::Verdict::Accepted:
    case OrderUploadReply::Verdict::AlreadySynced:
        markUploaded(id);
        break;
    case OrderUploadReply::Verdict::Refused:
        POS_LOG(FAILED + logExcerpt(reply));
        if (judgement.withoutOrderId)
            postServerLog(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)),
                QStringLiteral("ORDER"));
        recordRefusal(id, logExcerpt(reply));
        break;
    }
    // Only accepted, already-synced or refused rows leave the queue here; syncNextOrder then runs
    // a fresh network test before the next post.
    removeRow(id);
    countUnsyncOrders();
    syncNextOrder();
}

void OrderUploadQueue::endRound()
{
    m_rows = QJsonArray();
    countUnsyncOrders();
}

bool OrderUploadQueue::removeRow(const QString &id)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (idOf(m_rows.at(i).toObject()) == id) {
            m_rows.removeAt(i);
            return true;
        }
    }
    return false;
}

void OrderUploadQueue::countUnsyncOrders()
{
    if (m_testing) {
        // The round goes on with the queue as it is when its test ends: nothing is dropped yet.
        if (m_rows.isEmpty())
            emit counterChanged(false, countPendingOrders());
        else
            emit counterChanged(true, 0);
        return;
    }
    // When isIdle() holds or the network is recorded down, the queue is dropped and the table's
    // pending count is shown instead.
    if (isIdle() || !PosSession::current().isNetworkUp()) {
        m_rows = QJsonArray();
        emit counterChanged(false, countPendingOrders());
        return;
    }
    // During an upload only "running" is reported, and the table is not queried.
    emit counterChanged(true, 0);
}
