#include "storage/PosBankTable.h"
#include "storage/PosFmTable.h"
#include "storage/dbprobe.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QtTest>

class TestBankTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void tablesAreCreatedOnce()
    {
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        {
            PosBankTable bank;
        }
        {
            PosFmTable fm;
        }
        QCOMPARE(probe.columnNames("POS_BANK"),
            QStringList({ "PAY_ORDER_ID", "BANK_ORDER_ID", "BANK_NUMBER", "PAY_TYPE", "AMOUNT",
                "IS_PAID", "IS_REFUNDED", "PAY_METHOD", "RESULT", "REMARK", "CREATION_TIME" }));
        QCOMPARE(probe.columnNames("POS_FM"),
            QStringList({ "ID", "FM_ID", "POS_ID", "DATA", "DATA_TYPE", "CREATION_TIME" }));
        const qint64 version = probe.schemaVersion();
        {
            PosBankTable bank;
        }
        {
            PosFmTable fm;
        }
        QCOMPARE(probe.schemaVersion(), version);
    }

    void bankTransactions()
    {
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        PosBankTable bank;
        QCOMPARE(bank.insertPayment("P1", "B1", "6222***1234", "SALE", "12.50", true, false,
                     "terminal", "00 approved", "it's fine"),
            1);
        QCOMPARE(bank.insertPayment(
                     "P2", "B2", "", "SALE", "3.00", false, false, "terminal", "declined", ""),
            1);
        QCOMPARE(bank.setRefunded("B1"), 1);
        QCOMPARE(bank.setRefunded("nope' OR '1'='1"), 0);
        QCOMPARE(bank.setPaid("B2", true, "approved later"), 1);
        QCOMPARE(probe.column("SELECT PAY_ORDER_ID || ',' || AMOUNT || ',' || IS_PAID || ',' || "
                              "IS_REFUNDED || ',' || RESULT || ',' || REMARK FROM POS_BANK"),
            QStringList({ "P1,12.50,1,1,00 approved,it's fine", "P2,3.00,1,0,approved later," }));
        QCOMPARE(
            probe.number("SELECT COUNT(*) FROM POS_BANK WHERE CREATION_TIME IS NULL"), qint64(0));
    }

    void bridgeMessages_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("fmId");
        QTest::addColumn<QString>("stored"); // DATA_TYPE and FM_ID, NULL as "-"
        QTest::newRow("sent without order") << 1 << ""
                                            << "SEND,-";
        QTest::newRow("received") << 2 << "fm-9"
                                  << "RECEIVE,fm-9";
        QTest::newRow("unknown direction") << 3 << "fm-9"
                                           << "-,fm-9";
    }

    void bridgeMessages()
    {
        QFETCH(int, direction);
        QFETCH(QString, fmId);
        QFETCH(QString, stored);
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        PosFmTable fm;
        QCOMPARE(fm.insertMessage("pos-1", R"({"cmd":"新订单"})", direction, fmId), 1);
        QCOMPARE(probe.column("SELECT POS_ID || ',' || DATA || ',' || ifnull(DATA_TYPE, '-') || "
                              "',' || ifnull(FM_ID, '-') || ',' || ifnull(ID, '-') FROM POS_FM"),
            QStringList({ R"(pos-1,{"cmd":"新订单"},)" + stored + ",-" }));
        // SQLite stamps the row with the local time.
        const QDateTime stamped = QDateTime::fromString(
            probe.text("SELECT CREATION_TIME FROM POS_FM"), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(stamped >= before.addSecs(-1));
        QVERIFY(stamped <= QDateTime::currentDateTime().addSecs(1));
    }
};

POS_TEST_GUILESS_MAIN(TestBankTables)
#include "tst_banktables.moc"
