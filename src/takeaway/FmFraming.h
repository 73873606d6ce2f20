// Splits what one connection with the aggregator brings into messages.
//
// A pushed message is 8 leading bytes, which are dropped unread (they may be any values, a NUL or
// a brace included), then one JSON object, whose end is found by matching its braces outside
// strings. Senders differ in what they put after an object: nothing, a NUL or CR LF. Where the
// next message starts is decided by the one thing that is certain about it: 8 bytes after its
// start comes an object, '{' and (after white space) '}' or a key and ':'. A separator is taken
// when that holds after it, else the next message starts right after the object. A separator
// that is not there is never taken: it would put the '{' on the object's second or third byte,
// which is white space, '"', '}' or the first character of the first key. So leading bytes that
// start with a NUL or CR LF, or end with '{', do not shift the next message, whatever they hold.
//
// Bytes arrive in any pieces: a message split over reads is put together, several in one read
// are taken apart.
//
// Other bytes:
//   - A message whose text (after its leading bytes) does not start an object runs to the next
//     NUL, as the aggregator's plain texts do; it is passed on as an excerpt (Text). When no NUL
//     has come by the end of what arrived, what came is passed on and the rest of that text is
//     dropped unread up to its NUL.
//   - Bytes after an object from which no next message can be placed (another separator,
//     leading bytes of another length), or a text that holds an object start, cannot be framed:
//     they run to the end of the next object and are passed on whole as Unframed, which the
//     bridge answers as failed.
//   - A NUL inside an object ends the message there, whole or not.
//   - Whatever kind, more than MAX_PENDING_BYTES without the end of a unit is over the limit:
//     the peer is not speaking the protocol and the bridge closes the connection.
//
// Widget-free; one object per connection, on the connection's thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class FmFraming
{
public:
    struct Frame
    {
        enum Kind {
            Message, // an object (or what came of it before a NUL)
            Text, // a text that is not an object: an excerpt of it
            Unframed, // bytes that could not be framed, ending with an object
        };
        Kind kind = Message;
        // Message: the object's text. Text: the excerpt. Unframed: the object's text.
        QString text;
        // Unframed: the bytes before the object, non-printing ones written as \xNN.
        QString prefix;

        // The text as the message log keeps it: for Unframed the prefix and the object.
        QString logged() const { return prefix + text; }
    };

    // Messages pushed by the aggregator carry 8 leading bytes; its answers on the till's own
    // connection carry none.
    explicit FmFraming(int leadingBytes = 8)
        : m_leading(leadingBytes)
    { }

    // More than this waiting for the end of one unit: the peer is not speaking the protocol.
    static const qint64 MAX_PENDING_BYTES = 1024 * 1024;

    // Adds received bytes and returns the units they complete.
    QVector<Frame> read(const QByteArray &bytes);
    // The same, as the texts the log keeps.
    QStringList append(const QByteArray &bytes);
    // The connection closed: what is left as a last unit (none when fewer than the leading bytes
    // arrived, or only a separator); the framing starts afresh.
    QVector<Frame> finishFrames();
    QStringList finish();

    // Bytes held or dropped while waiting for the end of the current unit.
    qint64 pendingBytes() const { return m_buffer.size() - m_start; }
    bool isOverLimit() const { return pendingBytes() + m_dropped > MAX_PENDING_BYTES; }
    // The start of the current unit for the log, non-printing bytes written as \xNN, with its size.
    QString excerpt() const;

private:
    enum class State { Header, Object, Separator, Lost };
    enum class Answer { Yes, No, NeedMore };

    bool step(QVector<Frame> &frames);
    bool stepHeader();
    bool stepObject(QVector<Frame> &frames);
    bool stepSeparator();
    bool stepLost(QVector<Frame> &frames);

    int skipBlanks(int at) const;
    Answer objectStartsAt(int at) const;
    Answer messageStartsAt(int start, int *objectAt) const;
    void beginObject(int at, bool unframed);
    void beginLost(int scanFrom, bool textRun);
    Frame objectFrame(int end) const;
    Frame textFrame(int end) const;
    void endUnit(int next, State state);
    static QStringList texts(const QVector<Frame> &frames);

    int m_leading;
    QByteArray m_buffer;
    int m_start = 0; // where the current unit (or separator) starts in the buffer
    State m_state = State::Header;
    int m_scan = 0; // how far the current unit has been scanned
    // Object
    int m_objectAt = 0;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    bool m_unframed = false;
    // Lost: a text that is not an object (ends at a NUL) or bytes that cannot be framed
    bool m_textRun = false;
    bool m_textPassed = false; // the text's first piece was passed on; the rest is dropped
    qint64 m_dropped = 0;
    QByteArray m_droppedHead; // the start of what was dropped, for the excerpt
};
