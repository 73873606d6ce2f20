#include "payment/pointsrule.h"

#include <limits>

namespace {

const qint64 MAX = std::numeric_limits<qint64>::max();

// a x b for a, b >= 0, held at the largest value instead of wrapping. A held product only ever
// meets a cap (the share of the amount due), so it never shows.
qint64 product(qint64 a, qint64 b)
{
    if (a != 0 && b > MAX / a)
        return MAX;
    return a * b;
}

} // namespace

PointsRule readPointsRule(
    const QString &ruleAmount, const QString &rulePoints, const QString &maxPercent)
{
    PointsRule rule;
    rule.unit = Money::parseOrZero(ruleAmount);
    rule.points = readPoints(rulePoints);
    rule.maxPercent = qBound<qint64>(0, readPoints(maxPercent), 100);
    return rule;
}

qint64 readPoints(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

PointsCap pointsCap(const PointsRule &rule, Money dueAmount, qint64 balance)
{
    PointsCap cap;
    if (!rule.isValid())
        return cap;
    const qint64 due = qMax<qint64>(0, dueAmount.fen());
    const qint64 unit = rule.unit.fen();
    cap.unit = rule.unit;
    // maxPercent is at most 100, so neither share can exceed the amount due or wrap.
    const qint64 capped = due / 100 * rule.maxPercent;
    cap.capped = Money::fromFen(capped);
    cap.maxAmount = Money::fromFen(capped + due % 100 * rule.maxPercent / 100);

    // Units needed to reach C, rounded up (without forming C + U - 1, which could wrap), but no
    // more than the balance pays in whole units; so maxPoints never exceeds the balance.
    const qint64 needed = capped / unit + (capped % unit > 0 ? 1 : 0);
    const qint64 units = qMin(needed, qMax<qint64>(0, balance) / rule.points);
    cap.maxPoints = units * rule.points;
    cap.amount = pointsValue(rule, cap.maxPoints, cap.maxAmount);
    return cap;
}

Money pointsValue(const PointsRule &rule, qint64 points, Money maxAmount)
{
    if (!rule.isValid() || points <= 0)
        return Money();
    return qMin(Money::fromFen(product(points / rule.points, rule.unit.fen())), maxAmount);
}
