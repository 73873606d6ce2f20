/*
 * Runs a resumable state machine over one growing buffer, split into units that each start at
 * m_start. read appends bytes and calls step until a state handler reports that it needs more
 * input, then trims the bytes before m_start. Header skips the leading bytes and chooses an object
 * or a text, Object counts brackets outside strings, Separator decides where the next message
 * begins by probing for an object start, and Lost scans for a NUL or a plausible object. Each
 * finished unit becomes a Frame, and endUnit resets the start, the drop counters and the state.
 * finishFrames flushes whatever the current state holds when the connection closes.
 */
#include "takeaway/FmFraming.h"

#include "core/logging.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isSeparatorOrBlank(char c)
{
    // NUL counts with white space so that finishFrames treats a trailing run of separators and
    // blanks as nothing.
    return c == '\0' || isBlank(c);
}

// UTF-8 up to the first NUL.
QString decode(const QByteArray &bytes)
{
    // finishFrames can hand over the whole rest of the buffer, so anything after a NUL is cut
    // here.
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// Bytes of unknown meaning as the log can show them: printable ASCII as it is, any other byte
// (and the backslash) as \xNN.
QString printable(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<uchar>(c);
        // The backslash is escaped too, so a \xNN written here can't be confused with the same
        // characters in the data; byte 0x0A shows as \x0a and a backslash as \x5c.
        if (byte >= 0x20 && byte < 0x7f && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QVector<FmFraming::Frame> FmFraming::read(const QByteArray &bytes)
{
    // Offsets are kept relative to the buffer, so resuming after a partial read continues exactly
    // where the last scan stopped.
    m_buffer.append(bytes);
    QVector<Frame> frames;
    // A step returns true after changing state or finishing a unit, and false when it must wait
    // for more bytes.
    while (step(frames)) { }
    // What lies before the current unit is done with.
    if (m_start > 0) {
        // m_scan and m_objectAt shift with the buffer so they keep naming the same bytes;
        // m_objectAt is read only in Object state, where it never lies before m_start.
        m_buffer.remove(0, m_start);
        m_scan -= m_start;
        m_objectAt -= m_start;
        m_start = 0;
    }
    return frames;
}

QStringList FmFraming::append(const QByteArray &bytes)
{
    return texts(read(bytes));
}

QStringList FmFraming::texts(const QVector<Frame> &frames)
{
    QStringList out;
    for (const Frame &frame : frames)
        out.append(frame.logged());
    return out;
}

bool FmFraming::step(QVector<Frame> &frames)
{
    switch (m_state) {
    case State::Header:
        return stepHeader();
    case State::Object:
        return stepObject(frames);
    case State::Separator:
        return stepSeparator();
    case State::Lost:
        return stepLost(frames);
    }
    return false;
}

int FmFraming::skipBlanks(int at) const
{
    while (at < m_buffer.size() && isBlank(m_buffer.at(at)))
        ++at;
    return at;
}

FmFraming::Answer FmFraming::objectStartsAt(int at) const
{
    // '{', then '}' or the first key (a string without control bytes) and ':'.
    const int size = m_buffer.size();
    // at is the '{' itself. For example, `{ "a" :` gives Yes and `{x` gives No, while `{ "a` still
    // waits for more bytes.
    int i = skipBlanks(at + 1);
    if (i >= size)
        return Answer::NeedMore;
    if (m_buffer.at(i) == '}')
        return Answer::Yes;
    if (m_buffer.at(i) != '"')
        return Answer::No;
    bool escaped = false;
    for (++i; i < size; ++i) {
        const char c = m_buffer.at(i);
        // A control byte (such as a NUL or a newline) cannot be part of a key, so the brace is not
        // taken as an object start.
        if (static_cast<uchar>(c) < 0x20)
            return Answer::No;
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            break;
    }
    // If the loop ran off the end without a closing quote, i is size here, and the check below
    // answers NeedMore.
    i = skipBlanks(i + 1);
    if (i >= size)
        return Answer::NeedMore;
    return m_buffer.at(i) == ':' ? Answer::Yes : Answer::No;
}

FmFraming::Answer FmFraming::messageStartsAt(int start, int *objectAt) const
{
    // start is where a message's leading bytes would begin; the object must follow them, after any
    // blanks.
    const int at = skipBlanks(start + m_leading);
    if (at >= m_buffer.size())
        return Answer::NeedMore;
    if (m_buffer.at(at) != '{')
        return Answer::No;
    *objectAt = at;
    return objectStartsAt(at);
}

bool FmFraming::stepHeader()
{
    // first lies past the leading bytes, whose values are never examined.
    const int first = m_start + m_leading;
    const int at = skipBlanks(first);
    if (at >= m_buffer.size())
        return false;
    // Anything but '{' makes the message a plain text that runs to its NUL, scanned from after the
    // leading bytes.
    if (m_buffer.at(at) == '{')
        beginObject(at, false);
    else
        beginLost(first, true);
    return true;
}

void FmFraming::beginObject(int at, bool unframed)
{
    m_state = State::Object;
    m_objectAt = at;
    m_scan = at;
    m_depth = 0;
    m_inString = false;
    m_escaped = false;
    // unframed marks an object found while in Lost, so its frame carries the bytes before it as a
    // prefix.
    m_unframed = unframed;
}

void FmFraming::beginLost(int scanFrom, bool textRun)
{
    m_state = State::Lost;
    m_scan = scanFrom;
    m_textRun = textRun;
    // textPassed starts false for each run, so every text is passed on exactly once.
    m_textPassed = false;
}

bool FmFraming::stepObject(QVector<Frame> &frames)
{
    // m_depth, m_inString and m_escaped persist across reads along with m_scan, so an object split
    // over reads is counted in one pass.
    for (; m_scan < m_buffer.size(); ++m_scan) {
        const char c = m_buffer.at(m_scan);
        if (c == '\0') {
            // No object holds a NUL: the message ends here, whole or not.
            frames.append(objectFrame(m_scan));
            // The NUL is consumed, and the next message's leading bytes start right after it.
            endUnit(m_scan + 1, State::Header);
            return true;
        }
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
        } else if (c == '"') {
            m_inString = true;
        } else if (c == '{' || c == '[') {
            ++m_depth;
        } else if ((c == '}' || c == ']') && --m_depth == 0) {
            frames.append(objectFrame(m_scan + 1));
            // Separator then decides whether a following NUL or CR LF belongs between this message
            // and the next.
            endUnit(m_scan + 1, State::Separator);
            return true;
        }
    }
    return false;
}

bool FmFraming::stepSeparator()
{
    const int size = m_buffer.size();
    if (m_start >= size)
        return false;
    int separator = 0;
    if (m_buffer.at(m_start) == '\0') {
        separator = 1;
    } else if (m_buffer.at(m_start) == '\r') {
        // A lone CR at the end of the buffer can't yet be told apart from CR LF, so the step
        // waits.
        if (m_start + 1 >= size)
            return false;
        if (m_buffer.at(m_start + 1) == '\n')
            separator = 2;
    }
    int objectAt = 0;
    if (separator > 0) {
        // The separator is tried first: an object, then a NUL, then 8 leading bytes and `{"k":`
        // gives Yes with m_start moved past the NUL.
        switch (messageStartsAt(m_start + separator, &objectAt)) {
        case Answer::NeedMore:
            return false;
        case Answer::Yes:
            m_start += separator;
            beginObject(objectAt, false);
            return true;
        case Answer::No:
            break;
        }
    }
    // Otherwise the next message's leading bytes start right after the object and may themselves
    // begin with a NUL or CR LF.
    switch (messageStartsAt(m_start, &objectAt)) {
    case Answer::NeedMore:
        return false;
    case Answer::Yes:
        beginObject(objectAt, false);
        return true;
    case Answer::No:
        break;
    }
    // Neither way does a message start here: up to the next object, these bytes are unframed.
    beginLost(m_start, false);
    return true;
}

bool FmFraming::stepLost(QVector<Frame> &frames)
{
    for (; m_scan < m_buffer.size(); ++m_scan) {
        const char c = m_buffer.at(m_scan);
        // Only a text ends at a NUL; unframed bytes pass NULs and run until an object start.
        if (c == '\0' && m_textRun) {
            if (!m_textPassed)
                frames.append(textFrame(m_scan));
            endUnit(m_scan + 1, State::Header);
            return true;
        }
        if (c == '{') {
            // On NeedMore the loop stops at this '{', so it is examined again once more bytes
            // arrive.
            const Answer starts = objectStartsAt(m_scan);
            if (starts == Answer::NeedMore)
                break;
            if (starts == Answer::Yes) {
                beginObject(m_scan, true);
                return true;
            }
        }
    }
    if (m_textRun) {
        // The text has not ended: what came is passed on once, the rest is dropped unread.
        if (!m_textPassed) {
            frames.append(textFrame(m_scan));
            m_textPassed = true;
        }
        const int scanned = m_scan - m_start;
        // At most LOG_EXCERPT_CHARS bytes of what is dropped are kept, for excerpt.
        if (m_droppedHead.size() < LOG_EXCERPT_CHARS)
            m_droppedHead
                += m_buffer.mid(m_start, qMin(scanned, LOG_EXCERPT_CHARS - m_droppedHead.size()));
        m_dropped += scanned;
        // Moving m_start lets read discard the scanned bytes, so a text with no NUL does not grow
        // the buffer; m_dropped still counts them toward isOverLimit.
        m_start = m_scan;
    }
    // Reached when the buffer ran out or an object start needs more bytes; either way the step
    // waits for input.
    return false;
}

FmFraming::Frame FmFraming::objectFrame(int end) const
{
    Frame frame;
    frame.kind = m_unframed ? Frame::Unframed : Frame::Message;
    // When a NUL cut the object, end is the NUL's offset, so the text is the partial object.
    frame.text = QString::fromUtf8(m_buffer.mid(m_objectAt, end - m_objectAt));
    if (m_unframed)
        frame.prefix = printable(m_buffer.mid(m_start, m_objectAt - m_start));
    return frame;
}

FmFraming::Frame FmFraming::textFrame(int end) const
{
    const int from = m_start + m_leading;
    Frame frame;
    frame.kind = Frame::Text;
    // from skips the leading bytes, and qMax keeps the length from going negative when end falls
    // within them.
    frame.text = logExcerpt(decode(m_buffer.mid(from, qMax(0, end - from))));
    return frame;
}

void FmFraming::endUnit(int next, State state)
{
    m_start = next;
    m_state = state;
    // The drop counters are reset so that isOverLimit and excerpt count only the current unit.
    m_dropped = 0;
    m_droppedHead.clear();
}

QString FmFraming::excerpt() const
{
    // The dropped head and the bytes still held are joined and cut to LOG_EXCERPT_CHARS, then
    // followed by the unit's full size, dropped bytes included.
    const QByteArray head = m_droppedHead + m_buffer.mid(m_start, LOG_EXCERPT_CHARS);
    return printable(head.left(LOG_EXCERPT_CHARS))
        + QStringLiteral("……(共%1字节)").arg(pendingBytes() + m_dropped);
}

QVector<FmFraming::Frame> FmFraming::finishFrames()
{
    QVector<Frame> frames;
    const int size = m_buffer.size();
    switch (m_state) {
    case State::Header:
        // With 8 leading bytes, 5 bytes yield nothing and exactly 8 yield an empty text; with no
        // leading bytes, size > m_start keeps an empty unit from making a frame.
        if (size - m_start >= m_leading && size > m_start)
            frames.append(textFrame(size));
        break;
    case State::Object:
        // An object still open at close is passed on as a Message holding what came of it.
        frames.append(objectFrame(size));
        break;
    case State::Separator: {
        // A separator alone is nothing; anything after it is a last message.
        int from = m_start;
        // Only one separator is skipped, so after a NUL and blanks there is nothing left.
        if (from < size && m_buffer.at(from) == '\0')
            from += 1;
        else if (m_buffer.mid(from, 2) == "\r\n")
            from += 2;
        bool something = false;
        for (int i = from; i < size && !something; ++i)
            something = !isSeparatorOrBlank(m_buffer.at(i));
        // Content after the separator becomes a text, and textFrame skips m_leading bytes from the
        // moved m_start.
        if (something && size - from >= m_leading) {
            m_start = from;
            frames.append(textFrame(size));
        }
        break;
    }
    case State::Lost:
        if (m_textRun) {
            if (!m_textPassed)
                frames.append(textFrame(size));
        } else {
            // No object followed these bytes, so text stays empty and all of them go into the
            // prefix.
            Frame frame;
            frame.kind = Frame::Unframed;
            frame.prefix = printable(m_buffer.mid(m_start));
            frames.append(frame);
        }
        break;
    }
    // Clearing the buffer and returning to Header lets the same object frame a new connection.
    m_buffer.clear();
    endUnit(0, State::Header);
    return frames;
}

QStringList FmFraming::finish()
{
    return texts(finishFrames());
}
