#include "core/ids.h"

#include "core/clock.h"
#include "core/logging.h"

#include <QMutex>
#include <limits>
#include <sqlite3.h>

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
    return day.toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral("%1").arg(sequence, 5, 10, QLatin1Char('0'));
}

QString makeOrderNumber(quint64 sequence)
{
    return orderNumberFor(PosClock::now().date(), sequence);
}

OrderDayBounds orderDayBounds(const QDate &day)
{
    const auto startOf = [](const QDate &date) {
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    };
    return { startOf(day), startOf(day.addDays(1)) };
}

const QString ORDER_COUNT_OF_DAY_SQL = QStringLiteral(
    "SELECT COUNT(*) FROM POS_ORDER WHERE CREATION_TIME >= ? AND CREATION_TIME < ?");

qint64 countOrdersOfDay(sqlite3 *db, const QDate &day)
{
    if (!db)
        return -1;
    const OrderDayBounds bounds = orderDayBounds(day);
    const QByteArray sql = ORDER_COUNT_OF_DAY_SQL.toUtf8();
    const QByteArray start = bounds.start.toUtf8();
    const QByteArray end = bounds.end.toUtf8();
    sqlite3_stmt *statement = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, start.constData(), start.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, end.constData(), end.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
    }
    if (count < 0)
        POS_LOG(QStringLiteral("统计当日订单失败:") + QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(statement);
    return count;
}
