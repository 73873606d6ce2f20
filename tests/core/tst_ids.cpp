// Record ids and order numbers, with the till's clock pinned and the time zone of a UTC+8 till.
#include "core/clock.h"
#include "core/ids.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"
#include "support/testclock.h"

#include <QtTest>
#include <thread>

namespace {

// The time part of a record id counts milliseconds from this instant, as the layout test computes.
const qint64 EPOCH = 1288834974657LL;

// Builds a wall-clock time at a fixed UTC+8 offset, independent of the process time zone.
QDateTime shanghai(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(
        QDate(year, month, day), QTime(hour, minute, second), Qt::OffsetFromUTC, 8 * 3600);
}

// Each test pins the clock later than every id taken before, so the next id takes exactly the
// pinned millisecond.
QDateTime freshInstant()
{
    // The static value starts at 1893456000000 ms and moves one day per call across all tests.
    // Each pinned instant is therefore later than any id already taken.
    static QDateTime next = QDateTime::fromMSecsSinceEpoch(1893456000000LL, Qt::UTC); // 2030
    next = next.addDays(1);
    return next;
}

// Returns 0 for text that does not parse, so a bad id fails the comparisons below instead of
// stopping the test.
quint64 idOf(const QString &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// The application folder is temporary for the whole class. Each test pins its own clock through
// TestClock, and the id and order-number calls here follow that clock.
class TestIds : public QObject
{
    Q_OBJECT

    TempAppDir m_appDir;

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        // Confirms that TZ took effect: a UTC+8 instant converted to local time keeps its
        // wall-clock time.
        QCOMPARE(shanghai(2024, 5, 1, 0, 30).toLocalTime().time(), QTime(0, 30));
    }

    void layout()
    {
        const qint64 ms = 1714521600123LL;
        // The time part is the milliseconds since EPOCH shifted left by 22 bits, leaving the low
        // 22 bits for the worker value.
        const quint64 timePart = quint64(ms - EPOCH) << 22;
        QCOMPARE(recordId(ms, 0), timePart);
        QCOMPARE(recordId(ms, 0) & 0x3FFFFF, quint64(0));
        QCOMPARE(recordId(ms, 123), timePart + 123);
        const quint64 bit42 = quint64(1) << 42;
        // Only the worker value's low 42 bits count, so 2^42 + 5 acts like 5. Those 42 bits are
        // added to the time part, not masked into the low 22 bits, so 2^22 carries into the next
        // millisecond.
        QCOMPARE(recordId(ms, bit42 + 5), recordId(ms, 5));
        QCOMPARE(recordId(ms, quint64(1) << 22), recordId(ms + 1, 0)); // added, not merged
        QCOMPARE(recordId(ms, bit42 - 1), timePart + bit42 - 1);
    }

    void idValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("value");
        QTest::newRow("digits") << "123" << quint64(123);
        QTest::newRow("leading zeros") << "007" << quint64(7);
        // Only plain ASCII digits that fit in 64 bits are read. Signs, blanks, letters, overflow,
        // empty text and full-width digits all give 0.
        QTest::newRow("largest") << "18446744073709551615" << quint64(18446744073709551615ULL);
        QTest::newRow("beyond 64 bits") << "18446744073709551616" << quint64(0);
        QTest::newRow("21 digits") << "100000000000000000000" << quint64(0);
        QTest::newRow("minus") << "-5" << quint64(0);
        QTest::newRow("plus") << "+5" << quint64(0);
        QTest::newRow("blank") << " 5" << quint64(0);
        QTest::newRow("letters") << "12a" << quint64(0);
        QTest::newRow("empty") << "" << quint64(0);
        QTest::newRow("wide digits") << "１２" << quint64(0);
    }
    void idValue()
    {
        QFETCH(QString, text);
        QTEST(::idValue(text), "value");
    }

