// A fake of the takeaway aggregator program for the tests of the till's link with it, on
// 127.0.0.1 only. It plays both of the aggregator's parts:
//   - the server the till announces itself to ("fmPort"): it records every text it receives and
//     answers each "put_store_info" with the scripted reply (none when the reply is empty);
//   - the client that pushes order messages to the till's listening port, each behind 8 leading
//     bytes and ending with nothing, a NUL or CR LF, one per write, several in one write or split
//     over many writes, and reads the till's replies.
//
//     FakeAggregator aggregator;
//     QVERIFY(aggregator.start());                         // its server on a free port
//     usePosConfig({ { "fmPort", QString::number(aggregator.port()) } });
//     ...
//     QVERIFY(aggregator.connectPusher(POS_FM::listenPort()));
//     aggregator.push(FakeAggregator::frame(order));
//     QVERIFY(aggregator.waitForReplies(1));
//
// Runs on the test's thread; the waits spin its event loop.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVector>

class QTcpServer;
class QTcpSocket;

class FakeAggregator : public QObject
{
    Q_OBJECT

public:
    explicit FakeAggregator(QObject *parent = nullptr);
    ~FakeAggregator() override;

    bool start();
    quint16 port() const;
    // The answer to "put_store_info"; {"msg":"","statusCode":100} until set; empty: no answer.
    void setStoreInfoReply(const QJsonObject &reply) { m_storeInfoReply = reply; }
    // The texts the server received, one per message, in order.
    QStringList received() const { return m_received; }
    // Waits until the server has received `count` messages in all.
    bool waitForReceived(int count, int timeoutMs = 5000);
    int acceptedConnections() const { return m_accepted; }
    // Writes the bytes to the till on its latest connection, unasked.
    void sendToTill(const QByteArray &bytes);

    // What a sender puts after each message.
    enum class Ending { Nothing, Nul, CrLf };
    // A message as pushed: 8 leading bytes (any values), the compact JSON text and the ending.
    static QByteArray frame(const QJsonObject &message,
        const QByteArray &leading = QByteArrayLiteral("\x01\x02{\0}\xff\"7"),
        Ending ending = Ending::Nothing);

    // How pushed messages are written.
    enum class Writes {
        OnePerWrite,
        AllInOne,
        Split, // all of them cut into pieces of 7 bytes, each a write of its own
    };

    // The pushing side.
    bool connectPusher(quint16 port, int timeoutMs = 5000);
    // Writes the bytes as one write and flushes them.
    void push(const QByteArray &bytes);
    // Writes the messages (frames) as `writes` says, letting the till read after each write.
    void pushAll(const QList<QByteArray> &frames, Writes writes);
    bool isPusherConnected() const;
    // The replies read so far, parsed; waits until there are `count`.
    bool waitForReplies(int count, int timeoutMs = 5000);
    QVector<QJsonObject> replies() const { return m_replies; }
    // The raw bytes of every reply, as they came.
    QByteArray replyBytes() const { return m_replyBytes; }
    // Lets the event loop run for the time, so that what should not happen has had its chance.
    static void settle(int ms = 200);
    // A local port nothing listens on now: the till's own listening port in tests.
    static quint16 freePort();

private:
    void onReadyRead(QTcpSocket *socket);
    void readReplies();

    QTcpServer *m_server;
    QTcpSocket *m_pusher = nullptr;
    QTcpSocket *m_tillConnection = nullptr;
    QJsonObject m_storeInfoReply;
    QStringList m_received;
    int m_accepted = 0;
    QByteArray m_replyBytes;
    QByteArray m_pendingReply;
    QVector<QJsonObject> m_replies;
};
