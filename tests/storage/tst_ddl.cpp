// The tables the till creates itself (held orders, the bank-terminal journal) are created with
// exactly the statements the installed base expects, to the last tab and blank: other programs read
// these files, and SQLite keeps the statement text in the schema. The reference is what SQLite
// itself makes of those statements on an empty database.
#include "storage/PosBankTable.h"
#include "storage/PosTables.h"
#include "storage/dbprobe.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Each tab is written as \t on purpose: the statement is stored with them.
const char GUADAN_CREATE[]
    = "CREATE TABLE POS_GUADAN ( \t\t\t\tID INTEGER CONSTRAINT 'POS_GUADAN' PRIMARY KEY "
      "AUTOINCREMENT, \t\t\t\tORDER_NUMBER    BIGINT,\t\t\t\tLOGIN_USER_NAME CHAR( 50 ),"
      "\t\t\t\tMEMBER_CONTENT  TEXT,\t\t\t\tTOTAL_AMOUNT    DOUBLE( 0, 5 ),\t\t\t\tTOTAL_COUNT"
      "     INTEGER,\t\t\t\tSHIFT_TYPE      CHAR( 50 )      NOT NULL,\t\t\t\tGUADAN_CONTENT  "
      "TEXT            NOT NULL\t\t\t\t);";
const char GUADAN_IS_DELETED[]
    = "alter table POS_GUADAN add column IS_DELETED BOOLEAN NOT NULL DEFAULT false;";
const char GUADAN_IS_PAY[]
    = "alter table POS_GUADAN add column IS_PAY BOOLEAN NOT NULL DEFAULT false;";

const char BANK_CREATE[]
    = "CREATE TABLE [POS_BANK] ( [PAY_ORDER_ID] CHAR(32), [BANK_ORDER_ID] CHAR(32), [BANK_NUMBER] "
      "CHAR(32), [PAY_TYPE] CHAR(16), [AMOUNT] CHAR(16), [IS_PAID] BOOLEAN DEFAULT 0, "
      "[IS_REFUNDED] BOOLEAN DEFAULT 0, [PAY_METHOD] CHAR(32), [RESULT] CHAR(256), [REMARK] "
      "CHAR(256), [CREATION_TIME] DATETIME DEFAULT (datetime('now', 'localtime')));";

// The table's statement as SQLite keeps it after running these statements on an empty database.
QString referenceSql(const QString &table, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QString sql;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        bool ran = true;
        for (const QString &statement : statements)
            ran = ran
                && sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr)
                    == SQLITE_OK;
        sqlite3_stmt *query = nullptr;
        if (ran
            && sqlite3_prepare_v2(
                   db, "SELECT sql FROM sqlite_master WHERE name = ?", -1, &query, nullptr)
                == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(query, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(query) == SQLITE_ROW)
                sql = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return sql;
}

} // namespace

class TestDdl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSetup::logToDailyFile(); }

    void createdTablesMatchTheirStatements_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<std::function<void()>>("create");
        QTest::newRow("POS_GUADAN")
            << "POS_GUADAN" << QStringList { GUADAN_CREATE, GUADAN_IS_DELETED, GUADAN_IS_PAY }
            << std::function<void()>([] { PosGuadanTable(); });
        QTest::newRow("POS_BANK") << "POS_BANK" << QStringList { BANK_CREATE }
                                  << std::function<void()>([] { PosBankTable(); });
    }
    void createdTablesMatchTheirStatements()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, statements);
        QFETCH(std::function<void()>, create);
        const QString expected = referenceSql(table, statements);
        QVERIFY(!expected.isEmpty());

        TempAppDir dir;
        create();
        DbProbe probe(dir.appPath("pos.db"));
        QCOMPARE(probe.tableSql(table), expected);
        // A single statement is kept as it was written, without its semicolon.
        if (statements.size() == 1)
            QCOMPARE(expected, statements.first().chopped(1));
        QCOMPARE(dir.logBytes(), QByteArray());
    }
};

POS_TEST_GUILESS_MAIN(TestDdl)
#include "tst_ddl.moc"
