// The shop's cash rounding of an amount due: the amount to pay, the amount rounded away and the
// digit pair for the label.
#include "orders/cashrounding.h"
#include "support/guilesssetup.h"

#include <QtTest>

class TestCashRounding : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an amount as text, the shop's rule object and four expected outputs: the
    // amount to pay, the amount rounded away (amount minus pay, so negative when rounding goes
    // up), the digit read from the amount and the value the rule gives that digit.
    void rounding_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        // The digit entries passed in get roundUnit added; a null unit leaves roundUnit out, which
        // the "no unit" row depends on.
        const auto rule = [](const char *unit, QJsonObject digits = QJsonObject()) {
            if (unit)
                digits.insert(QStringLiteral("roundUnit"), QLatin1String(unit));
            return digits;
        };
        // Every digit rule set, so a row shows which one is used.
        QJsonObject everyDigit;
        // Digit d maps to (d + 3) % 10, so round0 reads 3, round3 reads 6 and round7 reads 0; rows
        // where the digit read is 0 therefore report 3 in "to".
        for (int digit = 0; digit <= 9; ++digit)
            everyDigit.insert(QStringLiteral("round%1").arg(digit), (digit + 3) % 10);

        // The digit sits at the unit's place: at YUAN, 123.45 has digit 3, and round3 = 0 replaces
        // it and cuts the decimals, giving 120.00 with 3.45 rounded away.
        QTest::newRow("yuan down") << "123.45" << rule("YUAN", { { "round3", 0 } }) << "120.00"
                                   << "3.45"
                                   << "3"
                                   << "0";
        // Digit 3 raised to 5 pays 125.00; 123.45 minus 125.00 is -1.55, negative because the
        // customer pays more.
        QTest::newRow("yuan up") << "123.45" << rule("YUAN", { { "round3", 5 } }) << "125.00"
                                 << "-1.55"
                                 << "3"
                                 << "5";
        // A digit of 0 only cuts: 120.80 pays 120.00 although round0 reads 3, and 3 is still
        // reported in "to".
        QTest::newRow("yuan digit 0") << "120.80" << rule("YUAN", everyDigit) << "120.00"
                                      << "0.80"
                                      << "0"
                                      << "3";
        QTest::newRow("jiao down") << "123.45" << rule("JIAO", { { "round4", 0 } }) << "123.00"
                                   << "0.45"
                                   << "4"
                                   << "0";
        QTest::newRow("jiao up") << "123.47" << rule("JIAO", { { "round4", 5 } }) << "123.50"
                                 << "-0.03"
                                 << "4"
                                 << "5";
        QTest::newRow("fen down") << "123.47" << rule("FEN", { { "round7", 0 } }) << "123.40"
                                  << "0.07"
                                  << "7"
                                  << "0";
        // Negative amounts are only cut toward zero: the digit is reported with its sign (-3) and
        // "to" is 0, whatever round3 holds.
        QTest::newRow("negative yuan") << "-123.45" << rule("YUAN", everyDigit) << "-123.00"
                                       << "-0.45"
                                       << "-3"
                                       << "0";
        // Without roundUnit, and in the next row with a unit not written in capitals, the amount
        // is paid unchanged and nothing is rounded away.
        QTest::newRow("no unit") << "123.45" << rule(nullptr, everyDigit) << "123.45"
                                 << "0.00"
                                 << "0"
                                 << "3";

        QTest::newRow("unknown unit") << "123.45" << rule("yuan", everyDigit) << "123.45"
                                      << "0.00"
                                      << "0"
                                      << "3";
        // A digit mapped to itself still drops the lower places: 123.47 at JIAO pays 123.40.
        QTest::newRow("digit to itself only cuts")
            << "123.47" << rule("JIAO", { { "round4", 4 } }) << "123.40"
            << "0.07"
            << "4"
            << "4";
        // A value of 10 carries into the next place up: at FEN, 123.47 becomes 123.40 + 0.10 =
        // 123.50.
        QTest::newRow("digit above 9 carries")
            << "123.47" << rule("FEN", { { "round7", 10 } }) << "123.50"
            << "-0.03"
            << "7"
            << "10";
        // Only round9, the rule for the yuan digit 9, decides here: 120 + 10 = 130.00, with 0.01
        // paid on top.
        QTest::newRow("yuan digit, not the jiao")
            << "129.99" << rule("YUAN", { { "round9", 10 }, { "round8", 0 }, { "round7", 0 } })
            << "130.00"
            << "-0.01"
            << "9"
            << "10";
        // The digit's value must be a JSON number; text, a missing entry or null all read 0, so
        // the digit is cut.
        QTest::newRow("rule as text reads 0")
            << "123.47" << rule("JIAO", { { "round4", "5" } }) << "123.00"
            << "0.47"
            << "4"
            << "0";
        QTest::newRow("missing rule reads 0") << "123.47" << rule("JIAO") << "123.00"
                                              << "0.47"
                                              << "4"
                                              << "0";
        QTest::newRow("null rule reads 0")
            << "123.47" << rule("JIAO", { { "round4", QJsonValue::Null } }) << "123.00"
            << "0.47"
            << "4"
            << "0";
        QTest::newRow("negative only cut toward zero")
            << "-123.47" << rule("JIAO", everyDigit) << "-123.40"
            << "-0.07"
            << "-4"
            << "0";
        // At FEN a negative amount has no lower place to cut and stays -123.47, while the digit is
        // still reported as -7.
        QTest::newRow("negative fen untouched") << "-123.47" << rule("FEN", everyDigit) << "-123.47"
                                                << "0.00"
                                                << "-7"
                                                << "0";
        // An unreadable or empty amount parses as 0 and pays 0.00.
        QTest::newRow("not a number") << "abc" << rule("YUAN", everyDigit) << "0.00"
                                      << "0.00"
                                      << "0"
                                      << "3";
        QTest::newRow("empty amount") << "" << rule("JIAO", everyDigit) << "0.00"
                                      << "0.00"
                                      << "0"
                                      << "3";
        // 30000000.45 yuan is 3,000,000,045 fen, above the 32-bit signed limit of 2,147,483,647,
        // so these rows expect results that do not wrap.
        QTest::newRow("beyond 32-bit fen")
            << "30000000.45" << rule("JIAO", { { "round4", 9 } }) << "30000000.90"
            << "-0.45"
            << "4"
            << "9";
        QTest::newRow("beyond 32-bit fen, down")
            << "30000000.45" << rule("JIAO", { { "round4", 0 } }) << "30000000.00"
            << "0.45"
            << "4"
            << "0";
    }
    void rounding()
    {
        QFETCH(QString, amount);
        QFETCH(QJsonObject, rule);
        QFETCH(QString, pay);
        QFETCH(QString, rounded);
        QFETCH(QString, from);
        QFETCH(QString, to);

        // Both sides are built as JSON objects, so a single QCOMPARE shows all four outputs of a
        // failing row together.
        const QJsonObject expected { { "pay_amount", pay }, { "round_amount", rounded },
            { "roundfrom", from }, { "roundto", to } };
        // The amount as the checkout's field holds it; an unreadable one is 0.
        const CashRounding rounding = computeCashRounding(Money::parseOrZero(amount), rule);
        // roundFrom and roundTo are numbers and are printed with QString::number to match the text
        // columns.
        const QJsonObject computed { { "pay_amount", rounding.payAmount.text() },
            { "round_amount", rounding.roundAmount.text() },
            { "roundfrom", QString::number(rounding.roundFrom) },
            { "roundto", QString::number(rounding.roundTo) } };
        QCOMPARE(computed, expected);
    }
};

POS_TEST_GUILESS_MAIN(TestCashRounding)
#include "tst_cashrounding.moc"