    void workerText_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<quint64>("value");
        QTest::newRow("none, no application object") << "" << quint64(0);
        QTest::newRow("zero") << "0" << quint64(0);
        QTest::newRow("number") << "123" << quint64(123);
        // 4398046511109 is 2^42 + 5, and it keeps only its low 42 bits, giving 5. Text that is
        // empty, negative, not a number or too long gives worker value 0.
        QTest::newRow("beyond 42 bits") << "4398046511109" << quint64(5);
        QTest::newRow("letters") << "pos" << quint64(0);
        QTest::newRow("minus") << "-1" << quint64(0);
        QTest::newRow("21 digits") << "123456789012345678901" << quint64(0);
    }
    void workerText()
    {
        QFETCH(QString, worker);
        QFETCH(quint64, value);
        TestClock clock(freshInstant());
        const qint64 ms = clock.now().toMSecsSinceEpoch();
        // The id is the pinned millisecond plus the worker value. After the clock moves 1000 ms,
        // newIdText gives the id for worker 0.
        QCOMPARE(newId(worker), QString::number(recordId(ms, value)));
        clock.advanceMSecs(1000);
        QCOMPARE(newIdText(), QString::number(recordId(ms + 1000, 0)));
    }

    // Two threads taking ids in the same pinned millisecond never get the same id, and each
    // sees its ids rise; all keep the layout of the worker value.
    void strictlyIncreasingAcrossThreads()
    {
        TestClock clock(freshInstant());
        const quint64 floor = recordId(clock.now().toMSecsSinceEpoch(), 77);
        const int perThread = 10000;
        QVector<quint64> ids[2];
        // Each thread fills only its own vector, so the lists need no lock. Only newId is shared
        // between the threads.
        const auto take = [perThread](QVector<quint64> *out) {
            out->reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                out->append(idOf(newId(QStringLiteral("77"))));
        };
        QElapsedTimer timer;
        timer.start();
        std::thread first(take, &ids[0]);
        std::thread second(take, &ids[1]);
        first.join();
        second.join();
        // 20,000 ids with a 10 ms pause each would take over three minutes.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));

        QSet<quint64> all;
        for (const QVector<quint64> &list : ids) {
            QCOMPARE(list.size(), perThread);
            for (int i = 0; i < list.size(); ++i) {
                QVERIFY(list.at(i) >= floor);
                // With 77 removed, the low 22 bits must be clear. Every id is then a whole
                // millisecond step plus the worker value, even though the clock stays pinned while
                // 20000 ids are taken.
                QCOMPARE((list.at(i) - 77) & 0x3FFFFF, quint64(0));
                if (i > 0)
                    QVERIFY(list.at(i) > list.at(i - 1));
                all.insert(list.at(i));
            }
        }
        // 20000 distinct values show that no id was handed out twice across the two threads.
        QCOMPARE(all.size(), 2 * perThread);
    }

    void clockSetBack()
    {
        TestClock clock(freshInstant());
        const qint64 ms = clock.now().toMSecsSinceEpoch();
        const quint64 before = idOf(newId(QStringLiteral("9")));
        QCOMPARE(before, recordId(ms, 9));
        // Turning the clock back an hour does not make ids go back. The next id takes the
        // millisecond after the last one, and newIdText takes the one after that.
        clock.advanceMSecs(-3600 * 1000);
        const quint64 after = idOf(newId(QStringLiteral("9")));
        const quint64 line = idOf(newIdText());
        QCOMPARE(after, recordId(ms + 1, 9));
        QCOMPARE(line, recordId(ms + 2, 0));
        // Once the clock has passed the last id, ids follow it again.
        clock.set(clock.now().addSecs(2 * 3600));
        QCOMPARE(idOf(newId(QStringLiteral("9"))), recordId(clock.now().toMSecsSinceEpoch(), 9));
    }

    void orderNumberPadding_data()
    {
        QTest::addColumn<quint64>("sequence");
        QTest::addColumn<QString>("number");
        // An order number is the date as yyyyMMdd followed by the sequence padded to five digits.
        QTest::newRow("first of the day") << quint64(0) << "2024050100000";
        QTest::newRow("seven") << quint64(7) << "2024050100007";
        QTest::newRow("five digits") << quint64(99999) << "2024050199999";
        // A six-digit sequence is not cut, so the number grows by one digit.
        QTest::newRow("six digits") << quint64(123456) << "20240501123456";
    }
    void orderNumberPadding()
    {
        QFETCH(quint64, sequence);
        QTEST(orderNumberFor(QDate(2024, 5, 1), sequence), "number");
    }

    // The number's date is the local date of the till's clock.
    void orderNumberDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("number");
        QTest::newRow("before midnight") << shanghai(2024, 4, 30, 23, 59, 59) << "2024043000003";
        QTest::newRow("after midnight") << shanghai(2024, 5, 1, 0, 0, 1) << "2024050100003";
        // 07:59:59 at UTC+8 is 23:59:59 UTC on 30 April. The number still uses the till's local
        // date, 1 May, not the date in the value's own zone.
        QTest::newRow("before 08:00") << shanghai(2024, 5, 1, 7, 59, 59).toUTC() << "2024050100003";
        QTest::newRow("year end") << shanghai(2024, 12, 31, 23, 59, 59) << "2024123100003";
    }
    void orderNumberDate()
    {
        QFETCH(QDateTime, now);
        TestClock clock(now);
        QTEST(makeOrderNumber(3), "number");
    }
};

POS_TEST_GUILESS_MAIN(TestIds)
#include "tst_ids.moc"
