#include "takeaway/FmFraming.h"

namespace {

QString decode(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int FmFraming::completeMessageLength() const
{
    if (m_buffer.size() <= m_leading)
        return -1;
    int start = m_leading;
    while (start < m_buffer.size() && isBlank(m_buffer.at(start)))
        ++start;
    if (start == m_buffer.size())
        return -1;
    if (m_buffer.at(start) != '{') {
        // Not an object: up to the NUL, or everything that is here.
        const int nul = m_buffer.indexOf('\0', start);
        return nul < 0 ? m_buffer.size() : nul + 1;
    }
    return -1; // the object scan decides (see append)
}

QStringList FmFraming::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QStringList messages;
    for (;;) {
        int length = completeMessageLength();
        if (length < 0 && m_buffer.size() > m_leading) {
            // Scan the object from where the last scan stopped.
            if (!m_scanning) {
                m_scanning = true;
                m_scanned = m_leading;
                while (m_scanned < m_buffer.size() && isBlank(m_buffer.at(m_scanned)))
                    ++m_scanned;
                m_depth = 0;
                m_inString = false;
                m_escaped = false;
            }
            for (; m_scanned < m_buffer.size(); ++m_scanned) {
                const char c = m_buffer.at(m_scanned);
                if (c == '\0') {
                    length = m_scanned + 1; // a NUL ends the message, whole or not
                    break;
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
                    // What follows the object is the next message's leading bytes, whatever they
                    // are (a NUL included).
                    length = m_scanned + 1;
                    break;
                }
            }
        }
        if (length < 0)
            return messages;
        messages.append(decode(m_buffer.mid(m_leading, length - m_leading)));
        m_buffer.remove(0, length);
        m_scanning = false;
    }
}

QStringList FmFraming::finish()
{
    QStringList messages;
    if (m_buffer.size() >= m_leading && (m_leading > 0 || !m_buffer.isEmpty()))
        messages.append(decode(m_buffer.mid(m_leading)));
    m_buffer.clear();
    m_scanning = false;
    return messages;
}
