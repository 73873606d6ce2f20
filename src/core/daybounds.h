// The bounds of whole local days as the stored times are compared in SQL.
//
// ORDER_TIME and CREATION_TIME hold local time as "yyyy-MM-dd hh:mm:ss" text and are compared as
// text, so a range of days is a pair of such texts: a stored time t lies on the days when
// start <= t < end. Neither bound carries milliseconds: "…00:00:00" sorts before "…00:00:00.000",
// so a start with them would leave out a time stored at exactly midnight.
#pragma once

#include <QDate>
#include <QString>

struct DayBounds
{
    QString start; // the first day at 00:00:00
    QString end; // the day after the last at 00:00:00, itself outside the range
};

// The days from `first` to `last`, both included. A `first` after `last` gives a range that holds
// no time.
DayBounds dayBounds(const QDate &first, const QDate &last);
// One day.
DayBounds dayBounds(const QDate &day);
