/*
 * Builds record ids from a process-wide millisecond counter and a worker value, and order numbers
 * from a date and a sequence. The counter and the terminal id each sit behind their own mutex.
 * newId combines them, and falls back to the terminal id only when no worker text is given.
 */
#include "core/ids.h"

#include "core/clock.h"

#include <QMutex>
#include <limits>

namespace {

const qint64 ID_EPOCH_MSECS = 1288834974657LL;
const quint64 WORKER_MASK = (quint64(1) << 42) - 1;

QMutex generatorMutex;
qint64 lastMSecs = std::numeric_limits<qint64>::min();

// The millisecond of the next id: the clock's, or one after the last one taken.
qint64 nextMSecs()
{
    QMutexLocker lock(&generatorMutex);
    const qint64 now = PosClock::currentMSecsSinceEpoch();
    // Three ids taken at clock millisecond 1000 get 1000, 1001 and 1002. A clock read back to 990
    // afterwards still gives 1003.
    lastMSecs = now > lastMSecs ? now : lastMSecs + 1;
    return lastMSecs;
}

QMutex terminalIdMutex;
QString currentTerminalId;

QString terminalId()
{
    QMutexLocker lock(&terminalIdMutex);
    return currentTerminalId;
}

} // namespace

void setIdTerminalId(const QString &terminalId)
{
    QMutexLocker lock(&terminalIdMutex);
    currentTerminalId = terminalId;
}

quint64 idValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 20)
        return 0;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        const quint64 digit = quint64(c.unicode() - '0');
        // The check runs before multiplying, so the text of 2^64, 18446744073709551616, returns 0
        // instead of wrapping.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

quint64 recordId(qint64 msecsSinceEpoch, quint64 worker)
{
    return ((quint64(msecsSinceEpoch) - quint64(ID_EPOCH_MSECS)) << 22) + (worker & WORKER_MASK);
}

QString newId(const QString &worker)
{
    const QString workerText = worker.isEmpty() ? terminalId() : worker;
    return QString::number(recordId(nextMSecs(), idValue(workerText)));
}

QString newIdText()
{
    return QString::number(recordId(nextMSecs(), 0));
}

QString orderNumberFor(const QDate &day, quint64 sequence)
{
    // A sequence of 7 becomes "00007"; a sequence of 123456 keeps all six digits.
    return day.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0'));
}

QString makeOrderNumber(quint64 sequence)
{
    return orderNumberFor(PosClock::now().date(), sequence);
}
