// The shop's cash rounding: the amount due cut to the rounding unit, with the last kept digit moved
// to the digit the shop's rule gives it (e.g. drop the small change, or round 7 jiao up to the next
// yuan). Pure; any thread. Whole fen in 64 bits, so no amount wraps.
#pragma once

#include <QJsonObject>
#include <QString>

// amount: yuan as text; a text that is no finite number reads as 0.
// rule: the terminal's setting record. "roundUnit" is "YUAN", "JIAO" or "FEN" (anything else: no
// rounding); "round1" ... "round9" give the digit each unit digit becomes, read as whole JSON
// numbers (absent, null, text or a fraction read 0); a digit above 9 carries into the next place.
// A negative amount (a refund) is only cut toward zero to the unit.
// Returns four JSON strings: "pay_amount" (yuan, two decimals), "round_amount" (amount minus
// pay_amount, two decimals; negative when rounded up), "roundfrom" (the unit digit, negative for a
// negative amount) and "roundto" (the rule value "round<digit>" holds for that digit).
QJsonObject computeCashRounding(const QString &amount, const QJsonObject &rule);
