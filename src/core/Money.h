// An amount of money: whole fen (cents) in a signed 64-bit integer. Records keep yuan as JSON
// numbers and dialogs show text; both are converted at the edge, by one function each way:
//
//   - a record's number (yuan, a double) becomes Money by fromYuan, the till's fen rule of toFen
//     (x 100, rounded through decimal text, an exact half to the even neighbour); toYuan and
//     toJson give the number back (fen / 100, so a whole-fen amount is written exactly as the
//     record held it);
//   - a text (a dialog's field, a pad entry, a reply field) becomes Money by parse, which takes a
//     plain decimal only and refuses everything else; text() is what labels show, two decimals.
//
// Sums, differences and comparisons are exact. An amount holds at most 92233720368547758.07 yuan
// either way; parse refuses more, fromYuan reads it as 0. A value type, cheap to copy; any thread.
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <optional>

class Money
{
public:
    constexpr Money() = default;

    static constexpr Money fromFen(qint64 fen)
    {
        Money money;
        money.m_fen = fen;
        return money;
    }
    // A record's yuan, by the fen rule (0 for NaN, infinities and amounts beyond the range).
    static Money fromYuan(double yuan);
    // A worked-out yuan amount (a price times a rate, an amount shared out) rounded to the fen as
    // its two-decimal text shows it: from the double's exact value, a tie to the even fen. Where
    // x 100 lands on a half this can differ from fromYuan (1.115 is 1.11 here, 1.12 there). 0 for
    // NaN, infinities and amounts beyond the range.
    static Money fromRoundedYuan(double yuan);
    // A JSON number as yuan; any other JSON value reads as 0.
    static Money fromJson(const QJsonValue &value);

    // An amount text: a plain decimal ("12", "12.", ".5", "-3.25", "+1"), blanks around it
    // ignored. A third or later decimal rounds it to the fen as the till has always normalised
    // typed amounts (read as a number, then the fen rule): "19.999" is 20.00, "-0.005" is 0.00.
    // Refused (no value): an empty text, "abc", "1e3", "inf", two signs or points, and amounts
    // beyond 92233720368547758.07 either way.
    static std::optional<Money> parse(const QString &text);
    // parse, with an unreadable text as 0: where an amount field that holds no amount books
    // nothing.
    static Money parseOrZero(const QString &text) { return parse(text).value_or(Money()); }

    constexpr qint64 fen() const { return m_fen; }
    // Yuan as records and the cloud's JSON hold it.
    double toYuan() const { return double(m_fen) / 100.0; }
    QJsonValue toJson() const { return QJsonValue(toYuan()); }
    // The label text: yuan with exactly two decimals, "-" in front of a negative amount
    // ("12.30", "-0.05", "0.00").
    QString text() const;

    constexpr bool isZero() const { return m_fen == 0; }
    constexpr bool isPositive() const { return m_fen > 0; }
    constexpr bool isNegative() const { return m_fen < 0; }
    constexpr Money abs() const { return fromFen(m_fen < 0 ? -m_fen : m_fen); }

    constexpr Money operator-() const { return fromFen(-m_fen); }
    constexpr Money operator+(Money other) const { return fromFen(m_fen + other.m_fen); }
    constexpr Money operator-(Money other) const { return fromFen(m_fen - other.m_fen); }
    Money &operator+=(Money other)
    {
        m_fen += other.m_fen;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_fen -= other.m_fen;
        return *this;
    }

    constexpr bool operator==(Money other) const { return m_fen == other.m_fen; }
    constexpr bool operator!=(Money other) const { return m_fen != other.m_fen; }
    constexpr bool operator<(Money other) const { return m_fen < other.m_fen; }
    constexpr bool operator<=(Money other) const { return m_fen <= other.m_fen; }
    constexpr bool operator>(Money other) const { return m_fen > other.m_fen; }
    constexpr bool operator>=(Money other) const { return m_fen >= other.m_fen; }

    // One fen: the smallest amount the till books or compares.
    static constexpr Money oneFen() { return fromFen(1); }

private:
    qint64 m_fen = 0;
};

Q_DECLARE_METATYPE(Money)
