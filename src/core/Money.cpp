#include "core/Money.h"

#include "core/helpers.h"

#include <QRegularExpression>
#include <limits>

namespace {

constexpr qint64 LARGEST_FEN = std::numeric_limits<qint64>::max();
// Below this many fen a double holds the typed amount closely enough for the till's fen rule to
// give exactly what it always gave; above it the text is rounded exactly instead.
constexpr qint64 DOUBLE_EXACT_FEN = qint64(1) << 50;

// Whole fen of the digits (integer part, first two decimals), or no value beyond the range.
std::optional<qint64> wholeFen(const QString &integerDigits, const QString &decimals)
{
    qint64 fen = 0;
    const QString digits = integerDigits + decimals.left(2).leftJustified(2, QLatin1Char('0'));
    for (const QChar digit : digits) {
        const int value = digit.unicode() - '0';
        if (fen > (LARGEST_FEN - value) / 10)
            return std::nullopt;
        fen = fen * 10 + value;
    }
    return fen;
}

// Whether the decimals after the second round the amount up to the next fen: above half, or an
// exact half to the even neighbour.
bool roundsUp(qint64 fen, const QString &extraDecimals)
{
    if (extraDecimals.isEmpty() || extraDecimals.at(0) < QLatin1Char('5'))
        return false;
    if (extraDecimals.at(0) > QLatin1Char('5'))
        return true;
    for (int i = 1; i < extraDecimals.size(); ++i) {
        if (extraDecimals.at(i) != QLatin1Char('0'))
            return true;
    }
    return fen % 2 != 0;
}

} // namespace

Money Money::fromYuan(double yuan)
{
    return fromFen(toFen(yuan));
}

Money Money::fromRoundedYuan(double yuan)
{
    return parseOrZero(formatMoney(yuan));
}

Money Money::fromJson(const QJsonValue &value)
{
    return value.isDouble() ? fromYuan(value.toDouble()) : Money();
}

std::optional<Money> Money::parse(const QString &text)
{
    static const QRegularExpression plainDecimal(
        QStringLiteral("^([-+]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = plainDecimal.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const QString integerDigits = match.captured(2);
    const QString decimals = match.captured(3);
    if (integerDigits.isEmpty() && decimals.isEmpty())
        return std::nullopt; // "", ".", "-"

    std::optional<qint64> fen = wholeFen(integerDigits, decimals);
    if (!fen)
        return std::nullopt;
    const QString extra = decimals.mid(2);
    if (!extra.isEmpty() && extra.count(QLatin1Char('0')) != extra.size()) {
        if (*fen < DOUBLE_EXACT_FEN) {
            // Typed amounts have always been read as a number and brought to the fen by the
            // fen rule; an amount this size keeps that result.
            const qint64 rounded = toFen(trimmed.toDouble());
            return fromFen(rounded);
        }
        if (roundsUp(*fen, extra)) {
            if (*fen == LARGEST_FEN)
                return std::nullopt;
            ++*fen;
        }
    }
    return fromFen(negative ? -*fen : *fen);
}

QString Money::text() const
{
    // Written from the integer, so that every amount in the range shows exactly.
    const quint64 magnitude = m_fen < 0 ? quint64(0) - quint64(m_fen) : quint64(m_fen);
    const QString cents = QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return (m_fen < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100)
        + QLatin1Char('.') + cents;
}
