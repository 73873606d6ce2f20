// The arithmetic of a points payment: the rule read from the checkout's texts, the most points an
// order allows and their money value, in whole fen and 64-bit integers.
#include "payment/pointsrule.h"
#include "support/testsetup.h"

#include <QtTest>

// Data-driven tests of the points arithmetic: each *_data slot fills a table, and QtTest runs the
// slot of the same name once per row.
class TestPointsRule : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three texts as the checkout holds them and what readPointsRule must make
    // of them: the unit in fen, the whole points per unit and the share clamped to 0..100.
    // Validity depends on the unit and the points only, so the rows whose share falls to 0 are
    // still valid.
    void readRule_data()
    {
        QTest::addColumn<QString>("ruleAmount");
        QTest::addColumn<QString>("rulePoints");
        QTest::addColumn<QString>("maxPercent");
        QTest::addColumn<qint64>("unitFen");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("valid");

        // The lambda's typed parameters turn plain integer literals into qint64, the type the
        // columns were declared with; streaming a bare int into newRow would not match the column
        // type.
        auto row = [](const char *name, const char *amount, const char *points, const char *percent,
                       qint64 unitFen, qint64 rulePoints, qint64 share, bool valid) {
            QTest::newRow(name) << amount << points << percent << unitFen << rulePoints << share
                                << valid;
        };
        row("100 points for 1.00 yuan", "1.00", "100", "50", 100, 100, 50, true);
        // The unit is taken in whole fen, not truncated from the double product.
        row("0.29 is 29 fen", "0.29", "100", "50", 29, 100, 50, true);
        row("1.15 is 115 fen", "1.15", "100", "50", 115, 100, 50, true);
        row("0.01 is one fen", "0.01", "10000", "100", 1, 10000, 100, true);
        // 0.004 yuan is less than one fen and comes out as 0 fen, so the rule is refused like a
        // zero unit.
        row("unit below a fen", "0.004", "100", "50", 0, 100, 50, false);
        row("unit 0", "0.00", "100", "50", 0, 100, 50, false);
        row("points 0", "1.00", "0", "50", 100, 0, 50, false);
        row("negative points", "1.00", "-100", "50", 100, -100, 50, false);
        // A fractional points text is read as 0, not cut to 100, so the rule is invalid.
        row("points not a whole number", "1.00", "100.5", "50", 100, 0, 50, false);
        // The negative unit is kept as -100 fen and makes the rule invalid.
        row("negative unit", "-1.00", "100", "50", -100, 100, 50, false);
        // A share outside 0..100 is clamped, and a fractional or empty share falls to 0; none of
        // these makes the rule invalid.
        row("share above 100 % is 100 %", "1.00", "100", "150", 100, 100, 100, true);
        row("negative share is 0", "1.00", "100", "-20", 100, 100, 0, true);
        row("fractional share is 0", "1.00", "100", "50.5", 100, 100, 0, true);
        row("missing share is 0", "1.00", "100", "", 100, 100, 0, true);
    }
    void readRule()
    {
        QFETCH(QString, ruleAmount);
        QFETCH(QString, rulePoints);
        QFETCH(QString, maxPercent);
        // Only the public fields and isValid are checked, so an invalid rule may still carry its
        // parsed negative or zero values.
        const PointsRule rule = readPointsRule(ruleAmount, rulePoints, maxPercent);
        QTEST(rule.unit.fen(), "unitFen");
        QTEST(rule.points, "points");
        QTEST(rule.maxPercent, "percent");
        QTEST(rule.isValid(), "valid");
    }

    // pointsCap works in three steps. First, C is the whole-yuan part of the due times the share.
    // Second, maxAmount is the due times the share, cut to whole fen. Third, maxPoints is enough
    // whole units to reach C, ceil(C / unit), bounded by the whole units the balance holds. amount
    // is those units' value, at most maxAmount. For 99.50 at 50 %: C = 99 x 50 % = 4950, maxAmount
    // = 4975, ceil(4950 / 100) = 50 units, 5000 points, worth 5000 and capped to 4975.
    void cap_data()
    {
        QTest::addColumn<QString>("ruleAmount");
        QTest::addColumn<QString>("rulePoints");
        QTest::addColumn<QString>("maxPercent");
        QTest::addColumn<qint64>("dueFen");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("cappedFen"); // C
        QTest::addColumn<qint64>("maxAmountFen");
        QTest::addColumn<qint64>("maxPoints");
        QTest::addColumn<qint64>("amountFen");

        auto row = [](const char *name, const char *amount, const char *points, const char *percent,
                       qint64 due, qint64 balance, qint64 c, qint64 maxAmount, qint64 maxPoints,
                       qint64 value) {
            QTest::newRow(name) << amount << points << percent << due << balance << c << maxAmount
                                << maxPoints << value;
        };
        // 5000 points are worth 50.00, above half of 99.50: the value is capped at 49.75.
        row("half of 99.50, large balance", "1.00", "100", "50", 9950, 100000, 4950, 4975, 5000,
            4975);
        // 1234 points hold 12 whole units of 100; the 34 left over are not offered, so the value
        // is 1200, below the cap.
        row("balance allows whole units only", "1.00", "100", "50", 9950, 1234, 4950, 4975, 1200,
            1200);
        row("balance just reaches the cap", "1.00", "100", "50", 9950, 5000, 4950, 4975, 5000,
            4975);
        // The cap is computed on whole yuan: 99 of 99.50.
        row("all of 99.50", "1.00", "100", "100", 9950, 1000000, 9900, 9950, 9900, 9900);
        // 80 fen has no whole yuan, so C is 0 and no points are proposed even though maxAmount is
        // 80.
        row("due below one yuan", "1.00", "100", "100", 80, 100000, 0, 80, 0, 0);
        row("due below one yuan, balance 0", "1.00", "100", "100", 80, 0, 0, 80, 0, 0);
        row("balance below one unit", "1.00", "100", "50", 9950, 99, 4950, 4975, 0, 0);
        // 0.29 as 28 fen would ask for 177 units (17700 points, worth 51.33 before the cap).
        row("rule 0.29", "0.29", "100", "50", 9950, 100000, 4950, 4975, 17100, 4959);
        // 1.15 as 114 fen would ask for 21 units (2100 points).
        row("rule 1.15", "1.15", "100", "100", 2300, 100000, 2300, 2300, 2000, 2300);
        // 1000 points are 10 units of 115 fen, 1150, which stays below the 2300 maxAmount.
        row("rule 1.15, balance of ten units", "1.15", "100", "100", 2300, 1000, 2300, 2300, 1000,
            1150);
        // An invalid rule zeroes every field, including C and maxAmount, whatever the due and the
        // balance.
        row("unit 0 refused", "0.00", "100", "50", 9950, 100000, 0, 0, 0, 0);
        row("unit below a fen refused", "0.004", "100", "50", 9950, 100000, 0, 0, 0, 0);
        row("points 0 refused", "1.00", "0", "50", 9950, 100000, 0, 0, 0, 0);
        // A balance below 0 (point-bought goods cost more than the member has) proposes nothing.
        row("negative balance", "1.00", "100", "50", 9950, -150, 4950, 4975, 0, 0);
        // A balance between -100 and 0 still gives 0 units, never a negative count.
        row("negative balance within a unit", "1.00", "100", "50", 9950, -50, 4950, 4975, 0, 0);
        // Points never pay more than the amount due.
        row("150 % is 100 %", "1.00", "100", "150", 9950, 1000000, 9900, 9950, 9900, 9900);
        // ceil(9900 / 400) = 25 units are worth 10000, so the amount stops at maxAmount 9950, the
        // whole due once 150 % is clamped to 100 %.
        row("150 %, units above the due", "4.00", "100", "150", 9950, 1000000, 9900, 9950, 2500,
            9950);
        // An empty share reads as 0, so C and maxAmount are both 0 and nothing is proposed.
        row("share 0", "1.00", "100", "", 9950, 100000, 0, 0, 0, 0);
        // 9999 x 50 % = 4999.5 is cut to 4999; C is 99 yuan x 50 % = 4950, so 50 units worth 5000
        // are capped at 4999.
        row("odd share of the due cut to whole fen", "1.00", "100", "50", 9999, 100000, 4950, 4999,
            5000, 4999);
        // 64 bits: 10000 x 999,999,900 points do not fit 32 bits.
        row("large due, balance 2,000,000,000", "0.01", "10000", "100", 999999999, 2000000000,
            999999900, 999999999, 2000000000, 200000);
        // With the balance no limit, 999,999,900 units of one fen at 10000 points each give
        // 9,999,999,000,000 points.
        row("large due, larger balance", "0.01", "10000", "100", 999999999, 20000000000000LL,
            999999900, 999999999, 9999999000000LL, 999999900);
        // The balance holds a single unit of 4611686018427387904 points, so one fen is proposed;
        // the 999,999,900 units C asks for, times that many points, would not fit 64 bits.
        row("points per unit near the 64-bit limit", "0.01", "4611686018427387904", "100",
            999999999, 9223372036854775807LL, 999999900, 999999999, 4611686018427387904LL, 1);
    }
    void cap()
    {
        QFETCH(QString, ruleAmount);
        QFETCH(QString, rulePoints);
        QFETCH(QString, maxPercent);
        QFETCH(qint64, dueFen);
        QFETCH(qint64, balance);
        const PointsRule rule = readPointsRule(ruleAmount, rulePoints, maxPercent);
        // The rule comes through readPointsRule, so these rows use the same parsing that readRule
        // checks.
        const PointsCap cap = pointsCap(rule, Money::fromFen(dueFen), balance);
        QTEST(cap.capped.fen(), "cappedFen");
        QTEST(cap.maxAmount.fen(), "maxAmountFen");
        QTEST(cap.maxPoints, "maxPoints");
        QTEST(cap.amount.fen(), "amountFen");
        // cap.unit is the rule's unit when the rule is valid and a default Money otherwise.
        QCOMPARE(cap.unit, rule.isValid() ? rule.unit : Money());
        // These two bounds are checked on every row, whatever the expected columns say.
        QVERIFY(cap.amount.fen() <= dueFen);
        QVERIFY(cap.maxPoints >= 0);
    }

    // pointsValue counts whole units in the points, floor(points / rulePoints), multiplies by the
    // unit and cuts the result to maxAmount: 350 points at 100 per 1.00 are 3 units, 300 fen.
    void value_data()
    {
        QTest::addColumn<QString>("ruleAmount");
        QTest::addColumn<QString>("rulePoints");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("maxAmountFen");
        QTest::addColumn<qint64>("valueFen");

        QTest::newRow("one unit") << "1.00"
                                  << "100" << qint64(100) << qint64(4975) << qint64(100);
        QTest::newRow("whole units only") << "1.00"
                                          << "100" << qint64(350) << qint64(4975) << qint64(300);
        QTest::newRow("below one unit") << "1.00"
                                        << "100" << qint64(99) << qint64(4975) << qint64(0);
        QTest::newRow("capped") << "1.00"
                                << "100" << qint64(50000) << qint64(4975) << qint64(4975);
        // 1700 points are 17 units of 29 fen, 493 fen. With the cap equal to that it stands; one
        // fen lower, the cap wins.
        QTest::newRow("just at the cap") << "0.29"
                                         << "100" << qint64(1700) << qint64(493) << qint64(493);
        QTest::newRow("one fen above the cap")
            << "0.29"
            << "100" << qint64(1700) << qint64(492) << qint64(492);
        QTest::newRow("no points") << "1.00"
                                   << "100" << qint64(0) << qint64(4975) << qint64(0);
        QTest::newRow("invalid rule") << "0.00"
                                      << "100" << qint64(500) << qint64(4975) << qint64(0);
        QTest::newRow("points 0 rule") << "1.00"
                                       << "0" << qint64(500) << qint64(4975) << qint64(0);
        // At 1 point per 100,000,000.00 yuan each point is worth 10^10 fen, so INT64_MAX points
        // times the unit exceed 64 bits; the result must still come out as the 999999999 cap.
        QTest::newRow("product held, then capped")
            << "100000000.00"
            << "1" << qint64(9223372036854775807LL) << qint64(999999999) << qint64(999999999);
    }
    void value()
    {
        QFETCH(QString, ruleAmount);
        QFETCH(QString, rulePoints);
        QFETCH(qint64, points);
        QFETCH(qint64, maxAmountFen);
        // The share text is fixed at "100"; the cap comes from the maxAmountFen column instead.
        QTEST(pointsValue(readPointsRule(ruleAmount, rulePoints, "100"), points,
                  Money::fromFen(maxAmountFen))
                  .fen(),
            "valueFen");
    }
};

POS_TEST_GUILESS_MAIN(TestPointsRule)

#include "tst_pointsrule.moc"
