// The bounds of whole local days against stored "yyyy-MM-dd hh:mm:ss" times, compared as text the
// way SQLite compares them: the first second of the first day and the last second of the last day
// are inside, the seconds just beyond are not.
#include "core/daybounds.h"
#include "support/guilesssetup.h"

#include <QtTest>

class TestDayBounds : public QObject
{
    Q_OBJECT

    static bool inside(const DayBounds &days, const QString &time)
    {
        // Start is inclusive and end exclusive, so end is the midnight after the last day; plain
        // string comparison gives time order because every field is zero-padded to a fixed width.
        return days.start <= time && time < days.end;
    }

private slots:
    void boundsOfDays_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("one day") << QDate(2026, 12, 12) << QDate(2026, 12, 12)
                                 << "2026-12-12 00:00:00"
                                 << "2026-12-13 00:00:00";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2024, 2, 29)
                                  << "2024-02-29 00:00:00"
                                  << "2024-03-01 00:00:00";
        // End rolls over both month and year: the day after 2027-01-20 gives "2027-01-21
        // 00:00:00".
        QTest::newRow("across the year")
            << QDate(2026, 12, 20) << QDate(2027, 1, 20) << "2026-12-20 00:00:00"
            << "2027-01-21 00:00:00";
        // When first is after last, start and end are both first's midnight, so the half-open
        // range holds no time at all.
        QTest::newRow("first after last: empty")
            << QDate(2026, 12, 12) << QDate(2026, 12, 11) << "2026-12-12 00:00:00"
            << "2026-12-12 00:00:00";
    }
    void boundsOfDays()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const DayBounds days = dayBounds(first, last);
        QCOMPARE(days.start, start);
        QCOMPARE(days.end, end);
        // The one-date overload is checked only when the range covers a single day, where it must
        // match the two-date form.
        if (first == last) {
            QCOMPARE(dayBounds(first).start, start);
            QCOMPARE(dayBounds(first).end, end);
        }
    }

    void storedTimesAtTheEdges_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("inside");
        QTest::newRow("midnight of the first day") << "2026-12-10 00:00:00" << true;
        // A suffix such as ".000" makes the text sort after the bare start string, which is its
        // prefix, so it still counts as inside.
        QTest::newRow("midnight with milliseconds") << "2026-12-10 00:00:00.000" << true;
        QTest::newRow("last second of the last day") << "2026-12-12 23:59:59" << true;
        // The day digit decides this: '2' in "12 23:59:59.999" sorts before '3' in "13 00:00:00".
        QTest::newRow("within the last second") << "2026-12-12 23:59:59.999" << true;
        QTest::newRow("midnight after the last day") << "2026-12-13 00:00:00" << false;
        QTest::newRow("last second before the first day") << "2026-12-09 23:59:59" << false;
    }
    void storedTimesAtTheEdges()
    {
        QFETCH(QString, time);
        QFETCH(bool, inside);
        QCOMPARE(TestDayBounds::inside(dayBounds(QDate(2026, 12, 10), QDate(2026, 12, 12)), time),
            inside);
        // Reversed dates give an empty range, so every row, including those inside the forward
        // range, must test outside.
        QVERIFY(!TestDayBounds::inside(dayBounds(QDate(2026, 12, 12), QDate(2026, 12, 10)), time));
    }
};

POS_TEST_GUILESS_MAIN(TestDayBounds)
#include "tst_daybounds.moc"
