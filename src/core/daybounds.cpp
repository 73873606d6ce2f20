#include "core/daybounds.h"

namespace {

QString startOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

DayBounds dayBounds(const QDate &first, const QDate &last)
{
    // An empty range stays empty: its end is not moved before its start.
    const QDate after = qMax(first, last.addDays(1));
    return { startOf(first), startOf(after) };
}

DayBounds dayBounds(const QDate &day)
{
    return dayBounds(day, day);
}
