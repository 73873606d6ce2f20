// Calls into vendor libraries on a worker with a time limit: a call on time, a call that hangs
// past its limit (the caller goes on, the worker is left to finish and its late result is logged),
// and the call after a hanging one (waits for it up to its own limit, else refused unstarted).
#include "platform/vendorcall.h"
#include "support/guilesssetup.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

class TestVendorCall : public QObject
{
    Q_OBJECT

private slots:
    void callOnTime()
    {
        VendorCallLane lane(QStringLiteral("terminal"));
        QString seen;
        QCOMPARE(lane.run(
                     [&seen] {
                         seen = QStringLiteral("approved");
                         return seen;
                     },
                     5000),
            VendorCallLane::Finished);
        QCOMPARE(seen, QStringLiteral("approved"));
        QVERIFY(!lane.isBusy());
    }

    void callPastItsLimit()
    {
        VendorCallLane lane(QStringLiteral("terminal"));
        QSemaphore gate;
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);

        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^terminal: a call ran past its time limit of 300 ms")));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(lane.run(
                     [&gate] {
                         gate.acquire();
                         return QStringLiteral("approved late");
                     },
                     300),
            VendorCallLane::TimedOut);
        QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 3000,
            qPrintable(QString::number(clock.elapsed())));
        // A wait that froze the caller would give none; a loaded machine gives fewer than 15.
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(lane.isBusy());

        // The next call waits for the hanging one up to its own limit, then is refused unstarted.
        bool started = false;
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^terminal: the previous call is still running")));
        QCOMPARE(lane.run(
                     [&started] {
                         started = true;
                         return QString();
                     },
                     200),
            VendorCallLane::Refused);
        QVERIFY(!started);

        // The hanging call ends while the next waits: its late result is logged, the next runs.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                QStringLiteral("^terminal: a call that ran past its time limit ended after "
                               "\\d+ ms: approved late$")));
        // The timer fires inside that wait and goes with this test.
        QTimer release;
        release.setSingleShot(true);
        connect(&release, &QTimer::timeout, [&gate] { gate.release(); });
        release.start(100);
        QCOMPARE(lane.run(
                     [&started] {
                         started = true;
                         return QString();
                     },
                     5000),
            VendorCallLane::Finished);
        QVERIFY(started);
        QVERIFY(!lane.isBusy());
    }

    // Without waiting: the caller goes on at once and is called back once, never from within
    // start(). Calls behind a busy lane take it in turn; one whose caller has gone meanwhile is
    // never started, and nobody is called back for it.
    void startWithoutWaiting()
    {
        VendorCallLane lane(QStringLiteral("terminal"));
        QSemaphore gate;
        QStringList events;
        bool starting = true;
        lane.start(
            [&gate] {
                gate.acquire();
                return QString();
            },
            5000, nullptr,
            [&](VendorCallLane::Outcome outcome) {
                events << QStringLiteral("first %1%2").arg(outcome).arg(starting ? " inside" : "");
            });
        starting = false;
        QVERIFY(lane.isBusy());

        bool secondRan = false;
        bool thirdRan = false;
        lane.start(
            [&secondRan] {
                secondRan = true;
                return QString();
            },
            5000, nullptr,
            [&](VendorCallLane::Outcome outcome) {
                events << QStringLiteral("second %1").arg(outcome);
            });
        auto *goneCaller = new QObject;
        lane.start(
            [&thirdRan] {
                thirdRan = true;
                return QString();
            },
            5000, goneCaller,
            [&](VendorCallLane::Outcome outcome) {
                events << QStringLiteral("third %1").arg(outcome);
            });
        delete goneCaller;
        QTest::qWait(50);
        QVERIFY(events.isEmpty());
        QVERIFY(!secondRan);

        gate.release();
        QTRY_COMPARE(events,
            QStringList({ QStringLiteral("first %1").arg(VendorCallLane::Finished),
                QStringLiteral("second %1").arg(VendorCallLane::Finished) }));
        QTRY_VERIFY(!lane.isBusy());
        QTest::qWait(50);
        QVERIFY(secondRan);
        QVERIFY(!thirdRan);
        QCOMPARE(events.size(), 2);
    }

    // One lane per name for the whole process.
    void lanesByName()
    {
        QCOMPARE(&VendorCallLane::lane(QStringLiteral("wallet")),
            &VendorCallLane::lane(QStringLiteral("wallet")));
        QVERIFY(&VendorCallLane::lane(QStringLiteral("wallet"))
            != &VendorCallLane::lane(QStringLiteral("terminal")));
    }
};

POS_TEST_GUILESS_MAIN(TestVendorCall)
#include "tst_vendorcall.moc"
