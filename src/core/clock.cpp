/*
 * Returns the system time unless a replacement function is set. The mutex guards that function and
 * stays held while it is called.
 */
#include "core/clock.h"

#include <QMutex>

namespace {
QMutex clockMutex;
std::function<QDateTime()> nowOverride;
} // namespace

namespace PosClock {

QDateTime now()
{
    {
        QMutexLocker lock(&clockMutex);
        if (nowOverride)
            return nowOverride().toLocalTime();
    }
    return QDateTime::currentDateTime();
}

qint64 currentMSecsSinceEpoch()
{
    {
        QMutexLocker lock(&clockMutex);
        if (nowOverride)
            return nowOverride().toMSecsSinceEpoch();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void setNowFunction(std::function<QDateTime()> now)
{
    QMutexLocker lock(&clockMutex);
    nowOverride = std::move(now);
}

} // namespace PosClock
