#include "orders/cashrounding.h"

#include "core/helpers.h"
#include "records/ApiObject.h"

#include <cmath>

namespace {

int ruleDigit(const QJsonObject &rule, qint64 digit)
{
    return JsonField::wholeNumber(rule, QStringLiteral("round%1").arg(digit));
}

QString fenText(qint64 fen)
{
    return formatMoney(double(fen) / 100.0);
}

} // namespace

QJsonObject computeCashRounding(const QString &amount, const QJsonObject &rule)
{
    bool ok = false;
    double value = amount.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = 0;
    const qint64 given = toFen(value);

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

    return QJsonObject {
        { QStringLiteral("round_amount"), fenText(given - base) },
        { QStringLiteral("roundfrom"), QString::number(digit) },
        { QStringLiteral("roundto"), QString::number(ruleDigit(rule, digit)) },
        { QStringLiteral("pay_amount"), fenText(base) },
    };
}
