/*
 * Tests the extra scalar and aggregate SQL functions available on a `CppSQLite3DB` connection.
 * `functions_data` builds one row per case: optional setup SQL, a statement returning one value,
 * and either the expected value or the expected error text. `functions` opens a fresh in-memory
 * database for each row, runs the setup and the statement, then checks the SQLite storage class of
 * the first column before its value. A statement that throws `CppSQLite3Exception` must carry
 * exactly the expected message.
 */
#include "storage/CppSQLite3.h"
#include "support/guilesssetup.h"

#include <QtTest>

#include <cmath>

namespace {

const double PI = 3.141592653589793;
// Expected messages take the form the exception reports: the SQLite code name, the number in
// brackets, then the text.
const QString DOMAIN_ERROR = QStringLiteral("SQLITE_ERROR[1]: domain error");
const QString TOO_BIG = QStringLiteral("SQLITE_TOOBIG[18]: string or blob too big");
const QString MATH_DOMAIN = QStringLiteral("SQLITE_ERROR[1]: Numerical argument out of domain");
const QString MATH_RANGE = QStringLiteral("SQLITE_ERROR[1]: Numerical result out of range");

// One case: the SQL's single value is compared with the expected one by type and value (an
// invalid QVariant is NULL, qint64 an integer, double a real, QString a text), or the SQL must fail
// with the error text.
void addCase(const char *name, const QString &sql, const QVariant &expected)
{
    QTest::newRow(name) << QString() << sql << expected << QString();
}

// The setup statements run on the same connection before `sql`, for functions that depend on
// earlier statements.
void addSetupCase(
    const char *name, const QString &setup, const QString &sql, const QVariant &expected)
{
    QTest::newRow(name) << setup << sql << expected << QString();
}

// The expected value stays invalid; only the message is compared because the statement must throw.
void addError(const char *name, const QString &sql, const QString &error)
{
    QTest::newRow(name) << QString() << sql << QVariant() << error;
}

QVariant integer(qint64 value)
{
    // `fromValue` on `qint64` gives the variant the `LongLong` type, which selects the integer
    // branch of the check.
    return QVariant::fromValue(value);
}

QVariant real(double value)
{
    return QVariant(value);
}

QVariant text(const QString &value)
{
    return QVariant(value);
}

// "select f(column1) from (values (a), (b), ...)"
QString aggregate(const char *function, const QString &values)
{
    // For example, "2, null" becomes "(2),(null)". Splitting on commas means no single value may
    // contain a comma.
    QString rows;
    for (const QString &value : values.split(QLatin1Char(','))) {
        if (!rows.isEmpty())
            rows += QLatin1Char(',');
        rows += QStringLiteral("(%1)").arg(value.trimmed());
    }
    return QStringLiteral("select %1(column1) from (values %2)").arg(QLatin1String(function), rows);
}

} // namespace

class TestSqlFunctions : public QObject
{
    Q_OBJECT

private slots:
    void functions_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("error");

