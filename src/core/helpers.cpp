/*
 * Each rounding helper here goes through decimalText, so money, whole numbers and fen all round
 * the same way from the double's exact value. The JSON helpers wrap QJsonDocument in compact form,
 * and the URL and paging checks stand apart from the rest.
 */
#include "core/helpers.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QUrl>
#include <charconv>
#include <cmath>
#include <limits>

QString decimalText(double value, int decimals)
{
    // These are written out by hand so that generalText, which passes non-finite values here,
    // gives the same texts.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan")
                                 : (value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf"));
    if (value == 0.0)
        value = 0.0; // no "-" for a negative zero
    // std::to_chars writes the exact value correctly rounded, ties to even, independent of locale.
    char buffer[400];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString formatMoney(double amount)
{
    return decimalText(amount, 2);
}

int roundToInt(double value)
{
    bool ok = false;
    // A value beyond the int range, such as 3e9, yields digits that toInt rejects, so the result
    // is 0 rather than a wrapped number.
    const int result = decimalText(value, 0).toInt(&ok);
    return ok ? result : 0;
}

qint64 toFen(double amount)
{
    // The product is rounded, not the amount: 0.125 × 100 is exactly 12.5, which rounds to the
    // even neighbour, 12 fen.
    const double product = amount * 100.0;
    if (!std::isfinite(product))
        return 0;
    bool ok = false;
    const qint64 fen = decimalText(product, 0).toLongLong(&ok);
    return ok ? fen : 0;
}

QDateTime parseDateTime(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok && number > 0)
        return QDateTime::fromMSecsSinceEpoch(number, Qt::LocalTime);
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QJsonObject stringToJson(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonArray stringToJsonArray(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString jsonToString(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString jsonArrayToString(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool jsonHasValue(QJsonObject object, const QString &key)
{
    const auto it = object.constFind(key);
    return it != object.constEnd() && !it.value().isNull();
}

int pageCount(int total, int pageSize)
{
    // Returning early on a zero page size avoids a division by zero. For example, 25 items at 10
    // per page give 2 + 1 = 3 pages.
    if (total == 0 || pageSize == 0)
        return 1;
    return qMax(1, total / pageSize + (total % pageSize != 0 ? 1 : 0));
}

bool isSecureOrLoopbackUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}
