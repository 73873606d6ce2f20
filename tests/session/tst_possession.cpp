// The session without an application object: what a tool or a widget-free test reads and writes
// before it makes a session of its own, and how a made one takes over and hands back.
#include "session/PosSession.h"
#include "storage/storagelinks.h"
#include "support/testsetup.h"

#include <QtTest>

class TestPosSession : public QObject
{
    Q_OBJECT

private slots:
    // Nobody made a session: the process's own one answers with the values a fresh session has,
    // and keeps what is written to it.
    void processHasASessionBeforeAnyIsMade()
    {
        PosSession &own = PosSession::current();
        QCOMPARE(&PosSession::current(), &own);
        QVERIFY(!own.isNetworkUp());
        QVERIFY(own.updateCheckEnabled);
        QCOMPARE(own.nextCardNumberState, -1);
        QCOMPARE(own.getShiftType(), QStringLiteral("NONE"));

        own.setNetworkUp(true);
        own.locationRegionId = QStringLiteral("310000");
        QVERIFY(PosSession::current().isNetworkUp());
        QCOMPARE(PosSession::current().locationRegionId, QStringLiteral("310000"));
        own.setNetworkUp(false);
        own.locationRegionId.clear();
    }

    // A made session is the one everybody reads while it lives, with fresh values of its own;
    // when it goes, the process's own session is read again, as it was left.
    void madeSessionTakesOverAndHandsBack()
    {
        PosSession &own = PosSession::current();
        own.setPassport(Passport(QJsonObject { { "userId", "u1" } }));
        own.clerkList = { Clerk(QJsonObject { { "userId", "9" } }) };
        {
            PosSession made;
            QCOMPARE(&PosSession::current(), &made);
            QCOMPARE(loggedInUserId(), QString());
            QVERIFY(PosSession::current().clerkList.isEmpty());
            made.setNetworkUp(true);
            made.memberLevels.insert(QStringLiteral("1"), MemberLevel());
            {
                PosSession inner;
                QCOMPARE(&PosSession::current(), &inner);
                QVERIFY(!PosSession::current().isNetworkUp());
            }
            QCOMPARE(&PosSession::current(), &made);
            QVERIFY(PosSession::current().isNetworkUp());
        }
        QCOMPARE(&PosSession::current(), &own);
        QCOMPARE(loggedInUserId(), QStringLiteral("u1"));
        QVERIFY(!own.isNetworkUp());
        QVERIFY(own.memberLevels.isEmpty());
        QCOMPARE(own.clerkList.size(), 1);
        own.setPassport(Passport());
        own.clerkList.clear();
    }
};

POS_TEST_GUILESS_MAIN(TestPosSession)
#include "tst_possession.moc"