        // Mathematics; log is natural (SQLite's own log with one argument is base 10).
        addCase("acos", "select acos(1)", real(0.0));
        addCase("asin", "select asin(1)", real(PI / 2));
        addCase("atan", "select atan(1)", real(PI / 4));
        addError("acos outside its domain", "select acos(2)", MATH_DOMAIN);
        addCase("atn2", "select atn2(1, 1)", real(PI / 4));
        // `atan2` names the same function as `atn2`; the point (-1, 0) lies on the negative
        // x-axis, giving π.
        addCase("atan2 quadrant", "select atan2(0, -1)", real(PI));
        addCase("atn2 negative", "select atn2(-1, 0)", real(-PI / 2));
        addCase("atn2 null", "select atn2(null, 1)", QVariant());
        // acosh(x) = ln(x + √(x²−1)); with x = 2 this is ln(2 + √3).
        addCase("acosh", "select acosh(2)", real(std::log(2 + std::sqrt(3.0))));
        addError("acosh below one", "select acosh(0.5)", MATH_DOMAIN);
        addCase("asinh", "select asinh(1)", real(std::log(1 + std::sqrt(2.0))));
        // atanh(x) = ½·ln((1+x)/(1−x)); with x = 0.5 the ratio is 3.
        addCase("atanh", "select atanh(0.5)", real(0.5 * std::log(3.0)));
        addCase("degrees", "select degrees(pi())", real(180.0));
        addCase("radians", "select radians(180)", real(PI));
        addCase("cos", "select cos(0)", real(1.0));
        addCase("sin", "select sin(0)", real(0.0));
        addCase("tan", "select tan(0)", real(0.0));
        addCase("cot", "select cot(1)", real(1 / std::tan(1.0)));
        addCase("cosh", "select cosh(0)", real(1.0));
        addCase("sinh", "select sinh(0)", real(0.0));
        addCase("tanh", "select tanh(0)", real(0.0));
        addCase("coth", "select coth(1)", real(1 / std::tanh(1.0)));
        addCase("exp", "select exp(1)", real(std::exp(1.0)));
        addError("exp overflow", "select exp(1000)", MATH_RANGE);
        addCase("log is natural", "select log(100)", real(std::log(100.0)));
        addCase("ln", "select ln(1)", real(0.0));
        // Zero is a pole, reported as a range error, while a negative argument is a domain error.
        addError("log of zero", "select log(0)", MATH_RANGE);
        addError("log of a negative", "select ln(-1)", MATH_DOMAIN);
        addCase("log10", "select log10(1000)", real(3.0));
        addCase("power", "select power(2, 10)", real(1024.0));
        addError("power outside its domain", "select power(-8, 0.5)", MATH_DOMAIN);
        addCase("power null", "select power(2, null)", QVariant());
        addCase("sign integer", "select sign(-5)", integer(-1));
        addCase("sign zero", "select sign(0)", integer(0));
        addCase("sign real", "select sign(2.5)", real(1.0));
        // Integer input keeps an integer result, but text is read as a number and yields a real.
        addCase("sign text", "select sign('-3')", real(-1.0));
        addCase("sign null", "select sign(null)", QVariant());
        addCase("sqrt", "select sqrt(16)", real(4.0));
        addCase("sqrt of numeric text", "select sqrt('16')", real(4.0));
        // Non-numeric text and blobs are read as 0 rather than as their contents.
        addCase("sqrt of other text", "select sqrt('abc')", real(0.0));
        addCase("sqrt of a blob", "select sqrt(x'3136')", real(0.0));
        addError("sqrt of a negative", "select sqrt(-1)", MATH_DOMAIN);
        addCase("sqrt null", "select sqrt(null)", QVariant());
        addCase("square integer", "select square(-3)", integer(9));
        addCase("square real", "select square(1.5)", real(2.25));
        // 4294967297 is 2³²+1; its square 2⁶⁴+2³³+1 wraps modulo 2⁶⁴ to 2³³+1 = 8589934593.
        addCase("square wraps", "select square(4294967297)", integer(8589934593));
        addCase("ceil", "select ceil(1.2)", integer(2));
        addCase("ceil negative", "select ceil(-1.2)", integer(-1));
        addCase("ceiling of an integer", "select ceiling(5)", integer(5));
        // A result outside the 64-bit integer range stays real.
        addCase("ceil beyond 64 bits", "select ceil(1e300)", real(1e300));
        addCase("floor", "select floor(-1.5)", integer(-2));
        addCase("floor of a whole real", "select floor(2.0)", integer(2));
        addCase("pi", "select pi()", real(PI));
        addSetupCase("last rows affected",
            "create table t(a); insert into t values(1), (2), (3); update t set a = a + 1",
            "select last_rows_affected()", integer(3));

