// The till's end of the local link with the takeaway aggregator program on the same PC.
//
// Two TCP connections on the loopback address:
//   - the till connects to the aggregator on the "fmPort" setting (6667 when empty, 0 or not a
//     number) and announces shop, terminal and cashier ("put_store_info"); the aggregator's
//     "statusCode" 100 marks the link connected, another code is shown and closes the connection
//     until the next attempt;
//   - the till listens (only while the link is switched on, on pos.ini "takeaway/listenPort",
//     7776 by default) for the aggregator's order messages, each answered once with
//     {"msg","statusCode"} after TakeawayCommit has turned it into orders.
// The protocol carries no credential: only peers on the loopback address are accepted, and a
// connection that sends more than a megabyte without finishing a message is closed (FmFraming).
// Pushed messages are handled one at a time in arrival order, so a message arriving while an
// earlier one waits for the cloud is answered after it (and finds its order stored); bytes that
// cannot be framed are answered as failed. Every message in either direction is logged in POS_FM
// (a text that is no object only as an excerpt). GUI thread.
#pragma once

#include "session/TakeawayLink.h"
#include "takeaway/FmFraming.h"
#include "takeaway/TakeawayCommit.h"

#include <QAbstractSocket>
#include <QHash>
#include <QPointer>
#include <QQueue>
#include <memory>

class QTcpServer;
class QTcpSocket;

class POS_FM : public TakeawayLink
{
    Q_OBJECT

public:
    explicit POS_FM(QObject *parent = nullptr,
        TakeawayCommit::Screen &screen = TakeawayCommit::productionScreen());
    ~POS_FM() override;

    void connectFM(const QHostAddress &address, quint16 port) override;
    void disconnectFM() override;
    bool isConnected() const override;

    QTcpSocket *socket() const { return m_client; }
    bool isListening() const;
    // Logs the text as sent and writes it to the aggregator; what the socket's write returned.
    qint64 sendMessage(const QString &text);
    // One order message into orders (TakeawayCommit); true when it is done.
    bool commitOrder(const FM_Put_order &message);

    // The aggregator's port for the "fmPort" setting text.
    static quint16 aggregatorPort(const QString &fmPort);
    // The port the till listens on for pushed orders (pos.ini "takeaway/listenPort").
    static quint16 listenPort();

private slots:
    void slot_connected();
    void slot_readyRead();
    void slot_error(QAbstractSocket::SocketError error);
    void slot_newConnection();
    void slot_newConnectionReadyRead();

private:
    struct Pushed
    {
        QPointer<QTcpSocket> socket;
        FmFraming::Frame frame;
    };

    void startListening();
    void setConnected(bool connected);
    void logMessage(const QString &data, int direction, const QString &fmId);
    void readPushed(QTcpSocket *socket, const QVector<FmFraming::Frame> &frames);
    void handleQueue();
    void handlePushed(const Pushed &pushed);
    void answer(const Pushed &pushed, bool processed, const QString &fmId);
    void dropConnection(QTcpSocket *socket);

    TakeawayCommit::Screen &m_screen;
    QTcpServer *m_server;
    QTcpSocket *m_client;
    bool m_connected = false;
    TakeawayCommit m_commit;
    FmFraming m_clientFraming { 0 };
    QHash<QTcpSocket *, std::shared_ptr<FmFraming>> m_framing;
    QQueue<Pushed> m_queue;
    bool m_handling = false;
};
