/*
 * Puts the amount due first, then rounded-up amounts worked out in whole fen, in button order.
 * Repeats are skipped, and the list stops at eight.
 */
#include "payment/cashamounts.h"

#include "core/Money.h"

QStringList suggestCashAmounts(const QString &due)
{
    const int maxAmounts = 8;
    QStringList amounts { due };
    // In whole fen, so an amount stored a hair below a fen still counts as that fen.
    const qint64 total = Money::parseOrZero(due).fen();
    if (total <= 0)
        return amounts;

    const qint64 yuan = total / 100;
    const qint64 fen = total % 100;
    // For 23.45, total is 2345, yuan 23 and fen 45, so withinTen is 345 and withinHundred 2345.
    // The candidates are 23.5, 24, 25, 30, 40, 50 and 100.
    const qint64 withinTen = (yuan % 10) * 100 + fen;
    const qint64 withinHundred = (yuan % 100) * 100 + fen;

    QStringList candidates;
    if (fen >= 1 && fen <= 49)
        candidates << QString::number(yuan) + QStringLiteral(".5");
    if (fen >= 1)
        candidates << QString::number(yuan + 1);
    if (withinTen > 0 && withinTen < 500)
        candidates << QString::number(yuan / 10 * 10 + 5);
    if (withinTen > 0)
        candidates << QString::number(yuan / 10 * 10 + 10);
    // A non-zero remainder means the amount is not already a multiple of twenty yuan: 40.00 gives
    // 4000 % 2000 = 0, so no 40 is offered.
    if (withinHundred % 2000 != 0)
        candidates << QString::number(yuan / 20 * 20 + 20);
    if (withinHundred % 5000 != 0)
        candidates << QString::number(yuan / 50 * 50 + 50);
    if (withinHundred > 0)
        candidates << QString::number(yuan / 100 * 100 + 100);

    for (const QString &candidate : qAsConst(candidates)) {
        if (amounts.size() == maxAmounts)
            break;
        // 24.50 yields 25 both as the next yuan and as the next five, and only the first is kept.
        if (!amounts.contains(candidate))
            amounts << candidate;
    }
    return amounts;
}