        // Texts: counted in characters, so Chinese text is not cut inside a character.
        addCase("replicate", "select replicate('ab', 3)", text("ababab"));
        addCase("replicate zero", "select replicate('ab', 0)", text(""));
        addError("replicate negative", "select replicate('ab', -1)", DOMAIN_ERROR);
        addCase("replicate null text", "select replicate(null, 2)", QVariant());
        // A NULL count gives empty text, while a NULL text gives NULL.
        addCase("replicate null count", "select replicate('ab', null)", text(""));
        addCase("replicate chinese", "select replicate('中', 2)", text("中中"));
        // Two bytes times 600000000 is 1.2 billion bytes, over SQLite's default length limit.
        addError("replicate too big", "select replicate('ab', 600000000)", TOO_BIG);
        addCase("charindex", "select charindex('b', 'abcb')", integer(2));
        addCase("charindex from 3", "select charindex('b', 'abcb', 3)", integer(4));
        // A start below 1 searches from the first character.
        addCase("charindex start below 1", "select charindex('b', 'abcb', -4)", integer(2));
        addCase("charindex start past end", "select charindex('b', 'abcb', 9)", integer(0));
        addCase("charindex empty needle", "select charindex('', 'abc')", integer(0));
        addCase("charindex missing", "select charindex('x', 'abc')", integer(0));
        // Positions count characters, not bytes: searching from the third character finds the
        // match at position 4.
        addCase("charindex chinese", "select charindex('文', '中文中文', 3)", integer(4));
        addCase("charindex null", "select charindex('a', null)", QVariant());
        addCase("charindex malformed compares as replacement",
            "select charindex('\xEF\xBF\xBD', cast(x'41ff42' as text))", integer(2));
        addCase("leftstr chinese", "select leftstr('中文字符', 2)", text("中文"));
        // Each of the two kept Chinese characters takes three UTF-8 bytes.
        addCase("leftstr chinese bytes", "select length(cast(leftstr('中文字符', 2) as blob))",
            integer(6));
        addCase("leftstr longer than the text", "select leftstr('abc', 10)", text("abc"));
        addCase("leftstr zero", "select leftstr('abc', 0)", text(""));
        addCase("leftstr negative", "select leftstr('abc', -1)", text(""));
        // Unlike `replicate` and `padl`, a NULL count here yields NULL.
        addCase("leftstr null count", "select leftstr('abc', null)", QVariant());
        addCase("rightstr chinese", "select rightstr('中文字符', 2)", text("字符"));
        addCase("rightstr longer than the text", "select rightstr('abc', 5)", text("abc"));
        addCase("rightstr negative", "select rightstr('abc', -2)", text(""));
        addCase("reverse chinese", "select reverse('中文abc')", text("cba文中"));
        addCase("reverse keeps malformed bytes", "select hex(reverse(cast(x'41ff42' as text)))",
            text("42FF41"));
        // A truncated multibyte sequence moves as one unit, so its bytes keep their order.
        addCase("reverse keeps a cut sequence whole",
            "select hex(reverse(cast(x'41e4b8' as text)))", text("E4B841"));
        addCase("reverse null", "select reverse(null)", QVariant());
        addCase(
            "proper", "select proper('hello wORLD' || char(9) || 'foo')", text("Hello World\tFoo"));
        // Only ASCII letters change case: the accented word and the word after a digit keep their
        // case.
        addCase(
            "proper changes ASCII only", "select proper('élan VITAL 1st')", text("élan Vital 1st"));
        addCase("padl", "select padl('ab', 5)", text("   ab"));
        addCase("padl already long", "select padl('abcdef', 3)", text("abcdef"));
        // The width counts characters, so two characters padded to 4 need two spaces.
        addCase("padl chinese", "select padl('中文', 4)", text("  中文"));
        addError("padl negative", "select padl('ab', -1)", DOMAIN_ERROR);
        addCase("padl null text", "select padl(null, 3)", QVariant());
        addCase("padl null count", "select padl('ab', null)", text("ab"));
        addCase("padr", "select padr('ab', 5)", text("ab   "));
        addError("padr negative", "select padr('ab', -1)", DOMAIN_ERROR);
        addError("padr too big", "select padr('a', 2000000000)", TOO_BIG);
        // An odd number of pad spaces puts the extra one on the right: three spaces become one
        // left and two right.
        addCase("padc odd", "select padc('ab', 5)", text(" ab  "));
        addCase("padc even", "select padc('ab', 6)", text("  ab  "));
        addCase("padc chinese", "select padc('中', 4)", text(" 中  "));
        addError("padc negative", "select padc('ab', -1)", DOMAIN_ERROR);
        // Characters of the text that are in the set are kept, in the text's order and with
        // repeats.
        addCase("strfilter", "select strfilter('中文abc中', '中c')", text("中c中"));
        addCase("strfilter empty set", "select strfilter('abc', '')", text(""));
        addCase("strfilter null", "select strfilter(null, 'a')", QVariant());
        // Both names share one sound code, which gives the top score of 4.
        addCase("difference same code", "select difference('Robert', 'Rupert')", integer(4));
        addCase("difference partly", "select difference('abc', 'xyz')", integer(2));
        addCase("difference without letters", "select difference('123', '!!')", integer(4));
        addCase("difference against no letters", "select difference('Ann', '')", integer(1));
        addCase("difference keeps the first letter's digit", "select difference('Lee', 'L')",
            integer(4));
        addCase("difference null", "select difference(null, 'a')", QVariant());

