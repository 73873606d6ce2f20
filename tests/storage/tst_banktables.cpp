/*
 * Checks that PosBankTable creates the POS_BANK table in the app's pos.db and records payments,
 * reading the result through a separate DbProbe connection rather than the table's own code. The
 * first test compares the column list and the schema version across two constructions; the second
 * runs inserts and updates and compares the stored rows.
 */
#include "storage/PosBankTable.h"
#include "storage/dbprobe.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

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
        QCOMPARE(probe.columnNames("POS_BANK"),
            QStringList({ "PAY_ORDER_ID", "BANK_ORDER_ID", "BANK_NUMBER", "PAY_TYPE", "AMOUNT",
                "IS_PAID", "IS_REFUNDED", "PAY_METHOD", "RESULT", "REMARK", "CREATION_TIME" }));
        // An equal schema version after the second construction shows that building the table
        // again ran no CREATE or ALTER.
        const qint64 version = probe.schemaVersion();
        {
            PosBankTable bank;
        }
        QCOMPARE(probe.schemaVersion(), version);
    }

    void bankTransactions()
    {
        TempAppDir dir;
        DbProbe probe(dir.appPath("pos.db"));
        PosBankTable bank;
        int changes = -1;
        QVERIFY(bank.insertPayment("P1", "B1", "6222***1234", "SALE", "12.50", true, false,
            "terminal", "00 approved", "it's fine", &changes));
        QCOMPARE(changes, 1);
        QVERIFY(bank.insertPayment(
            "P2", "B2", "", "SALE", "3.00", false, false, "terminal", "declined", "", &changes));
        QCOMPARE(changes, 1);
        QVERIFY(bank.setRefunded("B1", &changes));
        QCOMPARE(changes, 1);
        // The quotes and OR clause are taken as one literal order number, so no row matches and
        // changes stays 0.
        QVERIFY(bank.setRefunded("nope' OR '1'='1", &changes));
        QCOMPARE(changes, 0);
        QVERIFY(bank.setPaid("B2", true, "approved later", &changes));
        QCOMPARE(changes, 1);
        // SQLite's || yields NULL if any part is NULL, so matching strings also prove that no
        // listed column is NULL, including the empty remark of P2.
        QCOMPARE(probe.column("SELECT PAY_ORDER_ID || ',' || AMOUNT || ',' || IS_PAID || ',' || "
                              "IS_REFUNDED || ',' || RESULT || ',' || REMARK FROM POS_BANK"),
            QStringList({ "P1,12.50,1,1,00 approved,it's fine", "P2,3.00,1,0,approved later," }));
        // Neither insert passes a creation time, yet both rows must have one.
        QCOMPARE(
            probe.number("SELECT COUNT(*) FROM POS_BANK WHERE CREATION_TIME IS NULL"), qint64(0));
    }
};

POS_TEST_GUILESS_MAIN(TestBankTables)
#include "tst_banktables.moc"
