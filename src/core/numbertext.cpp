#include "core/numbertext.h"

#include "core/helpers.h"

#include <charconv>
#include <cmath>

QString generalText(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return decimalText(value, 0);
    if (value == 0.0)
        return QStringLiteral("0");
    // std::to_chars in general format is "%.*g" of the exact value, independent of the locale.
    char buffer[400]; // room for the longest form at the largest precision taken
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
        std::chars_format::general, qBound(1, significantDigits, 300));
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}
