// Money: amount texts read by the one parse function (fen or refusal), record numbers brought to
// the fen, the label text, and exact sums and thresholds.
#include "core/Money.h"
#include "support/guilesssetup.h"

#include <QJsonValue>
#include <QtTest>
#include <limits>

namespace {

// The largest qint64 taken as a count of fen; as text it is 92233720368547758.07, the bound the
// parse rows test from both sides.
constexpr qint64 LARGEST = std::numeric_limits<qint64>::max();

} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a text, whether parse accepts it and the fen it yields; refused rows carry 0,
    // which is also what parseOrZero must return for them.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("fen");

        const auto amount = [](const char *name, const QString &text, qint64 fen) {
            QTest::newRow(name) << text << true << fen;
        };
        const auto refused = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << false << qint64(0);
        };
        amount("two decimals", "12.34", 1234);
        amount("whole", "12", 1200);
        amount("trailing point", "12.", 1200);
        amount("leading point", ".5", 50);
        amount("blanks around", "  8.50 ", 850);
        amount("plus sign", "+1", 100);
        amount("negative", "-3.25", -325);
        amount("zero", "0", 0);
        amount("0.1", "0.1", 10);
        // Amounts round to the nearest fen, halves to the even one. 19.999 is 1999.9 fen, so 2000.
        // -0.005 is -0.5 fen, an exact half, so 0. 0.125 is 12.5 fen, so 12.
        amount("19.999 rounds to the fen", "19.999", 2000);
        amount("-0.005 rounds to zero", "-0.005", 0);
        amount("an exact half to even", "0.125", 12);
        // The number 2.675 lies below the half, but times 100 it is 267.5 exactly: to the even fen.
        amount("2.675 as the till has always read it", "2.675", 268);
        amount("trailing zeros", "1.50000", 150);
        // Accepted amounts run from minus the largest to the largest. A third decimal may still
        // round down into range, as .074 does.
        amount("the largest", "92233720368547758.07", LARGEST);
        amount("the largest, negative", "-92233720368547758.07", -LARGEST);
        amount("below the largest by a third decimal", "92233720368547758.074", LARGEST);
        refused("one fen above the largest", "92233720368547758.08");
        refused("one fen below the smallest", "-92233720368547758.08");
        // A third decimal 5 after ...07 is 7.5 fen, which goes to the even 8. That is one fen past
        // the largest, so the text is refused rather than clamped.
        refused("rounded past the largest", "92233720368547758.075");
        refused("far too long", "123456789012345678901234567890");
        refused("empty", "");
        refused("blank", "   ");
        refused("letters", "abc");
        refused("exponent", "1e3");
        refused("lone point", ".");
        refused("lone sign", "-");
        refused("two points", "1.2.3");
        refused("two signs", "--1");
        refused("comma", "12,50");
        refused("hexadecimal", "0x10");
        refused("infinity", "inf");
        refused("not a number", "nan");
        refused("full-width digits", QStringLiteral("１２"));
    }
    // Parse and parseOrZero are checked on the same text. For an accepted row both give the fen;
    // for a refused one parse is empty and parseOrZero gives zero.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(qint64, fen);
        const std::optional<Money> money = Money::parse(text);
        QCOMPARE(money.has_value(), read);
        if (read)
            QCOMPARE(money->fen(), fen);
        QCOMPARE(Money::parseOrZero(text).fen(), fen);
    }

    // Sums are exact where the numbers behind the texts are not.
    void sums()
    {
        // 0.1 and 0.2 are read as whole fen, 10 and 20, so their sum is exactly 30 fen. That
        // equals the parse of 0.3 and prints as 0.30, while the same sum in doubles, checked next,
        // is not 0.3.
        const Money sum = Money::parseOrZero("0.1") + Money::parseOrZero("0.2");
        QCOMPARE(sum, Money::parseOrZero("0.3"));
        QCOMPARE(sum.text(), QStringLiteral("0.30"));
        QCOMPARE(sum.toYuan(), 0.3);
        QVERIFY(0.1 + 0.2 != 0.3);

        // A default Money is zero. One fen added a thousand times stays exactly 1000, and taking
        // 1001 away leaves minus one fen.
        Money total;
        for (int i = 0; i < 1000; ++i)
            total += Money::fromFen(1);
        QCOMPARE(total, Money::fromFen(1000));
        total -= Money::fromFen(1001);
        QCOMPARE(total, -Money::oneFen());
        QCOMPARE(total.abs(), Money::oneFen());
    }

    // fromYuan rounds the double's own value times 100. 1.005 lies below the half and gives 100.
    // 0.135 lands on an exact half and goes to the even 14. NaN, infinity and values beyond the
    // range give zero.
    void fromYuan_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << qint64(30);
        QTest::newRow("1.005 lies below the half") << 1.005 << qint64(100);
        QTest::newRow("0.135 is an exact half") << 0.135 << qint64(14);
        QTest::newRow("negative") << -19.99 << qint64(-1999);
        QTest::newRow("a negative crumb") << -0.004 << qint64(0);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("beyond the range") << 1e30 << qint64(0);
    }
    void fromYuan()
    {
        QFETCH(double, yuan);
        QFETCH(qint64, fen);
        QCOMPARE(Money::fromYuan(yuan).fen(), fen);
    }

    // Worked-out prices round by their two-decimal text; where x 100 lands on a half the fen rule
    // of fromYuan gives the other neighbour.
    void fromRoundedYuan_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<qint64>("byFenRule");
        QTest::newRow("a rate applied") << 9.99 * 0.85 << qint64(849) << qint64(849);
        // 2.23 x 0.5 rounds by its two-decimal text to 1.11, so 111. Times 100 it lands on 111.5
        // exactly, and the even rule of fromYuan gives 112.
        QTest::newRow("half of 2.23 lies below the half")
            << 2.23 * 0.5 << qint64(111) << qint64(112);
        // 2.125 is exact in binary, so both ways see the half and both give the even 212.
        QTest::newRow("an exact half goes to the even fen") << 2.125 << qint64(212) << qint64(212);
        QTest::newRow("a negative crumb") << -0.001 << qint64(0) << qint64(0);
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << qint64(0) << qint64(0);
        QTest::newRow("beyond the range") << 1e30 << qint64(0) << qint64(0);
    }
    void fromRoundedYuan()
    {
        QFETCH(double, yuan);
        QFETCH(qint64, fen);
        QFETCH(qint64, byFenRule);
        QCOMPARE(Money::fromRoundedYuan(yuan).fen(), fen);
        QCOMPARE(Money::fromYuan(yuan).fen(), byFenRule);
    }

    // A whole-fen amount goes back into a record exactly as the number it came from.
    void yuanRoundTrip()
    {
        // Each value has at most two decimals, so it becomes a whole fen. Going back through
        // toYuan must give the very same double, and toJson the same JSON number.
        for (const double yuan : { 0.01, 0.3, 19.99, 89.55, -35.0, 21474836.48, 1234567.89 }) {
            QCOMPARE(Money::fromYuan(yuan).toYuan(), yuan);
            QCOMPARE(Money::fromYuan(yuan).toJson(), QJsonValue(yuan));
        }
        // fromJson reads only a JSON number; a numeric string and a null both give a zero Money.
        QCOMPARE(Money::fromJson(QJsonValue(12.5)), Money::fromFen(1250));
        QCOMPARE(Money::fromJson(QJsonValue(QStringLiteral("12.5"))), Money());
        QCOMPARE(Money::fromJson(QJsonValue()), Money());
    }

    // Text always has two decimals and a leading minus for negatives, even under one yuan as with
    // -5 fen. text() also checks that parse reads each text back to the same fen.
    void text_data()
    {
        QTest::addColumn<qint64>("fen");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00";
        QTest::newRow("one fen") << qint64(1) << "0.01";
        QTest::newRow("minus five fen") << qint64(-5) << "-0.05";
        QTest::newRow("minus a yuan") << qint64(-100) << "-1.00";
        QTest::newRow("tens of fen") << qint64(1230) << "12.30";
        QTest::newRow("large") << qint64(12345678912) << "123456789.12";
        QTest::newRow("the largest") << LARGEST << "92233720368547758.07";
        QTest::newRow("the largest, negative") << -LARGEST << "-92233720368547758.07";
    }
    void text()
    {
        QFETCH(qint64, fen);
        QFETCH(QString, text);
        QCOMPARE(Money::fromFen(fen).text(), text);
        QCOMPARE(Money::parse(text), std::optional<Money>(Money::fromFen(fen)));
    }

    // A default Money is zero, neither positive nor negative. Comparison and subtraction work on
    // the fen count, so 700 - 1000 fen gives -300.
    void thresholds()
    {
        QVERIFY(Money().isZero());
        QVERIFY(!Money().isPositive() && !Money().isNegative());
        QVERIFY(Money::oneFen().isPositive());
        QVERIFY((-Money::oneFen()).isNegative());
        QVERIFY(Money::fromFen(-1) < Money());
        QVERIFY(Money::fromFen(5001) > Money::fromFen(5000));
        QVERIFY(Money::fromFen(5000) >= Money::fromFen(5000));
        QVERIFY(Money::fromFen(5000) <= Money::fromFen(5000));
        QVERIFY(Money::fromFen(5000) != Money::fromFen(5001));
        QCOMPARE(Money::fromFen(-250).abs(), Money::fromFen(250));
        QCOMPARE(Money::fromFen(700) - Money::fromFen(1000), Money::fromFen(-300));
    }
};

POS_TEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
