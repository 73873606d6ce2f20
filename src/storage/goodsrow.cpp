/*
 * Each column of a goods row is packed into one byte buffer as a type byte plus its payload, and
 * the column names are shared by every row of a statement. find walks the entries in order, using
 * entryLength to skip from one to the next, so text and has decode only the column asked for.
 * object() writes the whole row as one JSON text and parses it, and it falls back to inserting the
 * values one by one when a text is not valid UTF-8 or the parse fails.
 */
#include "storage/goodsrow.h"

#include "storage/SqlConnection.h"

#include <QJsonDocument>

#include <cstring>
#include <sqlite3.h>

namespace {

// Entries in the buffer sit at any offset, so values are copied out with memcpy instead of being
// read through a cast pointer that might be misaligned.
template<typename T> T readAt(const QByteArray &bytes, int at)
{
    T value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// Writes the value's raw bytes in host order, which is the order readAt reads them back.
template<typename T> void append(QByteArray &bytes, T value)
{
    bytes.append(reinterpret_cast<const char *>(&value), int(sizeof value));
}

// The length of a value's entry after its type byte.
int entryLength(const QByteArray &values, int at)
{
    // For example, a text "AB" takes 4 + 2 = 6 bytes after its type byte, so the next entry starts
    // at at + 7.
    switch (values.at(at)) {
    case 'i':
    case 'r':
        return 8;
    case 't':
        return 4 + readAt<qint32>(values, at + 1);
    default:
        // 'n' carries no payload.
        return 0;
    }
}

// Appends `text` as the contents of a JSON string; false when it holds bytes that are no UTF-8
// (QString::fromUtf8 replaces those, which the JSON text cannot say).
bool appendJsonString(QByteArray &json, const char *text, int length)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text);
    for (int i = 0; i < length; ++i) {
        const uchar c = bytes[i];
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[c >> 4];
            json += hex[c & 0xf];
        } else if (c < 0x80) {
            json += char(c);
        } else {
            // A multi-byte sequence, checked whole.
            const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 ? 1 : -1;
            if (extra < 0 || c > 0xf4 || i + extra >= length)
                return false;
            for (int k = 1; k <= extra; ++k) {
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;
            }
            // Valid multi-byte UTF-8 is copied as it is, because a JSON string may hold it
            // unescaped.
            json.append(text + i, extra + 1);
            i += extra;
        }
    }
    return true;
}

} // namespace

GoodsRow::GoodsRow(const SqlStatement &statement, std::shared_ptr<const QVector<QByteArray>> names)
    : m_names(std::move(names))
{
    const int count = m_names->size();
    m_values.reserve(count * 24);
    for (int column = 0; column < count; ++column) {
        // The caller must pass names whose count matches the statement's columns, since only that
        // many columns are read.
        switch (statement.columnType(column)) {
        case SQLITE_INTEGER:
            m_values += 'i';
            append(m_values, statement.int64(column));
            break;
        case SQLITE_FLOAT:
            m_values += 'r';
            append(m_values, statement.real(column));
            break;
        case SQLITE_TEXT: {
            const char *text = statement.utf8(column);
            const qint32 length = statement.bytes(column);
            m_values += 't';
            append(m_values, length);
            m_values.append(text, length);
            break;
        }
        // NULL and blob columns both become 'n', which means no value.
        default:
            m_values += 'n';
            break;
        }
    }
}

// Every value becomes text or 'n': true becomes "true" and 3 becomes "3". Arrays, objects and null
// are stored with no value.
GoodsRow::GoodsRow(const QJsonObject &row)
{
    auto names = std::make_shared<QVector<QByteArray>>();
    names->reserve(row.size());
    for (auto it = row.begin(); it != row.end(); ++it) {
        names->append(it.key().toUtf8());
        const QJsonValue value = it.value();
        if (!value.isString() && !value.isDouble() && !value.isBool()) {
            m_values += 'n';
            continue;
        }
        const QByteArray text
            = (value.isString() ? value.toString() : value.toVariant().toString()).toUtf8();
        m_values += 't';
        append(m_values, qint32(text.size()));
        m_values += text;
    }
    m_names = std::move(names);
}

// For example, with ID (an integer) and then NAME, ID is at 0 and NAME at 1 + 8 = 9. When a name
// repeats, the first match wins.
int GoodsRow::find(const char *column) const
{
    if (!m_names)
        return -1;
    int at = 0;
    for (const QByteArray &name : *m_names) {
        if (name == column)
            return at;
        at += 1 + entryLength(m_values, at);
    }
    return -1;
}

bool GoodsRow::has(const char *column) const
{
    const int at = find(column);
    return at >= 0 && m_values.at(at) != 'n';
}

QString GoodsRow::valueText(int at) const
{
    switch (m_values.at(at)) {
    case 'i':
        return QString::number(readAt<qint64>(m_values, at + 1));
    case 'r':
        // A real such as 2.5 reads "2.50000".
        return QString::number(readAt<double>(m_values, at + 1), 'f', 5);
    case 't':
        return QString::fromUtf8(m_values.constData() + at + 5, readAt<qint32>(m_values, at + 1));
    default:
        return QString();
    }
}

QString GoodsRow::text(const char *column) const
{
    const int at = find(column);
    return at < 0 ? QString() : valueText(at);
}

QJsonObject GoodsRow::object() const
{
    if (!m_names)
        return QJsonObject();
    // Read from one JSON text: far cheaper than inserting the values one by one.
    QByteArray json;
    json.reserve(m_values.size() + m_names->size() * 24);
    json += '{';
    // Once a text is not UTF-8, the && skips every later append, so the JSON text is left
    // incomplete, but it is then never parsed.
    bool plain = true;
    int at = 0;
    for (const QByteArray &name : *m_names) {
        const char type = m_values.at(at);
        if (type != 'n') {
            // A comma goes before each member except the first, and a size above 1 means something
            // already follows '{'.
            if (json.size() > 1)
                json += ',';
            json += '"';
            plain = plain && appendJsonString(json, name.constData(), name.size());
            json += "\":\"";
            if (type == 't')
                plain = plain
                    && appendJsonString(
                        json, m_values.constData() + at + 5, readAt<qint32>(m_values, at + 1));
            else
                json += valueText(at).toLatin1();
            json += '"';
        }
        at += 1 + entryLength(m_values, at);
    }
    json += '}';
    if (plain) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error == QJsonParseError::NoError)
            return document.object();
    }
    // Texts that are no UTF-8: each value as QString::fromUtf8 reads it.
    QJsonObject row;
    at = 0;
    for (const QByteArray &name : *m_names) {
        if (m_values.at(at) != 'n')
            row.insert(QString::fromUtf8(name), valueText(at));
        at += 1 + entryLength(m_values, at);
    }
    return row;
}

QJsonArray goodsRowObjects(const GoodsRows &rows)
{
    QJsonArray objects;
    // The objects keep the order of the rows.
    for (const GoodsRow &row : rows)
        objects.append(row.object());
    return objects;
}
