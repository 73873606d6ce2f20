#include "takeaway/POS_FM.h"

#include "config/PosConfig.h"
#include "core/clock.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "session/PosSession.h"
#include "storage/PosFmTable.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const quint16 DEFAULT_AGGREGATOR_PORT = 6667;
const quint16 DEFAULT_LISTEN_PORT = 7776;

QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool isOrderCommand(const QString &command)
{
    return command == QLatin1String("put_order") || command == QLatin1String("put_order_check")
        || command == QLatin1String("refund_order");
}

} // namespace

POS_FM::POS_FM(QObject *parent, TakeawayCommit::Screen &screen)
    : TakeawayLink(parent)
    , m_screen(screen)
    , m_server(new QTcpServer(this))
    , m_client(new QTcpSocket(this))
    , m_commit(screen, TakeawayCommit::preparePackingLine(getPosConfig().getPackingFeeItemId()))
{
    qRegisterMetaType<QAbstractSocket::SocketError>();
    connect(m_client, &QTcpSocket::connected, this, &POS_FM::slot_connected);
    connect(m_client, &QTcpSocket::readyRead, this, &POS_FM::slot_readyRead);
    connect(m_client, &QAbstractSocket::errorOccurred, this, &POS_FM::slot_error);
    connect(m_client, &QAbstractSocket::stateChanged, this, &TakeawayLink::linkStateChanged);
    // The aggregator's acceptance holds only as long as the connection it was given on.
    connect(
        m_client, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
            if (state == QAbstractSocket::UnconnectedState)
                setConnected(false);
        });
    connect(m_server, &QTcpServer::newConnection, this, &POS_FM::slot_newConnection);
}

POS_FM::~POS_FM()
{
    m_connected = false;
    m_client->close();
    m_client->disconnectFromHost();
}

quint16 POS_FM::aggregatorPort(const QString &fmPort)
{
    const uint port = fmPort.trimmed().toUInt();
    return port == 0 || port > 65535 ? DEFAULT_AGGREGATOR_PORT : quint16(port);
}

quint16 POS_FM::listenPort()
{
    const uint port = Deploy::value(QStringLiteral("takeaway/listenPort")).trimmed().toUInt();
    return port == 0 || port > 65535 ? DEFAULT_LISTEN_PORT : quint16(port);
}

bool POS_FM::isConnected() const
{
    return m_connected;
}

bool POS_FM::isListening() const
{
    return m_server->isListening();
}

void POS_FM::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit linkStateChanged();
}

void POS_FM::startListening()
{
    if (m_server->isListening())
        return;
    if (!m_server->listen(QHostAddress::LocalHost, listenPort())) {
        POS_LOG(QStringLiteral("监听vu客户端失败: ") + m_server->errorString());
        m_screen.notice(QStringLiteral("监听vu客户端失败"));
    }
}

void POS_FM::connectFM(const QHostAddress &, quint16)
{
    startListening();
    m_client->abort();
    m_clientFraming = FmFraming(0);
    const PosConfig config = getPosConfig();
    m_client->connectToHost(
        QHostAddress::LocalHost, aggregatorPort(config.getFmPort()), QIODevice::ReadWrite);

    const PosSession &session = PosSession::current();
    const PosDetail detail = session.getPosDetail();
    const FM_Put_store_info message
        = FmMessages::storeInfo(PosClock::now().date(), config.getStoreId(),
            detail.getShop().getId(), session.getPassport().getUserId(), detail.getPos().getId());
    // Written while connecting: the socket sends it once the connection is up. The flag waits
    // for the answer.
    if (sendMessage(message.toJsonText()) > 0)
        setConnected(false);
}

void POS_FM::disconnectFM()
{
    setConnected(false);
    m_client->close();
    m_client->disconnectFromHost();
    // Switched off: no more orders are taken.
    m_server->close();
    const auto sockets = m_framing.keys();
    for (QTcpSocket *socket : sockets)
        dropConnection(socket);
}

qint64 POS_FM::sendMessage(const QString &text)
{
    logMessage(text, PosFmTable::Send, QString());
    return m_client->write(text.toUtf8());
}

bool POS_FM::commitOrder(const FM_Put_order &message)
{
    return m_commit.commitOrder(message);
}

void POS_FM::logMessage(const QString &data, int direction, const QString &fmId)
{
    // A failing log row does not stop the exchange.
    const SqlResult logged = PosFmTable().insertMessage(
        PosSession::current().getPosDetail().getPos().getId(), data, direction, fmId);
    if (!logged)
        POS_LOG(QStringLiteral("外卖消息记录失败: ") + logged.text());
}

void POS_FM::slot_connected() { }

