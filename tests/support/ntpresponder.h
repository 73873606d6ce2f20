// A time server on 127.0.0.1 for tests: a UDP socket that records each request and answers it
// with a set datagram. Held answers wait until release(), so a test decides which server answers
// first, or lets several answer in the same event-loop turn.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

class NtpResponder : public QObject
{
public:
    explicit NtpResponder(QObject *parent = nullptr);

    // Listens on a free port of 127.0.0.1.
    bool start();
    quint16 port() const;

    // The answer to every later request; an empty one answers nothing.
    void setAnswer(const QByteArray &answer) { m_answer = answer; }
    // Held: answers are kept until release() sends them all at once.
    void setHeld(bool held) { m_held = held; }
    void release();

    QList<QByteArray> requests() const { return m_requests; }

    // A well-formed server reply (48 bytes, NTP version 4) whose transmit time is utc.
    static QByteArray serverReply(const QDateTime &utc, int stratum = 2, int mode = 4);

private:
    struct Pending
    {
        QHostAddress address;
        quint16 port;
    };

    void readRequests();
    void answer(const Pending &client);

    QUdpSocket *m_socket;
    QByteArray m_answer;
    bool m_held = false;
    QList<Pending> m_pending;
    QList<QByteArray> m_requests;
};
