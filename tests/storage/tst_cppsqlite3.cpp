/*
 * Exercises the CppSQLite3 wrapper. CppSQLite3DB opens and runs SQL; prepare returns a
 * CppSQLite3Statement, whose query gives a CppSQLite3Query that reads through that statement;
 * execQuery returns a query holding its own statement; getTable returns a CppSQLite3Table of
 * texts. Every failure is a CppSQLite3Exception whose message is NAME[code]: detail and that also
 * works as a std::exception. Failing actions are listed as DbAction data rows, run against a small
 * fixture table, and compared by message and code through thrownMessage. Other tests cover
 * defaults for NULL, binding, closing with live statements, busy timeouts against another lock,
 * tableExists, and text conversion in tables.
 */
#include "storage/CppSQLite3.h"
#include "storage/writelock.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

using DbAction = std::function<void(CppSQLite3DB &)>;
// Needed so that a std::function can be a QTest data column.
Q_DECLARE_METATYPE(DbAction)

namespace {

// Runs the action and returns the message it threw, or "" when it threw nothing.
QString thrownMessage(const std::function<void()> &action, int *code = nullptr)
{
    try {
        action();
    } catch (const CppSQLite3Exception &e) {
        if (code)
            *code = e.errorCode();
        return QString::fromUtf8(e.errorMessage());
    }
    return QString();
}

// Row 1 fills every column, and row 2 fills only id, leaving name, amount and data NULL for the
// default-value tests.
void openFixture(CppSQLite3DB &db, const QString &path)
{
    db.open(path);
    db.execute("create table t(id integer primary key, name text, amount real, data blob);"
               "insert into t values(1, 'one', 1.5, x'0102');"
               "insert into t values(2, null, null, null);");
}

} // namespace