void POS_FM::slot_readyRead()
{
    const QStringList messages = m_clientFraming.append(m_client->readAll());
    if (m_clientFraming.isOverLimit()) {
        POS_LOG(QStringLiteral("vu客户端应答过长, 连接关闭"));
        m_client->abort();
        m_clientFraming = FmFraming(0);
        return;
    }
    for (const QString &text : messages) {
        logMessage(text, PosFmTable::Receive, QString());
        const FM_Response response(parseObject(text));
        if (response.json.isEmpty() || !response.hasValue(QStringLiteral("statusCode")))
            continue;
        if (response.getStatusCode() == FmMessages::STATUS_OK) {
            setConnected(true);
            continue;
        }
        m_screen.message(QStringLiteral("连接vu客户端失败, 原因:") + response.getMsg());
        setConnected(false);
        m_client->close();
        return;
    }
}

void POS_FM::slot_error(QAbstractSocket::SocketError)
{
    // The aggregator is not running (or went away): the next minute tries again.
    m_client->abort();
    m_client->close();
}

void POS_FM::slot_newConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (!socket->peerAddress().isLoopback()) {
            POS_LOG(QStringLiteral("拒绝非本机的外卖连接: ") + socket->peerAddress().toString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_framing.insert(socket, std::make_shared<FmFraming>());
        connect(socket, &QTcpSocket::readyRead, this, &POS_FM::slot_newConnectionReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto framing = m_framing.value(socket);
            if (framing)
                readPushed(socket, framing->finishFrames());
            m_framing.remove(socket);
            socket->deleteLater();
        });
    }
}

void POS_FM::slot_newConnectionReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket->bytesAvailable() <= 0)
        return;
    const auto framing = m_framing.value(socket);
    if (!framing)
        return;
    // What came whole is handled (and logged) even when the rest goes past the limit.
    readPushed(socket, framing->read(socket->readAll()));
    if (framing->isOverLimit()) {
        // Logged once, as an excerpt: the bytes themselves are not kept.
        POS_LOG(QStringLiteral("外卖连接超过%1字节仍未成消息, 连接关闭: ")
                    .arg(FmFraming::MAX_PENDING_BYTES)
            + framing->excerpt());
        dropConnection(socket);
    }
}

void POS_FM::dropConnection(QTcpSocket *socket)
{
    m_framing.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void POS_FM::readPushed(QTcpSocket *socket, const QVector<FmFraming::Frame> &frames)
{
    for (const FmFraming::Frame &frame : frames)
        m_queue.enqueue({ QPointer<QTcpSocket>(socket), frame });
    // Handled after the socket's signal has returned: a socket does not signal readyRead again
    // while its slot runs, and a commit runs the waiting dialog's loop, in which the next
    // message must still be read.
    if (!m_queue.isEmpty() && !m_handling)
        QMetaObject::invokeMethod(this, &POS_FM::handleQueue, Qt::QueuedConnection);
}

void POS_FM::handleQueue()
{
    // One message at a time: a message that arrives while an earlier one waits for the cloud (in
    // the waiting dialog's loop) is queued and handled when that one is answered.
    if (m_handling)
        return;
    m_handling = true;
    while (!m_queue.isEmpty())
        handlePushed(m_queue.dequeue());
    m_handling = false;
}

void POS_FM::handlePushed(const Pushed &pushed)
{
    const FmFraming::Frame &frame = pushed.frame;
    const QJsonObject object = parseObject(frame.text);
    const FM_Put_order message(object);
    const bool order = !object.isEmpty() && isOrderCommand(message.getFmCmd());
    const QString fmId = order ? FmMessages::logFmId(message) : QString();
    if (frame.kind == FmFraming::Frame::Unframed) {
        // Bytes that could not be framed are not processed, whatever they seem to hold: the
        // answer tells the aggregator so, rather than leaving it waiting.
        POS_LOG(QStringLiteral("外卖消息无法分帧, 答复失败: ") + logExcerpt(frame.logged()));
        answer(pushed, false, fmId);
        logMessage(frame.logged(), PosFmTable::Receive, fmId);
        return;
    }
    if (order)
        answer(pushed, commitOrder(message), fmId);
    // What is no message is kept only as an excerpt (a text that is no object comes as one).
    const bool excerpt = frame.kind == FmFraming::Frame::Message && object.isEmpty();
    logMessage(excerpt ? logExcerpt(frame.text) : frame.text, PosFmTable::Receive, fmId);
}

void POS_FM::answer(const Pushed &pushed, bool processed, const QString &fmId)
{
    const QString reply = FmMessages::reply(processed).toJsonText();
    logMessage(reply, PosFmTable::Send, fmId);
    if (pushed.socket && pushed.socket->state() == QAbstractSocket::ConnectedState)
        pushed.socket->write(reply.toUtf8());
    else
        POS_LOG(QStringLiteral("外卖订单%1的应答未能发出: 连接已断开").arg(fmId));
}
