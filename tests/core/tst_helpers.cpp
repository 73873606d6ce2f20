/*
 * Table-driven checks of the shared helpers: money formatting, conversion to fen, rounding to int,
 * date-time parsing, JSON text conversion and value tests, and page counting. The rows pin the
 * rounding rule, which is half to even applied to the double's exact binary value. They also pin
 * the out-of-range results, which are zero for non-finite values and for values beyond the target
 * type, and what counts as invalid input. The time zone is set to UTC+8 once before any row runs,
 * because the date-time rows compare local wall-clock times.
 */
#include "core/helpers.h"
#include "support/guilesssetup.h"

#include <QtTest>
#include <limits>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Setting TZ and calling tzset makes local time Shanghai time for the whole process. With
        // it, 1488330307000 ms (01:05:07 UTC) reads as 09:05:07 local.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void formatMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12.00";
        // 0.125 and 0.375 are exact halves in binary and round to the even neighbour: 0.12 and
        // 0.38.
        QTest::newRow("half-even down") << 0.125 << "0.12";
        QTest::newRow("half-even up") << 0.375 << "0.38";
        // 1.005 and 2.675 are stored slightly below their decimal text, so they round down even
        // though they look like halves.
        QTest::newRow("1.005 lies below") << 1.005 << "1.00";
        QTest::newRow("2.675 lies below") << 2.675 << "2.67";
        QTest::newRow("negative near zero") << -0.004 << "-0.00";
        // Negative zero prints without a sign, while -0.004 keeps its minus sign as -0.00.
        QTest::newRow("negative zero") << -0.0 << "0.00";
        QTest::newRow("negative") << -12.345 << "-12.35"; // -12.345 lies above -12.345 in magnitude
        QTest::newRow("large") << 123456789.125 << "123456789.12";
        // 21474836.48 yuan is 2147483648 fen, one past the largest int, and it must still format
        // exactly.
        QTest::newRow("above int fen range") << 21474836.48 << "21474836.48";
        QTest::newRow("tiny") << 0.0000004 << "0.00";
    }
    void formatMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(::formatMoney(amount), text);
    }

    void toFen_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("fen");
        QTest::newRow("0.125 is an exact half: even") << 0.125 << qint64(12);
        QTest::newRow("0.135 is an exact half: even") << 0.135 << qint64(14);
        QTest::newRow("1.005 times 100 is below 100.5") << 1.005 << qint64(100);
        QTest::newRow("0.285") << 0.285 << qint64(28);
        QTest::newRow("minus zero reads 0") << -0.004 << qint64(0);
        // 0.1 + 0.2 is slightly above 0.3 as a double, and it still gives 30 fen.
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("negative") << -19.99 << qint64(-1999);
        // 21474836.47 gives the largest int in fen, and one fen more gives 2147483648. The result
        // is therefore 64-bit and does not wrap, and the same holds below the smallest int.
        QTest::newRow("largest int") << 21474836.47 << qint64(2147483647);
        QTest::newRow("beyond int does not wrap") << 21474836.48 << qint64(2147483648);
        QTest::newRow("negative beyond int") << -21474836.49 << qint64(-2147483649);
        QTest::newRow("a billion yuan") << 1000000000.01 << qint64(100000000001);
        // Infinity, NaN and amounts beyond the 64-bit range all give 0 fen.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0);
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("beyond 64 bits") << 1e30 << qint64(0);
    }
    void toFen()
    {
        QFETCH(double, amount);
        QFETCH(qint64, fen);
        QCOMPARE(::toFen(amount), fen);
    }

    void roundToInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("result");
        // roundToInt also rounds halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        // Anything past a half, such as 2.5000001, goes up.
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("-2.5") << -2.5 << -2;
        QTest::newRow("-0.4") << -0.4 << 0;
        QTest::newRow("12.5") << 12.5 << 12;
        QTest::newRow("13.5") << 13.5 << 14;
        QTest::newRow("2.5000001") << 2.5000001 << 3;
        QTest::newRow("int max") << 2147483647.0 << 2147483647;
        // Values outside the int range give 0, while both int limits themselves are kept.
        QTest::newRow("beyond int") << 2147483648.0 << 0;
        QTest::newRow("int min") << -2147483648.0 << int(-2147483647 - 1);
        QTest::newRow("below int") << -2147483649.0 << 0;
    }
    void roundToInt()
    {
        QFETCH(double, value);
        QFETCH(int, result);
        QCOMPARE(::roundToInt(value), result);
    }

    void parseDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime invalid;
        // Accepted input is either the yyyy-MM-dd HH:mm:ss form with leading zeros or a positive
        // count of epoch milliseconds. Zero, negatives, a date alone and other text all give an
        // invalid QDateTime.
        QTest::newRow("pattern") << "2026-03-01 09:05:07"
                                 << QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
        QTest::newRow("milliseconds")
            << "1488330307000" << QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7));
        QTest::newRow("one millisecond") << "1" << QDateTime::fromMSecsSinceEpoch(1);
        QTest::newRow("zero") << "0" << invalid;
        QTest::newRow("negative") << "-5" << invalid;
        QTest::newRow("no leading zeros") << "2026-3-1 9:05:07" << invalid;
        QTest::newRow("date only") << "2026-03-01" << invalid;
        QTest::newRow("empty") << "" << invalid;
        QTest::newRow("junk") << "yesterday" << invalid;
    }
    void parseDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime result = ::parseDateTime(text);
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(result, expected);
            // Valid results must be in local time, so they equal the local wall-clock values built
            // in the table.
            QCOMPARE(result.timeSpec(), Qt::LocalTime);
        }
    }

    void jsonText()
    {
        const QJsonObject object = stringToJson(QStringLiteral(R"({"b":1,"a":"上海","n":null})"));
        QCOMPARE(object.value("a").toString(), QStringLiteral("上海"));
        // Keys are written in sorted order with no spaces, whatever order the input had, and the
        // Chinese stays as characters.
        QCOMPARE(jsonToString(object), QStringLiteral(R"({"a":"上海","b":1,"n":null})"));
        QCOMPARE(jsonArrayToString(stringToJsonArray(QStringLiteral("[1, \"x\", {}]"))),
            QStringLiteral(R"([1,"x",{}])"));

        // The wrong kind, junk, scalars and empty text give an empty value.
        const QStringList notObjects
            = { "[1,2]", "\"text\"", "12", "true", "null", "", "{", "{} x" };
        for (const QString &text : notObjects)
            QVERIFY2(stringToJson(text).isEmpty(), qPrintable(text));
        const QStringList notArrays = { "{\"a\":1}", "\"text\"", "false", "", "[1," };
        for (const QString &text : notArrays)
            QVERIFY2(stringToJsonArray(text).isEmpty(), qPrintable(text));
        QCOMPARE(jsonToString(QJsonObject()), QStringLiteral("{}"));
        QCOMPARE(jsonArrayToString(QJsonArray()), QStringLiteral("[]"));
    }

    void jsonHasValue()
    {
        const QJsonObject object = stringToJson(QStringLiteral(
            R"({"null":null,"false":false,"zero":0,"empty":"","list":[],"obj":{}})"));
        // jsonHasValue is false only for a missing key or null. False, zero, empty text and empty
        // containers all count as values.
        QVERIFY(!::jsonHasValue(object, "null"));
        QVERIFY(!::jsonHasValue(object, "missing"));
        for (const char *key : { "false", "zero", "empty", "list", "obj" })
            QVERIFY2(::jsonHasValue(object, key), key);
    }

    void pageCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pages");
        // There is always at least one page, even with no items or a page size of 0. Otherwise the
        // count rounds up: 23 items on pages of 11 give 3.
        QTest::newRow("no items") << 0 << 10 << 1;
        QTest::newRow("page size 0") << 25 << 0 << 1;
        QTest::newRow("exact") << 20 << 10 << 2;
        QTest::newRow("remainder") << 21 << 10 << 3;
        QTest::newRow("fewer than a page") << 3 << 10 << 1;
        QTest::newRow("23 on 11") << 23 << 11 << 3;
    }
    void pageCount()
    {
        QFETCH(int, total);
        QFETCH(int, pageSize);
        QFETCH(int, pages);
        QCOMPARE(::pageCount(total, pageSize), pages);
    }
};

POS_TEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