class TestCppSQLite3 : public QObject
{
    Q_OBJECT

private slots:
    void exceptionText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // names is indexed by code, so its 26 entries must stay in SQLite's order from 0 to 25.
        const char *names[] = { "SQLITE_OK", "SQLITE_ERROR", "SQLITE_INTERNAL", "SQLITE_PERM",
            "SQLITE_ABORT", "SQLITE_BUSY", "SQLITE_LOCKED", "SQLITE_NOMEM", "SQLITE_READONLY",
            "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",
            "SQLITE_CANTOPEN", "SQLITE_PROTOCOL", "SQLITE_EMPTY", "SQLITE_SCHEMA", "SQLITE_TOOBIG",
            "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE", "SQLITE_NOLFS", "SQLITE_AUTH",
            "SQLITE_FORMAT", "SQLITE_RANGE" };
        for (int code = 0; code <= 25; ++code) {
            QTest::addRow("%d", code)
                << code << QStringLiteral("%1[%2]: detail").arg(names[code]).arg(code);
        }
        QTest::newRow("100") << 100 << "SQLITE_ROW[100]: detail";
        QTest::newRow("101") << 101 << "SQLITE_DONE[101]: detail";
        QTest::newRow("1000") << 1000 << "CPPSQLITE_ERROR[1000]: detail";
        // Codes the wrapper has no name for, including 26, the not-a-database code, which appears
        // again further down.
        QTest::newRow("26") << 26 << "UNKNOWN_ERROR[26]: detail";
        QTest::newRow("27") << 27 << "UNKNOWN_ERROR[27]: detail";
        QTest::newRow("-1") << -1 << "UNKNOWN_ERROR[-1]: detail";
        QTest::newRow("102") << 102 << "UNKNOWN_ERROR[102]: detail";
    }
    void exceptionText()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        const CppSQLite3Exception original(code, "detail");
        // Copying must keep both the code and the formatted text.
        const CppSQLite3Exception copy = original;
        QCOMPARE(copy.errorCode(), code);
        QCOMPARE(QString::fromUtf8(copy.errorMessage()), message);
    }

    void exceptionWithoutDetail()
    {
        // A null detail leaves nothing after the colon and space.
        QCOMPARE(QString::fromUtf8(CppSQLite3Exception(5, nullptr).errorMessage()),
            QStringLiteral("SQLITE_BUSY[5]: "));
    }

    void failures_data()
    {
        QTest::addColumn<DbAction>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The two wrapper messages that several rows share, both with code 1000.
        const QString notOpen = QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open");
        const QString noVm = QStringLiteral("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
        auto add = [](const char *name, DbAction action, int code, const QString &message) {
            QTest::newRow(name) << action << code << message;
        };

        // The closed-connection rows ignore the fixture and use a default-constructed CppSQLite3DB
        // that was never opened.
        add(
            "prepare on a closed connection",
            [](CppSQLite3DB &) { CppSQLite3DB().prepare("select 1"); }, 1000, notOpen);
        add(
            "execute on a closed connection",
            [](CppSQLite3DB &) { CppSQLite3DB().execute("select 1"); }, 1000, notOpen);
        add(
            "execQuery on a closed connection",
            [](CppSQLite3DB &) { CppSQLite3DB().execQuery("select 1"); }, 1000, notOpen);
        add(
            "closed after open",
            [](CppSQLite3DB &db) {
                db.close();
                db.queryInt("select 1");
            },
            1000, notOpen);
        add(
            "empty statement", [](CppSQLite3DB &) { CppSQLite3Statement().execute(); }, 1000,
            notOpen);
        add(
            "finalized statement",
            [](CppSQLite3DB &db) {
                CppSQLite3Statement statement = db.prepare("select 1");
                statement.finalize();
                statement.query();
            },
            1000, noVm);
        // After the move, the source holds no statement, so execute on it throws "Null Virtual
        // Machine pointer".
        add(
            "moved-from statement",
            [](CppSQLite3DB &db) {
                CppSQLite3Statement statement = db.prepare("delete from t");
                CppSQLite3Statement taker = std::move(statement);
                statement.execute();
            },
            1000, noVm);
        add(
            "empty query", [](CppSQLite3DB &) { CppSQLite3Query().atEnd(); }, 1000, noVm);
        add(
            "field index out of range",
            [](CppSQLite3DB &db) { db.execQuery("select id from t").textValue(1); }, 1000,
            "CPPSQLITE_ERROR[1000]: Invalid field index requested");
        // Field names are matched case-sensitively: id exists, but ID does not.
        add(
            "field name differs in case",
            [](CppSQLite3DB &db) { db.execQuery("select id from t").intValue("ID"); }, 1000,
            "CPPSQLITE_ERROR[1000]: Invalid field name requested");
        add(
            "scalar query without rows",
            [](CppSQLite3DB &db) { db.queryInt("select id from t where id = 99"); }, 1000,
            "CPPSQLITE_ERROR[1000]: Invalid scalar query");
        add(
            "unknown parameter name",
            [](CppSQLite3DB &db) { db.prepare("select :id").bindInt(":nope", 1); }, 1000,
            "CPPSQLITE_ERROR[1000]: Parameter ':nope' is not valid for this statement");
        add(
            "result table without results", [](CppSQLite3DB &) { CppSQLite3Table().rowCount(); },
            1000, "CPPSQLITE_ERROR[1000]: Null Results pointer");
        add(
            "result table row out of range",
            [](CppSQLite3DB &db) { db.getTable("select * from t").setRow(2); }, 1000,
            "CPPSQLITE_ERROR[1000]: Invalid row index requested");
        add(
            "result table unknown column",
            [](CppSQLite3DB &db) { db.getTable("select * from t").fieldText("nope"); }, 1000,
            "CPPSQLITE_ERROR[1000]: Invalid field name requested");

        add(
            "syntax error", [](CppSQLite3DB &db) { db.prepare("selec 1"); }, 1,
            "SQLITE_ERROR[1]: near \"selec\": syntax error");
        add(
            "exec error text", [](CppSQLite3DB &db) { db.execute("insert into nope values(1)"); },
            1, "SQLITE_ERROR[1]: no such table: nope");
        add(
            "get table error text", [](CppSQLite3DB &db) { db.getTable("select * from nope"); }, 1,
            "SQLITE_ERROR[1]: no such table: nope");
        add(
            "constraint in a statement",
            [](CppSQLite3DB &db) { db.prepare("insert into t(id) values(1)").execute(); }, 19,
            "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: t.id");
        // execute on a statement that yields a row throws, carrying SQLITE_OK and its text.
        add(
            "statement execute that returns rows",
            [](CppSQLite3DB &db) { db.prepare("select id from t").execute(); }, 0,
            "SQLITE_OK[0]: not an error");
        // -9223372036854775807 - 1 is the smallest 64-bit integer, which cannot be written as a
        // literal. Its absolute value, 2^63, does not fit, so abs fails with "integer overflow" on
        // the first step.
        add(
            "step error in execQuery",
            [](CppSQLite3DB &db) { db.execQuery("select abs(-9223372036854775807 - 1)"); }, 1,
            "SQLITE_ERROR[1]: integer overflow");
        add(
            "step error in an owned query's next",
            [](CppSQLite3DB &db) {
                // Row 1 steps fine, so execQuery succeeds; the error comes from next() when it
                // steps onto the second row.
                CppSQLite3Query query = db.execQuery(
                    "select abs(column1) from (values (1), (-9223372036854775807 - 1))");
                query.next();
            },
            1, "SQLITE_ERROR[1]: integer overflow");
        // The statement keeps and releases its statement; the failed cursor does not.
        add(
            "step error in a statement query's next",
            [](CppSQLite3DB &db) {
                CppSQLite3Statement statement = db.prepare(
                    "select abs(column1) from (values (1), (-9223372036854775807 - 1))");
                CppSQLite3Query query = statement.query();
                query.next();
            },
            1, "SQLITE_ERROR[1]: integer overflow");
        // "select ?" has one parameter, so index 2 gives SQLITE_RANGE (25) for every type.
        // bindInt64 shares bindInt's message.
        add(
            "bind text out of range",
            [](CppSQLite3DB &db) { db.prepare("select ?").bindText(2, "x"); }, 25,
            "SQLITE_RANGE[25]: Error binding string param");
        add(
            "bind int out of range", [](CppSQLite3DB &db) { db.prepare("select ?").bindInt(2, 1); },
            25, "SQLITE_RANGE[25]: Error binding int param");
        add(
            "bind int64 out of range",
            [](CppSQLite3DB &db) { db.prepare("select ?").bindInt64(2, 1); }, 25,
            "SQLITE_RANGE[25]: Error binding int param");
        add(
            "bind double out of range",
            [](CppSQLite3DB &db) { db.prepare("select ?").bindDouble(2, 1.0); }, 25,
            "SQLITE_RANGE[25]: Error binding double param");
        add(
            "bind blob out of range",
            [](CppSQLite3DB &db) {
                const unsigned char bytes[] = { 1 };
                db.prepare("select ?").bindBlob(2, bytes, 1);
            },
            25, "SQLITE_RANGE[25]: Error binding blob param");
        add(
            "bind null out of range", [](CppSQLite3DB &db) { db.prepare("select ?").bindNull(2); },
            25, "SQLITE_RANGE[25]: Error binding NULL param");
    }
    void failures()
    {
        QFETCH(DbAction, action);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Each data row gets a new temporary directory and a fresh fixture.
        TempAppDir dir;
        CppSQLite3DB db;
        openFixture(db, dir.appPath("pos.db"));
        int thrownCode = -1;
        // thrownCode starts at -1, so an action that throws nothing fails on both the message and
        // the code.
        QCOMPARE(thrownMessage([&] { action(db); }, &thrownCode), message);
        QCOMPARE(thrownCode, code);
    }

    void fileThatIsNotADatabaseFailsAtTheFirstStatement()
    {
        TempAppDir dir;
        QFile file(dir.appPath("pos.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' have no SQLite header.
        file.write(QByteArray(4096, 'x'));
        file.close();

        CppSQLite3DB db;
        // Opening does not read the header, so the failure waits for the first statement, and code
        // 26 is reported as UNKNOWN_ERROR.
        QCOMPARE(thrownMessage([&] { db.open(dir.appPath("pos.db")); }), QString());
        QCOMPARE(thrownMessage([&] { db.execQuery("select * from sqlite_master"); }),
            QStringLiteral("UNKNOWN_ERROR[26]: file is encrypted or is not a database"));
    }

    void nullReadsGiveTheCallersDefaults()
    {
        TempAppDir dir;
        CppSQLite3DB db;
        openFixture(db, dir.appPath("pos.db"));
        CppSQLite3Query query = db.execQuery("select * from t order by id");
        QVERIFY(!query.atEnd());
        QCOMPARE(query.intValue(0), 1);
        QCOMPARE(QByteArray(query.textValue("name")), QByteArray("one"));
        QCOMPARE(query.doubleValue("amount"), 1.5);
        int length = 0;
        const unsigned char *bytes = query.blobValue("data", length);
        // Blob bytes are valid only while the cursor stays on this row, so they are copied at
        // once.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes), length), QByteArray("\x01\x02"));

        query.next();
        QVERIFY(!query.atEnd());
        QVERIFY(query.isNull("name"));
        // Without a default, a NULL text reads as an empty string; with one, the default comes
        // back.
        QCOMPARE(QByteArray(query.textValue("name")), QByteArray(""));
        QCOMPARE(QByteArray(query.textValue("name", "none")), QByteArray("none"));
        QCOMPARE(query.intValue("amount", 7), 7);
        QCOMPARE(query.int64Value("amount", Q_INT64_C(1) << 40), Q_INT64_C(1) << 40);
        QCOMPARE(query.doubleValue("amount", 2.5), 2.5);

        query.next();
        QVERIFY(query.atEnd());

        // A query that finds nothing is at end at once; a read there gives the default.
        CppSQLite3Query none = db.execQuery("select id from t where id = 99");
        QVERIFY(none.atEnd());
        QCOMPARE(none.intValue(0, 9), 9);
    }

    void bindByIndexAndByName()
    {
        TempAppDir dir;
        CppSQLite3DB db;
        openFixture(db, dir.appPath("pos.db"));
        {
            CppSQLite3Statement insert
                = db.prepare("insert into t values(:id, :name, :amount, :data)");
            // 5000000000 does not fit in 32 bits, so it needs bindInt64.
            insert.bindInt64(":id", Q_INT64_C(5000000000));
            insert.bindText(":name", "它's");
            insert.bindDouble(":amount", 123456.78);
            insert.bindNull(":data");
            QCOMPARE(insert.execute(), 1);
            // The statement is executed again with new values by index. Index 3, amount, is not
            // rebound and keeps 123456.78, which the select then reads for row 6.
            insert.bindInt(1, 6);
            insert.bindText(2, "six");
            const unsigned char bytes[] = { 0, 1, 2 };
            insert.bindBlob(4, bytes, 3);
            QCOMPARE(insert.execute(), 1);
        }
        // Ordered by id, row 6 comes before row 5000000000.
        CppSQLite3Statement select = db.prepare("select * from t where id >= ? order by id");
        select.bindInt64(1, Q_INT64_C(6));
        CppSQLite3Query query = select.query();
        QCOMPARE(query.intValue(0), 6);
        QCOMPARE(query.doubleValue("amount"), 123456.78);
        query.next();
        QCOMPARE(query.int64Value("id"), Q_INT64_C(5000000000));
        QCOMPARE(QString::fromUtf8(query.textValue("name")), QStringLiteral("它's"));
        QVERIFY(query.isNull("data"));
        QCOMPARE(query.fieldName(1), "name");
        QCOMPARE(query.fieldDeclType(2), "REAL");
        // 2 is SQLite's code for a floating-point value.
        QCOMPARE(query.fieldType(2), 2);
    }

    void everythingReleasedBeforeCloseLetsCloseSucceed()
    {
        TempAppDir dir;
        CppSQLite3DB db;
        openFixture(db, dir.appPath("pos.db"));
        {
            CppSQLite3Statement statement = db.prepare("select name from t where id = ?");
            statement.bindInt(1, 1);
            CppSQLite3Query query = statement.query();
            QVERIFY(!query.atEnd());
            // A reassigned owning query releases the statement it held.
            CppSQLite3Query owned = db.execQuery("select 1");
            owned = db.execQuery("select 2");
            QCOMPARE(owned.intValue(0), 2);
            // Every statement, query and table here is released at the end of this scope, which
            // lets the close below succeed.
            CppSQLite3Table table = db.getTable("select * from t");
            QCOMPARE(table.rowCount(), 2);
        }
        QCOMPARE(thrownMessage([&] { db.close(); }), QString());
        QCOMPARE(thrownMessage([&] { db.execute("select 1"); }),
            QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
    }

    // Closing with statements still alive (a query being read, an open transaction) leaves no
    // lock and no uncommitted change behind; the statements are released afterwards, and the
    // file handle with the last of them.
    void closeWithLiveStatementsLeavesNothingOpen()
    {
        TempAppDir dir;
        const QString path = dir.appPath("pos.db");
        // Counts entries of /proc/self/fd, which are this process's open descriptors on Linux.
        // Only the equality before and after matters.
        const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
        const uint filesBefore = openFiles();
        CppSQLite3DB db;
        openFixture(db, path);
        {
            CppSQLite3Statement insert = db.prepare("insert into t(id, name) values(?, 'new')");
            CppSQLite3Query reading = db.execQuery("select id from t order by id");
            QVERIFY(!reading.atEnd());
            // begin immediate takes the write lock before the insert. The open transaction and the
            // live cursor are both still pending when close runs.
            db.execute("begin immediate");
            insert.bindInt(1, 3);
            QCOMPARE(insert.execute(), 1);

            // close succeeds despite the live statements and leaves the handle null.
            QCOMPARE(thrownMessage([&] { db.close(); }), QString());
            QVERIFY(db.handle() == nullptr);
            QCOMPARE(thrownMessage([&] { db.execute("select 1"); }),
                QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));

            // Another connection writes at once (no lock left) and never sees row 3.
            CppSQLite3DB other;
            other.open(path);
            // A zero timeout means any lock left by the closed connection would make this write
            // fail at once.
            other.setBusyTimeout(0);
            QCOMPARE(thrownMessage([&] {
                other.execute("begin immediate; insert into t(id) "
                              "values(4); commit;");
            }),
                QString());
            QCOMPARE(other.queryInt("select count(*) from t where id = 3"), 0);
            // The fixture's rows 1 and 2 plus row 4; row 3 was never committed.
            QCOMPARE(other.queryInt("select count(*) from t"), 3);
        }
        // The statements are gone, and with them the handle and its file.
        QCOMPARE(openFiles(), filesBefore);
        // close on a connection that is already closed does not throw.
        QCOMPARE(thrownMessage([&] { db.close(); }), QString());
    }

    // One handler for every failure at the edge of a cashier's action.
    void exceptionIsAStandardException()
    {
        TempAppDir dir;
        CppSQLite3DB db;
        openFixture(db, dir.appPath("pos.db"));
        try {
            db.execute("insert into no_such_table values(1)");
            QFAIL("no exception");
        } catch (const std::exception &e) {
            // what() returns the same NAME[code]: detail text as errorMessage.
            QCOMPARE(QString::fromUtf8(e.what()),
                QStringLiteral("SQLITE_ERROR[1]: no such table: no_such_table"));
            QVERIFY(dynamic_cast<const CppSQLite3Exception *>(&e));
        }
    }

    void tableExistsIgnoresCaseAndTakesAnyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("lower case") << "pos_order" << true;
        QTest::newRow("as created") << "POS_ORDER" << true;
        QTest::newRow("mixed case") << "Pos_Order" << true;
        QTest::newRow("other table") << "pos_orders" << false;
        QTest::newRow("apostrophe in the name") << "it's" << true;
        // The text is matched as a table name, so it finds nothing instead of changing the query.
        QTest::newRow("text that would change the SQL") << "x') or 1=1 --" << false;
        // A 300-character name in lower case matches the table created with 300 'A's.
        QTest::newRow("longer than 176 characters") << QString(300, 'a') << true;
    }
    void tableExistsIgnoresCaseAndTakesAnyName()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        CppSQLite3DB db;
        db.open(":memory:");
        db.execute("create table POS_ORDER(id integer); create table [it's](id integer);");
        db.execute(QByteArray("create table " + QByteArray(300, 'A') + "(id integer)").constData());
        QCOMPARE(db.tableExists(name.toUtf8().constData()), exists);
    }

    void openSetsUpTheConnection()
    {
        TempAppDir dir;
        CppSQLite3DB db;
        db.open(dir.appPath("pos.db"));
        QVERIFY(QFile::exists(dir.appPath("pos.db")));
        // open sets a 60000 ms busy timeout and in-memory temporary storage.
        QCOMPARE(db.queryInt("PRAGMA busy_timeout"), 60000);
        QCOMPARE(db.queryInt("PRAGMA temp_store"), 2); // memory
        db.setBusyTimeout(1234);
        QCOMPARE(db.queryInt("PRAGMA busy_timeout"), 1234);
        // Reopening keeps the timeout that setBusyTimeout set, 1234, rather than restoring 60000.
        db.open(dir.appPath("pos.db"));
        QCOMPARE(db.queryInt("PRAGMA busy_timeout"), 1234);
        QVERIFY(db.isAutoCommit());
        db.execute("create table t(a); insert into t values(1)");
        QCOMPARE(db.lastInsertRowId(), Q_INT64_C(1));
    }

    void writeWaitsForAnotherConnectionsLock()
    {
        TempAppDir dir;
        const QString path = dir.appPath("pos.db");
        CppSQLite3DB db;
        db.open(path);
        db.execute("create table t(a)");

        // Another holder takes the write lock on the same file and keeps it until releasedAt().
        WriteLockHolder other(path, 200);
        QVERIFY(other.isLocked());

        // Without a timeout the lock makes the write fail at once: the lock is real.
        db.setBusyTimeout(0);
        int code = 0;
        thrownMessage([&] { db.execute("insert into t values(1)"); }, &code);
        // 5 is SQLITE_BUSY.
        QCOMPARE(code, 5);

        db.setBusyTimeout(60000);
        QCOMPARE(thrownMessage([&] { db.execute("insert into t values(2)"); }), QString());
        // With a long timeout, the write waits and finishes no earlier than the other lock's
        // release.
        QVERIFY(std::chrono::steady_clock::now() >= other.releasedAt());
        // Only the second insert landed; the first failed on the lock.
        QCOMPARE(db.queryInt("select count(*) from t"), 1);
    }

    void resultTableReadsTexts()
    {
        CppSQLite3DB db;
        db.open(":memory:");
        // Every getTable value is text, so the numeric reads convert it. '12abc' reads as 12,
        // 'abc' as 0 (the default 9 applies only to NULL), and ' -3.5e1x' as -35 after skipping
        // the leading space and ignoring the trailing x. Row 1 reads '7' as 7 and '.5' as 0.5.
        CppSQLite3Table table
            = db.getTable("select '12abc' as a, 'abc' as b, ' -3.5e1x' as c, null as d union all "
                          "select '7', '.5', '', 'x'");
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.columnCount(), 4);
        QCOMPARE(table.intValue("a"), 12);
        QCOMPARE(table.intValue("b", 9), 0);
        QCOMPARE(table.doubleValue("c"), -35.0);
        QVERIFY(table.isNull("d"));
        QCOMPARE(table.intValue(3, 9), 9);
        QCOMPARE(QByteArray(table.textValue("d", "none")), QByteArray("none"));
        table.setRow(1);
        QCOMPARE(table.intValue(0), 7);
        QCOMPARE(table.doubleValue(1), 0.5);
        QCOMPARE(QByteArray(table.fieldText("d")), QByteArray("x"));
    }
};

POS_TEST_GUILESS_MAIN(TestCppSQLite3)
#include "tst_cppsqlite3.moc"
