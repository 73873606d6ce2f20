// Setting the PC clock from network time at login: three time servers are asked at once over
// UDP (NTP, client mode) and the first well-formed answer sets the clock, once per process. The
// clock itself is set through the platform layer. Nothing is shown either way.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

struct NtpServer
{
    QString host;
    quint16 port = 123;
};

// The 48-byte client request. Its transmit time is the local date and time taken as if it were
// UTC, in whole seconds since 1900 (servers only echo it back).
QByteArray ntpRequest(const QDateTime &localNow);

// The server's transmit time (UTC, whole seconds) of a well-formed server reply: at least 48
// bytes, server mode, stratum 1 to 15, a transmit time that is not zero and lies between
// 2020-01-01 and 2100-01-01. Anything else gives an invalid QDateTime.
QDateTime ntpReplyTime(const QByteArray &datagram);

// The servers of "ntp/servers" (comma-separated host names, in order) on port "ntp/port".
QVector<NtpServer> ntpServersFromSettings();

class NtpClock : public QObject
{
    Q_OBJECT

public:
    explicit NtpClock(QObject *parent = nullptr);

    // Sends the request to every server (one UDP socket each, children of this object). A server
    // that never answers keeps its socket until this object is destroyed.
    void start(const QVector<NtpServer> &servers);

public slots:
    // A socket reached its server: sends the request.
    void slot_udpNtpSocket_connected();
    // A socket has an answer: the first valid answer in the process sets the PC clock
    // (the session's systemClockSet); the socket is closed and deleted in every case.
    void slot_udpNtpSocket_readyRead();
};

// What the login window runs once the maker's test page has loaded: an NtpClock, child of parent,
// started on the configured servers.
NtpClock *startClockSetting(QObject *parent);
