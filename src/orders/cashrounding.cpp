#include "orders/cashrounding.h"

#include "records/ApiObject.h"

namespace {

int ruleDigit(const QJsonObject &rule, qint64 digit)
{
    return JsonField::wholeNumber(rule, QStringLiteral("round%1").arg(digit));
}

} // namespace

CashRounding computeCashRounding(Money amount, const QJsonObject &rule)
{
    const qint64 given = amount.fen();
    // unit in fen, the amount cut to it, and the unit digit of the cut amount; C++ integer
    // division and remainder cut toward zero, so a negative amount has a negative digit.
    qint64 unit = 1;
    qint64 base = given;
    qint64 digit = 0;
    const QString roundUnit = JsonField::text(rule, QStringLiteral("roundUnit"));
    if (roundUnit == QLatin1String("YUAN")) {
        unit = 100;
        base = given / 100 * 100;
        digit = base % 1000 / 100;
    } else if (roundUnit == QLatin1String("JIAO")) {
        unit = 10;
        base = given / 10 * 10;
        digit = base % 100 / 10;
    } else if (roundUnit == QLatin1String("FEN")) {
        digit = given % 10;
    }

    if (digit >= 1 && digit <= 9)
        base -= (digit - ruleDigit(rule, digit)) * unit;

    CashRounding rounding;
    rounding.payAmount = Money::fromFen(base);
    rounding.roundAmount = Money::fromFen(given - base);
    rounding.roundFrom = digit;
    rounding.roundTo = ruleDigit(rule, digit);
    return rounding;
}
