// The shop's cash rounding: the amount due cut to the rounding unit, with the last kept digit moved
// to the digit the shop's rule gives it (e.g. drop the small change, or round 7 jiao up to the next
// yuan). Pure; any thread. Money throughout, so no amount wraps.
#pragma once

#include "core/Money.h"

#include <QJsonObject>

// What the rounding gives.
struct CashRounding
{
    Money payAmount; // the amount to pay
    Money roundAmount; // the amount minus payAmount; below zero when rounded up
    qint64 roundFrom = 0; // the unit digit, negative for a negative amount
    int roundTo = 0; // the value the rule key "round<digit>" holds for that digit
};

// rule: the terminal's setting record. "roundUnit" is "YUAN", "JIAO" or "FEN" (anything else: no
// rounding); "round1" ... "round9" give the digit each unit digit becomes, read as whole JSON
// numbers (absent, null, text or a fraction read 0); a digit above 9 carries into the next place.
// A negative amount (a refund) is only cut toward zero to the unit.
CashRounding computeCashRounding(Money amount, const QJsonObject &rule);
