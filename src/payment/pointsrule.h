// The arithmetic of a points payment: the shop's rule (so many points for so much money, at most a
// share of the amount due), the most points an order allows and the money value of points. Money
// and 64-bit integers throughout, so neither a sub-fen rule nor a large amount due or balance can
// divide by zero or wrap. Pure; any thread.
#pragma once

#include "core/Money.h"

#include <QString>
#include <QtGlobal>

struct PointsRule
{
    Money unit; // money value of one rule unit (U)
    qint64 points = 0; // points of one rule unit
    qint64 maxPercent = 0; // largest share of the amount due that points may pay, 0 to 100

    // A rule worth less than one fen per unit, or of fewer than one point per unit, cannot be
    // applied: there would be nothing to divide by.
    bool isValid() const { return unit.isPositive() && points >= 1; }
};

// The rule from the texts the checkout hands over: the unit's money value in yuan (read by
// Money::parse: 0.29 gives 29 fen), the unit's points and the share in percent, both whole numbers
// (anything else reads as 0). A share above 100 % is taken as 100 %, one below 0 as 0.
PointsRule readPointsRule(
    const QString &ruleAmount, const QString &rulePoints, const QString &maxPercent);

// A whole number of points as the dialog shows it (balance, entry, cap); 0 when the text is not
// a whole number that fits 64 bits.
qint64 readPoints(const QString &text);

struct PointsCap
{
    Money unit; // U: the rule unit
    Money capped; // C: the share of the amount due on whole yuan
    Money maxAmount; // the share of the whole amount due (fractions of a fen cut)
    qint64 maxPoints = 0; // the most points this order allows, never below 0
    Money amount; // the money value of maxPoints, never above maxAmount
};

// The cap of an order: C = maxPercent x (the amount due in whole yuan); maxPoints = the rule's
// points x the number of whole units needed to reach C, rounded up, but no more than the balance
// allows in whole units; the money value of maxPoints capped at the share of the amount due.
// due and balance below 0 count as 0. An invalid rule gives all zeros.
PointsCap pointsCap(const PointsRule &rule, Money due, qint64 balance);

// The money value of typed points: whole rule units only, capped at maxAmount. 0 for an invalid
// rule or points below 0.
Money pointsValue(const PointsRule &rule, qint64 points, Money maxAmount);
