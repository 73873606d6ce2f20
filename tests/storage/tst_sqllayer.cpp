// The one storage layer: every failure of a write comes back as a result with SQLite's code and
// text, from the table classes as from a bare statement, never as an exception and never as a
// success; the caller's unit of work is rolled back. Transactions nest the way the table classes
// use them, and a closed connection leaves no statement or lock behind.
#include "storage/PosSettingTable.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTable.h"
#include "storage/SqlTransaction.h"
#include "storage/posdb.h"
#include "storage/posdbconnection.h"
#include "storage/spyvfs.h"
#include "storage/writelock.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class Failure {
    Constraint,
    Locked,
    DiskFull,
    ReadOnly,
    Closed,
    Malformed,
    MissingTable,
};

// "pos.db" with table T holding row 1, made on a connection of its own.
void createT()
{
    SqlConnection setup;
    QVERIFY(openPosDb(setup));
    QVERIFY(setup.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, S TEXT);"
                       "INSERT INTO T VALUES (1, 'stored before');"));
}

QStringList storedIds()
{
    SqlConnection reader;
    if (!openPosDb(reader))
        return { QStringLiteral("no connection") };
    SqlStatement select = reader.prepare(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    QStringList ids;
    while (select.next())
        ids << select.text(0);
    if (!select.result())
        ids << select.result().text();
    return ids;
}

SqlResult insertRow(SqlConnection &db, int id)
{
    SqlTable table(QStringLiteral("T"), db);
    table.setInt(QStringLiteral("ID"), id);
    table.setText(QStringLiteral("S"), QStringLiteral("row %1").arg(id));
    const int inserted = table.sqlInsert();
    // The table helper's own answer and its result agree: minus the code, or 0.
    if (inserted != -table.lastResult().code())
        return SqlResult(-1, QStringLiteral("sqlInsert gave %1").arg(inserted));
    return table.lastResult();
}

// What a caller does: one unit of work in a transaction, a write that succeeds, then the write
// under test, then the commit. The first failure is the unit's result.
SqlResult callerWork(SqlConnection &db, const std::function<SqlResult(SqlConnection &)> &write)
{
    SqlTransaction transaction(db);
    SqlResult result = transaction.begin();
    if (result)
        result = insertRow(db, 2);
    if (result)
        result = write(db);
    if (result)
        result = transaction.commit();
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestSqlLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Below the codec's file layer, so that a write can fail the way a full disk fails it.
        SpyVfs::install();
        TestSetup::logToDailyFile();
    }
    void cleanup() { SpyVfs::hook = nullptr; }

    void failuresAreResults_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("constraint")
            << Failure::Constraint << 19 << "UNIQUE constraint failed: T.ID";
        QTest::newRow("locked past the busy timeout")
            << Failure::Locked << 5 << "database is locked";
        QTest::newRow("disk full") << Failure::DiskFull << 13 << "database or disk is full";
        QTest::newRow("read-only connection")
            << Failure::ReadOnly << 8 << "attempt to write a readonly database";
        QTest::newRow("connection closed") << Failure::Closed << 21 << "数据库未打开";
        QTest::newRow("malformed statement") << Failure::Malformed << 1 << "incomplete input";
        QTest::newRow("table class on a missing table")
            << Failure::MissingTable << 1 << "no such table: POS_SETTING";
    }
    void failuresAreResults()
    {
        QFETCH(Failure, failure);
        QFETCH(int, code);
        QFETCH(QString, text);
        TempAppDir dir;
        createT();

        SqlConnection db;
        QVERIFY(openPosDb(db,
            failure == Failure::ReadOnly ? SqlConnection::Mode::ReadOnly
                                         : SqlConnection::Mode::ReadWrite));
        std::unique_ptr<WriteLockHolder> other;
        if (failure == Failure::Locked) {
            db.setBusyTimeout(100);
            other = std::make_unique<WriteLockHolder>(posDbPath(), 1500);
            QVERIFY(other->isLocked());
        }
        if (failure == Failure::DiskFull) {
            SpyVfs::hook = [](const SpyEvent &event) {
                return event.op == SpyEvent::Write && event.name.contains("/pos.db") ? SQLITE_FULL
                                                                                     : SQLITE_OK;
            };
        }

        SqlResult result;
        try {
            result = callerWork(db, [failure](SqlConnection &connection) {
                switch (failure) {
                case Failure::Constraint:
                    return insertRow(connection, 1);
                case Failure::Closed:
                    connection.close();
                    return insertRow(connection, 3);
                case Failure::Malformed: {
                    SqlTable table(QStringLiteral("T"), connection);
                    return table.exec(QStringLiteral("INSERT INTO T VALUES (")) == -1
                        ? table.lastResult()
                        : SqlResult(-1, QStringLiteral("exec did not fail"));
                }
                case Failure::MissingTable:
                    return PosSettingTable(connection).setValue("k", "{}", "1");
                default:
                    return insertRow(connection, 3);
                }
            });
        } catch (...) {
            QFAIL("a storage failure left the table as an exception");
        }
        SpyVfs::hook = nullptr;
        other.reset();

        QCOMPARE(result.code(), code);
        QVERIFY2(result.message().contains(text), qPrintable(result.text()));
        QVERIFY(!db.inTransaction());
        db.close();
        QCOMPARE(storedIds(), QStringList({ "1" }));
        QVERIFY2(dir.logBytes().contains(text.toUtf8()), dir.logBytes().constData());
    }

    // A table operation that runs its own transaction inside the caller's is a part of it: kept
    // only with the caller's commit, undone alone when it fails.
    void transactionsNest()
    {
        TempAppDir dir;
        createT();
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QVERIFY(db.exec("CREATE TABLE POS_SETTING (ID TEXT, [KEY] TEXT, VALUE TEXT, CREATED_BY "
                        "BIGINT, CREATION_TIME TEXT)"));
        {
            SqlTransaction outer(db);
            QVERIFY(outer.begin());
            QVERIFY(insertRow(db, 2));
            QVERIFY(PosSettingTable(db).setValue("k", "{}", "1"));
            QVERIFY(db.inTransaction());
            // Goes out of scope without a commit.
        }
        QCOMPARE(storedIds(), QStringList({ "1" }));
        QVERIFY(PosSettingTable(db).getValue("k").isEmpty());

        {
            SqlTransaction outer(db);
            QVERIFY(outer.begin());
            QVERIFY(insertRow(db, 2));
            {
                SqlTransaction inner(db);
                QVERIFY(inner.begin());
                QVERIFY(insertRow(db, 3));
                // Rolled back alone.
            }
            QVERIFY(PosSettingTable(db).setValue("k", R"({"a":"1"})", "1"));
            QVERIFY(outer.commit());
        }
        QCOMPARE(storedIds(), QStringList({ "1", "2" }));
        QCOMPARE(PosSettingTable(db).getValue("k"), QJsonObject({ { "a", "1" } }));
    }

    // Writes never join a transaction nobody will commit: one begun behind the layer's back, or
    // one the engine has rolled back already.
    void strayTransactionsAreNotJoined()
    {
        TempAppDir dir;
        createT();
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QVERIFY(db.exec("BEGIN"));
        SqlTransaction transaction(db);
        const SqlResult begun = transaction.begin();
        QCOMPARE(begun.code(), 1);
        QVERIFY2(begun.message().contains("within a transaction"), qPrintable(begun.text()));
        QVERIFY(db.exec("ROLLBACK"));

        SqlTransaction outer(db);
        QVERIFY(outer.begin());
        QVERIFY(db.exec("ROLLBACK")); // as the engine does after an I/O error
        SqlTransaction inner(db);
        QCOMPARE(inner.begin().code(), 4);
        QCOMPARE(outer.commit().code(), 4);
        QCOMPARE(storedIds(), QStringList({ "1" }));
    }

    // Closing leaves no lock and no statement behind, whoever still holds one; what is still held
    // fails cleanly afterwards.
    void closeReleasesEveryStatement()
    {
        TempAppDir dir;
        createT();
        SqlConnection db;
        QVERIFY(openPosDb(db));
        QVERIFY(insertRow(db, 2));
        SqlStatement reading = db.prepare(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
        QVERIFY(reading.next());
        SqlStatement kept = db.cached(QStringLiteral("SELECT count(*) FROM T"));
        QVERIFY(kept.next());
        QVERIFY(db.exec("BEGIN IMMEDIATE; INSERT INTO T VALUES (3, 'uncommitted')"));

        db.close();
        QVERIFY(!reading.isValid());
        QVERIFY(!reading.next());
        QCOMPARE(reading.result().code(), 21);
        QVERIFY(!kept.next());
        QCOMPARE(db.prepare(QStringLiteral("SELECT 1")).result().code(), 21);

        SqlConnection other;
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        QVERIFY(other.exec("BEGIN IMMEDIATE; INSERT INTO T VALUES (4, 'other'); COMMIT"));
        QCOMPARE(storedIds(), QStringList({ "1", "2", "4" }));
    }

    // A statement the connection keeps is prepared once and handed out again reset; one in use is
    // not handed out twice.
    void keptStatementsAreReused()
    {
        TempAppDir dir;
        createT();
        SqlConnection db;
        QVERIFY(openPosDb(db));
        const QString sql = QStringLiteral("SELECT S FROM T WHERE ID = ?");
        QStringList found;
        for (int round = 0; round < 3; ++round) {
            SqlStatement select = db.cached(sql);
            select.bindInt64(1, 1);
            QVERIFY(select.next());
            found << select.text(0);
            {
                SqlStatement nested = db.cached(sql); // the kept one is in use: a new one
                nested.bindInt64(1, 1);
                QVERIFY(nested.next());
            }
            // Left on its row: given back reset, so no read lock stays.
        }
        QCOMPARE(found, QStringList({ "stored before", "stored before", "stored before" }));
        SqlConnection other;
        QVERIFY(openPosDb(other));
        other.setBusyTimeout(0);
        QVERIFY(other.exec("BEGIN EXCLUSIVE; COMMIT"));

        // Values travel bound, whatever they hold; a list of the wrong length is refused.
        int changed = -1;
        QVERIFY(db.exec(QStringLiteral("UPDATE T SET S = ? WHERE ID = ?"),
            { QStringLiteral("it's' OR '1'='1"), 1 }, &changed));
        QCOMPARE(changed, 1);
        const SqlResult refused
            = db.exec(QStringLiteral("UPDATE T SET S = ? WHERE ID = ?"), { 1 }, &changed);
        QCOMPARE(refused.code(), 25);
        QCOMPARE(changed, 0);
        SqlStatement select = db.cached(sql);
        select.bindInt64(1, 1);
        QVERIFY(select.next());
        QCOMPARE(select.text(0), QStringLiteral("it's' OR '1'='1"));
    }
};

POS_TEST_GUILESS_MAIN(TestSqlLayer)
#include "tst_sqllayer.moc"
