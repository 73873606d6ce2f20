/*
 * Fakes both sides of the aggregator link on localhost. The server half accepts connections and
 * keeps the newest as the till's. It cuts each socket's bytes into whole JSON objects with
 * objectLength, records each object as text, and answers put_store_info with the scripted reply;
 * the bytes of an unfinished object wait in a socket property until the next read. The pusher half
 * is a single client socket that writes framed messages to the till and parses the till's replies
 * the same way. All waits poll while spinning the event loop, so both halves are served on the
 * test's thread.
 */
#include "support/fakeaggregator.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <functional>

namespace {

// Checks done before the time limit, so a condition that already holds returns at once; qWait
// processes events, so socket signals arrive while it waits.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The length of the first whole JSON object in the bytes, or 0 when none has fully arrived.
int objectLength(const QByteArray &bytes)
{
    // Counts braces outside strings and skips escaped characters, so {"a":"}"}x gives 9 because
    // the quoted brace is ignored; the length runs from the first byte, so bytes before the
    // opening brace are part of it.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return 0;
}

} // namespace

FakeAggregator::FakeAggregator(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_storeInfoReply { { QStringLiteral("msg"), QString() },
        { QStringLiteral("statusCode"), 100 } }
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection; each new one replaces m_tillConnection, so sendToTill
        // writes to the latest.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_accepted;
            m_tillConnection = socket;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        }
    });
}

FakeAggregator::~FakeAggregator() = default;

bool FakeAggregator::start()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeAggregator::port() const
{
    return m_server->serverPort();
}

void FakeAggregator::onReadyRead(QTcpSocket *socket)
{
    // The till writes one compact object per message, nothing between them.
    QByteArray bytes = socket->property("pending").toByteArray() + socket->readAll();
    // Consumes every complete object in the buffer, such as two messages that arrived in one read,
    // and keeps the tail for the next readyRead.
    while (const int length = objectLength(bytes)) {
        const QByteArray message = bytes.left(length);
        bytes.remove(0, length);
        m_received.append(QString::fromUtf8(message));
        const QJsonObject object = QJsonDocument::fromJson(message).object();
        // An empty reply object means put_store_info gets no answer; every message is recorded
        // whatever its command.
        if (object.value(QStringLiteral("fm_cmd")).toString() == QLatin1String("put_store_info")
            && !m_storeInfoReply.isEmpty())
            socket->write(QJsonDocument(m_storeInfoReply).toJson(QJsonDocument::Compact));
    }
    socket->setProperty("pending", bytes);
}

void FakeAggregator::sendToTill(const QByteArray &bytes)
{
    if (m_tillConnection)
        m_tillConnection->write(bytes);
}

bool FakeAggregator::waitForReceived(int count, int timeoutMs)
{
    return waitUntil([this, count] { return m_received.size() >= count; }, timeoutMs);
}

QByteArray FakeAggregator::frame(
    const QJsonObject &message, const QByteArray &leading, Ending ending)
{
    static const QByteArray endings[] = { QByteArray(), QByteArray(1, '\0'), "\r\n" };
    // The leading bytes are cut or NUL-padded to exactly 8; ending indexes endings in the enum's
    // order Nothing, Nul, CrLf.
    return leading.left(8).leftJustified(8, '\0')
        + QJsonDocument(message).toJson(QJsonDocument::Compact) + endings[int(ending)];
}

bool FakeAggregator::connectPusher(quint16 port, int timeoutMs)
{
    // The previous pusher is deleted first, so only one pushing connection exists at a time.
    delete m_pusher;
    m_pusher = new QTcpSocket(this);
    connect(m_pusher, &QTcpSocket::readyRead, this, &FakeAggregator::readReplies);
    m_pusher->connectToHost(QHostAddress::LocalHost, port);
    return waitUntil(
        [this] { return m_pusher->state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

void FakeAggregator::push(const QByteArray &bytes)
{
    if (!m_pusher)
        return;
    m_pusher->write(bytes);
    m_pusher->flush();
}

void FakeAggregator::pushAll(const QList<QByteArray> &frames, Writes writes)
{
    QList<QByteArray> pieces;
    switch (writes) {
    case Writes::OnePerWrite:
        pieces = frames;
        break;
    case Writes::AllInOne:
        // join() with no separator concatenates the frames.
        pieces = { frames.join() };
        break;
    case Writes::Split: {
        const QByteArray all = frames.join();
        // Cuts every 7 bytes regardless of message bounds: 20 bytes become pieces of 7, 7 and 6.
        for (int at = 0; at < all.size(); at += 7)
            pieces.append(all.mid(at, 7));
        break;
    }
    }
    for (const QByteArray &piece : qAsConst(pieces)) {
        push(piece);
        // The till's socket is served by this thread's event loop: let it read this write.
        QCoreApplication::processEvents();
    }
}

bool FakeAggregator::isPusherConnected() const
{
    return m_pusher && m_pusher->state() == QAbstractSocket::ConnectedState;
}

void FakeAggregator::readReplies()
{
    const QByteArray bytes = m_pusher->readAll();
    // m_replyBytes keeps everything raw; m_pendingReply holds only the bytes that have not yet
    // formed a whole object.
    m_replyBytes += bytes;
    m_pendingReply += bytes;
    while (const int length = objectLength(m_pendingReply)) {
        m_replies.append(QJsonDocument::fromJson(m_pendingReply.left(length)).object());
        m_pendingReply.remove(0, length);
    }
}

bool FakeAggregator::waitForReplies(int count, int timeoutMs)
{
    return waitUntil([this, count] { return m_replies.size() >= count; }, timeoutMs);
}

void FakeAggregator::settle(int ms)
{
    QTest::qWait(ms);
}

quint16 FakeAggregator::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a port; the probe closes when it goes out of scope, leaving
    // that port unused.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
