// The held orders as the held-order list reads them, without the list: only a cashier's orders of
// a shift and by number, one order's lines and member, a row that is gone, taking an order out, and
// the storage error of a locked table.
#include "cart/HeldOrderList.h"
#include "storage/SqlConnection.h"
#include "storage/posdbconnection.h"
#include "storage/posdbsetup.h"
#include "support/heldorderfixtures.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>
#include <memory>

namespace {

// The quote in the user id makes the queries go wrong if the id were pasted into the SQL text.
const QString USER = QStringLiteral("u'1");

bool seed(qint64 number, const QString &userId = USER, const QString &shift = "EARLY",
    const QString &memberId = QString())
{
    return HeldOrderFixtures::holdSample(number, userId, shift, memberId);
}

QStringList numbers(const QVector<HeldOrderList::Entry> &entries)
{
    QStringList list;
    for (const HeldOrderList::Entry &entry : entries)
        list << entry.number;
    return list;
}

} // namespace

class TestHeldOrderReading : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;

    // The error starts as "unset" so that a call that never writes it is visible. A failure only
    // warns, so the callers can still compare the list they get.
    QVector<HeldOrderList::Entry> held()
    {
        QString error = QStringLiteral("unset");
        const QVector<HeldOrderList::Entry> entries = HeldOrderList::entries("EARLY", USER, &error);
        if (!error.isEmpty())
            qWarning("reading failed: %s", qPrintable(error));
        return entries;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<TempAppDir>();
        QVERIFY(preparePosDatabase());
    }
    void cleanup()
    {
        posDbConnection().setBusyTimeout(DEFAULT_BUSY_TIMEOUT_MS);
        closePosDbConnection();
        m_dir.reset();
    }

    void listsTheCashiersShiftByNumber()
    {
        QVERIFY(seed(12));
        QVERIFY(seed(3));
        // Five orders are held. The one of user "u2" and the one of shift SWING fall out of this
        // query, and the rest come by number: 3, 7, 12 and not 12, 3, 7 as text would sort them.
        QVERIFY(seed(7, USER, "EARLY", "m9"));
        QVERIFY(seed(5, QStringLiteral("u2")));
        QVERIFY(seed(4, USER, QStringLiteral("SWING")));

        QString error = QStringLiteral("unset");
        const QVector<HeldOrderList::Entry> entries = HeldOrderList::entries("EARLY", USER, &error);
        QCOMPARE(error, QString());
        QCOMPARE(numbers(entries), (QStringList { "3", "7", "12" }));
        QCOMPARE(HeldOrderList::count("EARLY", USER), 3);
        // Counting uses the same user filter per shift: SWING holds only order 4, and NIGHT holds
        // none.
        QCOMPARE(HeldOrderList::count("SWING", USER), 1);
        QCOMPARE(HeldOrderList::count("NIGHT", USER), 0);

        // Entry 1 is order 7, the only one seeded with member "m9".
        const std::optional<HeldOrderList::Order> order = HeldOrderList::order(entries.at(1).id);
        QVERIFY(order);
        QCOMPARE(order->id, entries.at(1).id);
        QCOMPARE(order->number, qint64(7));
        QCOMPARE(order->lines.size(), 2);
        QCOMPARE(order->lines.first().getItemName(), QStringLiteral("可乐7"));
        QCOMPARE(order->lines.last().getUnitPrice(), 9.99);
        QCOMPARE(order->member.getId(), QStringLiteral("m9"));
        // Order 3 was seeded without a member, so its member id is empty.
        QVERIFY(HeldOrderList::order(entries.first().id)->member.getId().isEmpty());
    }

    void takingAnOrderOut()
    {
        QVERIFY(seed(3));
        QVERIFY(seed(7));
        // The first entry is order 3, the lowest number.
        const quint64 first = held().first().id;
        QString error;
        QVERIFY(HeldOrderList::remove(first, &error));
        QCOMPARE(numbers(held()), QStringList { "7" });
        QVERIFY(!HeldOrderList::order(first));
        // A row already gone is no failure.
        QVERIFY(HeldOrderList::remove(first, &error));
        QCOMPARE(error, QString());
    }

    // Another connection's write lock past the busy timeout: the storage error, the order kept.
    void lockedTable()
    {
        QVERIFY(seed(5));
        const quint64 id = held().first().id;
        // A 100 ms busy timeout makes the locked write fail quickly; cleanup restores the default.
        posDbConnection().setBusyTimeout(100);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        // BEGIN IMMEDIATE takes the write lock but still lets reads through, so only remove fails
        // here.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QString error;
        QVERIFY(!HeldOrderList::remove(id, &error));
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        // The lock is released before held() reads the table again, which shows order 5 still
        // held.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(numbers(held()), QStringList { "5" });
    }

    // A table that cannot be read: no orders, the storage error, and a count of none.
    void unreadableTable()
    {
        QVERIFY(seed(5));
        posDbConnection().setBusyTimeout(100);
        SqlConnection other;
        QVERIFY(openPosDb(other));
        // Unlike IMMEDIATE, BEGIN EXCLUSIVE keeps this connection from reading as well, so entries
        // fails.
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QString error;
        QVERIFY(HeldOrderList::entries("EARLY", USER, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("locked")), qPrintable(error));
        // When the table cannot be read, count gives 0 and not an error value.
        QCOMPARE(HeldOrderList::count("EARLY", USER), 0);
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        // Once the lock is gone, the same count finds the seeded order again.
        QCOMPARE(HeldOrderList::count("EARLY", USER), 1);
    }
};

POS_TEST_GUILESS_MAIN(TestHeldOrderReading)

#include "tst_heldorderreading.moc"
