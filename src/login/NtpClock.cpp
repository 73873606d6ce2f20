/*
 * Sets the PC clock from network time. startClockSetting builds an NtpClock and starts it on the
 * servers read from the settings, and start opens one UDP socket per server. Each socket sends a
 * request from ntpRequest once connected, and each answer is checked by ntpReplyTime. The
 * session's systemClockSet flag is shared by every socket and every NtpClock in the process, so
 * only the first valid answer reaches the platform layer.
 */
#include "login/NtpClock.h"

#include "core/clock.h"
#include "core/deploy.h"
#include "core/logging.h"
#include "platform/platform.h"
#include "session/PosSession.h"

#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// The NTP header is 48 bytes, and its transmit timestamp starts at byte 40: 32 bits of seconds,
// then 32 bits of fraction.
const int ntpPacketSize = 48;
const int transmitTimeOffset = 40;
// Seconds from 1900-01-01 to 1970-01-01.
const quint32 ntpToUnixSeconds = 2208988800U;

const QDateTime &ntpEpoch()
{
    static const QDateTime epoch(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

// Earliest and latest times a server may tell: a till's clock is never set outside them.
const QDateTime &earliestSaneTime()
{
    static const QDateTime time(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    return time;
}

const QDateTime &latestSaneTime()
{
    static const QDateTime time(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
    return time;
}

} // namespace

QByteArray ntpRequest(const QDateTime &localNow)
{
    QByteArray request(ntpPacketSize, '\0');
    request[0] = char(0x1B); // leap indicator 0, version 3, client mode
    request[2] = char(4); // poll interval
    request[3] = char(0xFA); // precision -6
    request[5] = char(1); // root delay 1.0
    request[9] = char(1); // root dispersion 1.0
    const QDateTime wallClock(localNow.date(), localNow.time(), Qt::UTC);
    // This counts local wall time, relabelled as UTC, from 1900. The fraction bytes stay zero.
    const quint32 seconds = quint32(ntpEpoch().secsTo(wallClock));
    qToBigEndian(seconds, request.data() + transmitTimeOffset);
    return request;
}

QDateTime ntpReplyTime(const QByteArray &datagram)
{
    if (datagram.size() < ntpPacketSize)
        return QDateTime();
    const int mode = datagram.at(0) & 0x07;
    const int stratum = quint8(datagram.at(1));
    // Mode 4 is a server reply. Stratum 0 and values above 15 are rejected.
    if (mode != 4 || stratum < 1 || stratum > 15)
        return QDateTime();
    const quint64 transmit = qFromBigEndian<quint64>(datagram.constData() + transmitTimeOffset);
    if (transmit == 0)
        return QDateTime();
    // 32-bit arithmetic carries the seconds across the NTP era change of 2036.
    const quint32 unixSeconds = quint32(transmit >> 32) - ntpToUnixSeconds;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(unixSeconds), Qt::UTC);
    if (time < earliestSaneTime() || time >= latestSaneTime())
        return QDateTime();
    return time;
}

QVector<NtpServer> ntpServersFromSettings()
{
    // toUShort gives 0 for empty text, text that is not a number and values above 65535, so each
    // of these falls back to port 123.
    quint16 port = Deploy::value(QStringLiteral("ntp/port")).toUShort();
    if (port == 0)
        port = 123;
    QVector<NtpServer> servers;
    const QStringList hosts = Deploy::value(QStringLiteral("ntp/servers")).split(QLatin1Char(','));
    for (const QString &host : hosts) {
        // Blank entries, as in "a, ,b", are skipped, and the names are kept trimmed.
        if (!host.trimmed().isEmpty())
            servers.append({ host.trimmed(), port });
    }
    return servers;
}

NtpClock::NtpClock(QObject *parent)
    : QObject(parent)
{ }

void NtpClock::start(const QVector<NtpServer> &servers)
{
    for (const NtpServer &server : servers) {
        auto *socket = new QUdpSocket(this);
        connect(socket, &QUdpSocket::connected, this, &NtpClock::slot_udpNtpSocket_connected);
        connect(socket, &QUdpSocket::readyRead, this, &NtpClock::slot_udpNtpSocket_readyRead);
        socket->connectToHost(server.host, server.port);
    }
}

void NtpClock::slot_udpNtpSocket_connected()
{
    if (auto *socket = qobject_cast<QUdpSocket *>(sender()))
        socket->write(ntpRequest(PosClock::now()));
}

void NtpClock::slot_udpNtpSocket_readyRead()
{
    auto *socket = qobject_cast<QUdpSocket *>(sender());
    if (!socket)
        return;
    QDateTime serverTime;
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        // Every pending datagram is drained, but only the first valid one is used.
        if (!serverTime.isValid())
            serverTime = ntpReplyTime(datagram.data());
    }
    if (!serverTime.isValid()) {
        POS_LOG(QStringLiteral("时间服务器应答无效:") + socket->peerName());
    } else if (!PosSession::current().systemClockSet) {
        // The flag is set before the platform call, so later answers never retry a set that failed
        // or is slow.
        PosSession::current().systemClockSet = true;
        Platform::setSystemClock(serverTime, PosClock::now());
    }
    // The socket is closed and deleted in every case, so each socket handles at most one burst of
    // answers.
    socket->disconnectFromHost();
    socket->close();
    socket->deleteLater();
}

NtpClock *startClockSetting(QObject *parent)
{
    auto *clock = new NtpClock(parent);
    clock->start(ntpServersFromSettings());
    return clock;
}