        // Statistics over sample values; NULLs are skipped.
        addCase("stdev", aggregate("stdev", "2,4,4,4,5,5,7,9"), real(std::sqrt(32.0 / 7)));
        addCase("variance", aggregate("variance", "2,4,4,4,5,5,7,9"), real(32.0 / 7));
        addCase("stdev single value", aggregate("stdev", "5"), real(0.0));
        // A single value or no rows gives 0.0 rather than NULL.
        addCase("stdev no rows", "select stdev(column1) from (values (1)) where 0", real(0.0));
        // With NULL skipped, 1 and 3 have mean 2, squared deviations summing to 2, and variance 2
        // / 1.
        addCase("stdev skips null", aggregate("stdev", "1,null,3"), real(std::sqrt(2.0)));
        // A tie for the most frequent value yields NULL.
        addCase("mode tie", aggregate("mode", "1,1,2,2"), QVariant());
        addCase("mode", aggregate("mode", "1,1,2"), integer(1));
        addCase("mode real", aggregate("mode", "1.5,2,1.5"), real(1.5));
        // After the first value is an integer, later reals count as integers: 1.9 and 1.2 both
        // become 1, which then occurs three times. Without truncation the four distinct values
        // would tie.
        addCase("mode truncates after an integer", aggregate("mode", "1,1.9,2,1.2"), integer(1));
        addCase("mode of texts reads them as numbers", aggregate("mode", "'a','a','b'"), real(0.0));
        addCase("mode no rows", "select mode(column1) from (values (1)) where 0", QVariant());
        addCase("median odd", aggregate("median", "3,1,2"), integer(2));
        // With an even count the two middle values are averaged, giving a real; an odd count
        // returns the middle sample itself.
        addCase("median even", aggregate("median", "1,2,3,4"), real(2.5));
        addCase("median reals", aggregate("median", "1.0,2.0,3.0"), real(2.0));
        addCase("median repeated", aggregate("median", "1,2,2,2,9"), integer(2));
        addCase("median skips null", aggregate("median", "null,5"), integer(5));
        addCase("median no rows", aggregate("median", "null"), QVariant());
        // For 1..8 the lower half 1..4 has middle 2.5; the upper half 5..8 gives 6.5.
        addCase("lower quartile", aggregate("lower_quartile", "1,2,3,4,5,6,7,8"), real(2.5));
        addCase("lower quartile single", aggregate("lower_quartile", "1,2,3,4,5"), integer(2));
        addCase("upper quartile", aggregate("upper_quartile", "1,2,3,4,5,6,7,8"), real(6.5));
        addCase("upper quartile single", aggregate("upper_quartile", "1,2,3,4,5"), integer(4));
    }
    void functions()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        QFETCH(QString, error);

        CppSQLite3DB db;
        // A fresh in-memory database per row keeps each row's setup tables away from other rows.
        db.open(":memory:");
        if (!setup.isEmpty())
            db.execute(setup.toUtf8().constData());
        try {
            CppSQLite3Query query = db.execQuery(sql.toUtf8().constData());
            // Reaching this line means no exception was thrown, which fails any row expecting an
            // error.
            QVERIFY2(error.isEmpty(), "the statement should have failed");
            QVERIFY(!query.atEnd());
            // The type is SQLite's storage class code: 1 integer, 2 real, 3 text, 5 NULL.
            const int type = query.fieldType(0);
            switch (expected.userType()) {
            case QMetaType::UnknownType:
                QCOMPARE(type, 5);
                break;
            case QMetaType::LongLong:
                QCOMPARE(type, 1);
                QCOMPARE(qint64(query.int64Value(0)), expected.toLongLong());
                break;
            case QMetaType::Double: {
                QCOMPARE(type, 2);
                const double actual = query.doubleValue(0);
                // The tolerance is relative but never below 1e-12, so expected values near zero,
                // such as sin(0), are compared absolutely.
                QVERIFY2(std::fabs(actual - expected.toDouble())
                        <= 1e-12 * std::max(1.0, std::fabs(expected.toDouble())),
                    qPrintable(QString::number(actual, 'g', 17)));
                break;
            }
            default:
                QCOMPARE(type, 3);
                QCOMPARE(QString::fromUtf8(query.textValue(0)), expected.toString());
            }
        } catch (const CppSQLite3Exception &e) {
            // An exception in a row that expects a value fails here, since its expected error is
            // empty.
            QCOMPARE(QString::fromUtf8(e.errorMessage()), error);
        }
    }
};

POS_TEST_GUILESS_MAIN(TestSqlFunctions)
#include "tst_sqlfunctions.moc"
