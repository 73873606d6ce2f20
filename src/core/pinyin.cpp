#include "core/pinyin.h"

#include "core/logging.h"

#include <QFile>
#include <QMutex>
#include <QTextCodec>
#include <atomic>

QMap<quint64, QByteArray> PINYIN_TABLE;

namespace {

const char PINYIN_RESOURCE[] = ":/POS/Resource/Uni2Pinyin";

QMutex tableMutex;
// Set once PINYIN_TABLE holds the table; from then on the map is only read, so lookups need no
// lock.
std::atomic<bool> tableFilled { false };

// The table ships as ASCII, but a hand-edited one may hold "ü" or "ê" in UTF-8 or in Latin-1.
QString decodeRow(const QByteArray &row)
{
    QTextCodec::ConverterState state;
    const QString text
        = QTextCodec::codecForMib(106)->toUnicode(row.constData(), row.size(), &state);
    return state.invalidChars == 0 ? text : QString::fromLatin1(row);
}

// The filled table, or an empty one while the resource cannot be read (the next call tries again).
const QMap<quint64, QByteArray> &pinyinTable()
{
    static const QMap<quint64, QByteArray> noTable;
    if (tableFilled.load(std::memory_order_acquire))
        return PINYIN_TABLE;

    QMutexLocker lock(&tableMutex);
    if (!tableFilled.load(std::memory_order_relaxed)) {
        if (PINYIN_TABLE.isEmpty()) {
            QFile file(QString::fromLatin1(PINYIN_RESOURCE));
            if (file.open(QIODevice::ReadOnly)) {
                PINYIN_TABLE = readPinyinTable(&file);
            } else {
                static bool reported = false;
                if (!reported)
                    POS_LOG(QStringLiteral("拼音表无法读取:") + file.errorString());
                reported = true;
            }
        }
        if (!PINYIN_TABLE.isEmpty())
            tableFilled.store(true, std::memory_order_release);
    }
    return tableFilled.load(std::memory_order_relaxed) ? PINYIN_TABLE : noTable;
}

// Calls use(codePoint, utf16Start, utf16Length) for each character of the text. A surrogate pair
// is one character; an unpaired surrogate stands for itself.
template<typename Use> void forEachCodePoint(const QString &text, Use use)
{
    const QChar *begin = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar unit = begin[i];
        if (unit.isHighSurrogate() && i + 1 < size && begin[i + 1].isLowSurrogate()) {
            use(QChar::surrogateToUcs4(unit, begin[i + 1]), begin + i, 2);
            ++i;
        } else {
            use(unit.unicode(), begin + i, 1);
        }
    }
}

} // namespace

QMap<quint64, QByteArray> readPinyinTable(QIODevice *device)
{
    QMap<quint64, QByteArray> table;
    while (!device->atEnd()) {
        const QStringList tokens = decodeRow(device->readLine())
                                       .simplified()
                                       .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        bool isCode = false;
        const quint64 code = tokens.at(0).toULongLong(&isCode, 16);
        if (!isCode)
            continue;
        QString reading = tokens.value(1);
        // A reading ends with its tone digit; one written without it keeps all of its letters.
        if (!reading.isEmpty() && reading.back() >= QLatin1Char('1')
            && reading.back() <= QLatin1Char('5'))
            reading.chop(1);
        table.insert(code, reading.toUpper().toUtf8());
    }
    return table;
}

QByteArray getPinyinInitials(QString text)
{
    const QMap<quint64, QByteArray> &table = pinyinTable();
    QByteArray result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](uint codePoint, const QChar *units, int length) {
        const auto found = table.constFind(codePoint);
        if (found != table.constEnd()) {
            if (!found->isEmpty())
                result += found->at(0);
        } else if (codePoint < 0x80) {
            result += char(codePoint);
        } else {
            result += QString::fromRawData(units, length).toUtf8();
        }
    });
    return result;
}

QByteArray getPinyin(QString text)
{
    const QMap<quint64, QByteArray> &table = pinyinTable();
    QByteArray result;
    result.reserve(text.size() * 4);
    forEachCodePoint(text, [&](uint codePoint, const QChar *, int) {
        const auto found = table.constFind(codePoint);
        if (found != table.constEnd())
            result += *found;
    });
    return result;
}
