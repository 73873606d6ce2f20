// The upload queue of the sales screen: finished orders stored in POS_ORDER with IS_SYNC = 0 go
// to the cloud ("api.pos.retail.posSyncOrder.create") one at a time, in the background, on the GUI
// thread. The window owns one queue and drives it through its own slots (syncNextOrder,
// countUnsyncOrders, the manual upload, the timer); the queue has no widgets, and tells the window
// what to show through its signals.
//
// A round: a load puts POS_ORDER rows (every column, keyed by column name) into the queue, then
// syncNextOrder starts a network test of one request and returns; when the test has ended, the
// round uploads the queue's LAST row. The row stays
// queued until its reply is handled; the reply marks the row and runs syncNextOrder for the next
// one. The round ends when the queue is empty, the network test fails, or the reply was no usable
// answer; every end empties the queue.
//
// What keeps an order from being lost or sent twice:
//   - one upload in flight at a time: syncNextOrder while a row is in flight (or while another
//     call of it waits for its network test) sends nothing, the running round goes on;
//   - a row is never queued twice: a load merges, rows not yet queued join at the front so that the
//     rows already waiting keep their turn;
//   - the row in flight is claimed in OrderUploadInFlight (src/orders) until its reply is handled,
//     and a row claimed by another uploader (checkout finishing a member sale) is never sent: it
//     leaves the round, and the next load brings it back if it is still pending;
//   - a reply: the cloud's own answers decide, judged by OrderUploadReply. Its acceptance (an
//     order id) or "already synced" marks the row uploaded (IS_SYNC = 1). Any other error, and
//     here also JSON without a usable id, is a refusal: SYNC_ERROR holds the reply, SYNC_COUNT
//     grows by one (rows at the automatic attempt limit are left to a person: only the manual
//     upload and the close question load them), and for a reply without id the row is sent to
//     the cloud log. No usable reply (the network failed, an HTTP error, a time-out, text that is
//     not JSON) says nothing about the order: SYNC_ERROR notes it, SYNC_COUNT stays, the round
//     ends and the next load sends the row again; the cloud answers "already synced" when it had
//     taken the first one.
// Every value goes into SQL as a bound parameter.
#pragma once

#include "api/POS_Http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class OrderUploadQueue : public QObject
{
    Q_OBJECT

public:
    // The answer of a one-request network test: the round trip in ms (0 or less: no answer) and
    // the reply text.
    struct NetworkTest
    {
        int milliseconds = 0;
        QString text;
    };

    // The network test the queue makes before each upload and the window once a minute: a fresh
    // APITest with one request on its own thread. Returns at once; `done` receives the answer on
    // owner's thread, unless owner has gone by then.
    static void startNetworkTest(QObject *owner, std::function<void(const NetworkTest &)> done);
    // The network counts as up for a round trip above 0 ms.
    static bool isNetworkUp(int milliseconds) { return milliseconds > 0; }
    // Keeps a network test's verdict in the session's network flag and returns it. Every network
    // test of the sales screen and the queue ends here.
    static bool recordNetworkTest(int milliseconds);
    // The test reply that lets an upload go: the word success in double quotation marks.
    static bool testAllowsUpload(const NetworkTest &test);

    // The parameters of the upload of one row: "referenceId" (the row's "ID") and "data" (its
    // ORDER_CONTENT without the member's card number, points and balance, as compact JSON text;
    // content that is not a JSON object goes as {"orderHeadCreateRequest":{}}).
    static QJsonObject uploadParams(const QJsonObject &row);
    // The row with its ORDER_CONTENT replaced by the uploaded "data".
    static QJsonObject uploadedRow(const QJsonObject &row);
    // The POS_ORDER rows not uploaded (IS_SYNC = 0), counted by the database; -1 when it fails.
    static int countPendingOrders();

    explicit OrderUploadQueue(QObject *parent = nullptr);
    // Gives up a request in flight (its reply is not awaited) and releases its row.
    ~OrderUploadQueue() override;

    // Loads, each merged into the queue; the number of rows that joined.
    // The timer's and checkout's rows: IS_SYNC = 0 and SYNC_COUNT below the automatic attempt
    // limit (OrderUploadReply::AUTOMATIC_ATTEMPTS), in stored order.
    int loadPending();
    // The manual upload's rows: every row with IS_SYNC = 0.
    int loadAllPending();
    int merge(const QJsonArray &rows);

    // The starts of a round.
    // Timer: when the queue is idle and the network flag is up, loadPending and syncNextOrder
    // (also when nothing was loaded: the call refreshes the network state and the counter).
    void scheduledUpload();
    // Checkout hand-over and returns: when the queue is idle, loadPending and, when it then holds
    // rows, syncNextOrder. A queue at work is left alone.
    void uploadPendingWhenIdle();
    // Manual upload: loadAllPending (rows that failed three times included); when the queue then
    // holds rows, syncNextOrder.
    void uploadAllPending();
    // The close question: these rows, merged; then syncNextOrder.
    void uploadRows(const QJsonArray &rows);

    // Starts the network test; when it ends, uploads the queue's last row, or ends the round (see
    // above).
    void syncNextOrder();
    // Tells the counter what to show (counterChanged). With an idle queue or the network down the
    // queue is emptied and the counter shows the number of pending rows.
    void countUnsyncOrders();
    // Removes the first queued row with that "ID"; false when none has it.
    bool removeRow(const QString &id);

    // The queued rows, the one in flight included (it is the last until its reply is handled).
    QJsonArray rows() const { return m_rows; }
    int size() const { return m_rows.size(); }
    // No row queued and none in flight. A round may still wait for its network test (isTesting):
    // rows loaded meanwhile go with it.
    bool isIdle() const { return m_rows.isEmpty() && !m_request; }
    // A round waits for its network test.
    bool isTesting() const { return m_testing; }
    bool isUploading() const { return !m_request.isNull(); }
    // The "ID" of the row in flight; empty when none is.
    QString inFlightId() const { return m_inFlightId; }

    // The reply of an upload request of this queue: marks the row, then goes on with the round.
    // iRet is the client's result code, reply the reply text.
    void handleReply(POS_Http *request, int iRet, const QString &reply);

public slots:
    // Receives the replies of the queue's own upload requests.
    void slot_syncOrder_Response(int iRet, QString strResponse);

signals:
    // A network test ended with this round trip (0 or less: no answer); the network flag is set
    // from it already.
    void networkTested(int milliseconds);
    // What the upload counter shows: while uploading, the animation (queue length); otherwise
    // the pending rows (pendingCount; -1 when they could not be counted).
    void counterChanged(bool uploading, int pendingCount);

private:
    // The last queued row that may be sent now; claimed rows and rows without id leave the queue.
    bool takeNextRow(QJsonObject *row);
    // The rest of syncNextOrder, once its network test has ended.
    void continueRound(const NetworkTest &test);
    void post(const QJsonObject &row);
    void endRound();
    void finishRequest(POS_Http *request);

    QJsonArray m_rows;
    QPointer<POS_Http> m_request;
    QString m_inFlightId;
    bool m_testing = false;
};
