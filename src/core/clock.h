// The till's clock. Everything that stamps or counts by time reads it here, so a test can pin it.
#pragma once

#include <QDateTime>
#include <functional>

namespace PosClock {

// Current local date and time.
QDateTime now();
// Milliseconds since 1970-01-01 00:00:00 UTC.
qint64 currentMSecsSinceEpoch();

// Replaces the clock; an empty function restores the system clock. For tests.
void setNowFunction(std::function<QDateTime()> now);

} // namespace PosClock
