// Splits what one connection with the aggregator brings into messages. Each pushed message is 8
// leading bytes, which are dropped unread, and one JSON object; a NUL byte before the object's end
// also ends a message (so 8 bytes and a NUL are an empty message). The byte right after an object
// begins the next message's leading bytes. Bytes arrive in any pieces: a message split over two
// reads is put together, two messages in one read are taken apart. A message whose text does not
// start an object ends at the next NUL or at the end of what has arrived, and is passed on as it
// is (the bridge logs it and sends no answer).
//
// Widget-free; one object per connection, on the connection's thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class FmFraming
{
public:
    // Messages pushed by the aggregator carry 8 leading bytes; its answers on the till's own
    // connection carry none.
    explicit FmFraming(int leadingBytes = 8)
        : m_leading(leadingBytes)
    { }

    // More than this waiting for the end of one message: the peer is not speaking the protocol.
    static const qint64 MAX_PENDING_BYTES = 1024 * 1024;

    // Adds received bytes and returns the messages they complete, decoded as UTF-8.
    QStringList append(const QByteArray &bytes);
    // The connection closed: what is left as a last message (none when fewer than the leading
    // bytes arrived); the buffer is emptied.
    QStringList finish();
    // Bytes waiting for the end of a message.
    qint64 pendingBytes() const { return m_buffer.size(); }
    bool isOverLimit() const { return m_buffer.size() > MAX_PENDING_BYTES; }

private:
    // The length of the message at the start of the buffer (leading bytes included), or -1 when
    // it has not yet fully arrived.
    int completeMessageLength() const;

    int m_leading;
    QByteArray m_buffer;
    // Where the object scan stopped last time and its state, so a long message arriving in many
    // pieces is scanned once.
    bool m_scanning = false;
    int m_scanned = 0;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};
