/*
 * A loopback UDP server that records every datagram it receives and replies with the configured
 * bytes, at once or, when held, queued by sender until release(). serverReply() builds such a
 * reply in NTP form.
 */
#include "support/ntpresponder.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

NtpResponder::NtpResponder(QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &NtpResponder::readRequests);
}

bool NtpResponder::start()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_socket->bind(QHostAddress(QHostAddress::LocalHost), 0);
}

quint16 NtpResponder::port() const
{
    return m_socket->localPort();
}

void NtpResponder::release()
{
    const QList<Pending> pending = m_pending;
    // The queue is emptied before sending, so a second release() sends nothing twice.
    m_pending.clear();
    for (const Pending &client : pending)
        answer(client);
}

QByteArray NtpResponder::serverReply(const QDateTime &utc, int stratum, int mode)
{
    QByteArray reply(48, '\0');
    reply[0] = char((4 << 3) | mode);
    reply[1] = char(stratum);
    // NTP counts seconds from 1900; adding the 2208988800 seconds between 1900 and 1970 converts
    // Unix time.
    const quint32 seconds = quint32(utc.toSecsSinceEpoch() + 2208988800LL);
    qToBigEndian(seconds, reply.data() + 40);
    return reply;
}

void NtpResponder::readRequests()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_socket->receiveDatagram();
        m_requests.append(request.data());
        const Pending client { request.senderAddress(), quint16(request.senderPort()) };
        if (m_held)
            m_pending.append(client);
        else
            answer(client);
    }
}

void NtpResponder::answer(const Pending &client)
{
    if (!m_answer.isEmpty())
        m_socket->writeDatagram(m_answer, client.address, client.port);
}
