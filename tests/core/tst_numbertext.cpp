// Numbers in the general notation with six significant digits.
#include "core/numbertext.h"
#include "support/guilesssetup.h"

#include <QtTest>
#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    // The rows keep six significant digits. Values stay in fixed form while the decimal exponent
    // is from -4 to 5, and go to exponent form otherwise. Trailing zeros and a bare point are
    // dropped, and the exponent has a sign and at least two digits.
    void sixSignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction kept") << 1234.5 << "1234.5";
        QTest::newRow("seven digits go to exponent form") << 1234567.0 << "1.23457e+06";
        QTest::newRow("cut to six digits") << 12345.67 << "12345.7";
        QTest::newRow("six whole digits stay fixed") << 123456.0 << "123456";
        QTest::newRow("largest fixed") << 999999.0 << "999999";
        // 999999.5 at six digits rounds to 1000000, whose exponent 6 no longer allows fixed form,
        // so it prints as 1e+06.
        QTest::newRow("rounds up into exponent form") << 999999.5 << "1e+06";
        // Cut to six digits, 1234565 ends in an exact half and keeps the even 6. The slightly
        // larger value in the next row goes up to 7.
        QTest::newRow("exact half goes to the even digit") << 1234565.0 << "1.23456e+06";
        QTest::newRow("above half goes up") << 1234565.0000001 << "1.23457e+06";
        QTest::newRow("trailing zeros dropped") << 100.0 << "100";
        QTest::newRow("no trailing point") << 12.5 << "12.5";
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("small stays fixed down to 1e-4") << 0.0001 << "0.0001";
        QTest::newRow("smaller goes to exponent form") << 0.00001 << "1e-05";
        QTest::newRow("three-digit exponent") << 1.5e300 << "1.5e+300";
        QTest::newRow("negative") << -1234.5 << "-1234.5";
        QTest::newRow("negative exponent form") << -0.000012345678 << "-1.23457e-05";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero prints without its sign, unlike negative numbers and minus infinity.
        QTest::newRow("negative zero has no sign") << -0.0 << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-inf";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "nan";
    }
    void sixSignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(generalText(value), expected);
    }

    // The second argument is the number of significant digits.
    void otherPrecisions()
    {
        QCOMPARE(generalText(2.0 / 3.0, 3), QStringLiteral("0.667"));
        QCOMPARE(generalText(1234.5, 1), QStringLiteral("1e+03"));
        QCOMPARE(generalText(1234.5, 0), QStringLiteral("1e+03")); // at least one digit
        QCOMPARE(generalText(0.1, 17), QStringLiteral("0.10000000000000001"));
        // Only the leading digits are compared. They already run past the 17 of the row above, so
        // a large precision is not capped at 17.
        QVERIFY(generalText(1e-300, 1000).startsWith(QStringLiteral("1.00000000000000002")));
    }
};

POS_TEST_GUILESS_MAIN(TestNumberText)

#include "tst_numbertext.moc"
