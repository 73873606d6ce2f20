/*
 * Checks SqlTable's contract against a real pos.db. Each slot makes a fresh TempAppDir, builds
 * table T with createT, runs one group of table operations, and compares their returns, lastResult
 * codes and the log file with what is stored. Selected rows come back as QJsonArrays of objects
 * whose values are all strings; ids() reduces them to ID lists, and object() builds expected rows.
 * Return conventions under test: exec, update and deleteWhere give a change count or -1, sqlInsert
 * gives 0 or minus a SQLite code, and runStatement gives the SQLite code itself. Where the layer's
 * own reading could hide a fault, the test reads through CppSQLite3DB instead.
 */
#include "storage/CppSQLite3.h"
#include "storage/SqlTable.h"
#include "storage/writelock.h"
#include "support/guilesssetup.h"
#include "support/tempappdir.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

namespace {

// D is NOT NULL with default 7, so every row inserted without D reads back with D as "7", which
// the expected objects below rely on.
const char *const CREATE_T = "CREATE TABLE T (ID INTEGER PRIMARY KEY, I INTEGER, R REAL, "
                             "S TEXT, N TEXT, B BLOB, D INT NOT NULL DEFAULT 7)";

// pos.db with table T and the given rows (SQL value lists).
void createT(const QStringList &rows = QStringList())
{
    // Without a connection argument the table opens pos.db in the app directory; runStatement
    // answers with the SQLite code (0 on success), while exec answers with the change count (1 per
    // inserted row).
    SqlTable table(QStringLiteral("T"));
    QCOMPARE(table.runStatement(QLatin1String(CREATE_T)), 0);
    for (const QString &row : rows)
        QCOMPARE(
            table.exec(QStringLiteral("INSERT INTO T (ID, I, R, S, N, B) VALUES (%1)").arg(row)),
            1);
}

// Builds an expected row with string values only, because selects hand every value back as text.
QJsonObject object(std::initializer_list<QPair<QString, QString>> values)
{
    QJsonObject result;
    for (const auto &value : values)
        result.insert(value.first, value.second);
    return result;
}

// IDs arrive as text, so "4" becomes 4; a row without an ID key gives 0.
QList<int> ids(const QJsonArray &rows)
{
    QList<int> result;
    for (const QJsonValue &row : rows)
        result.append(row.toObject().value("ID").toString().toInt());
    return result;
}

} // namespace

class TestSqlTable : public QObject
{
    Q_OBJECT

private slots:
    // Errors are written to the daily log so that tests can search dir.logBytes() for SQLite's
    // message.
    void initTestCase() { TestSetup::logToDailyFile(); }

    void opensPosDbBesideTheExecutable()
    {
        TempAppDir dir;
        createT({ "1, 1, 1.0, 'a', null, null" });
        QVERIFY(QFile::exists(dir.appPath("pos.db")));
        // The second argument selects an in-memory database, which has no T, so the same select
        // that finds one row in the file fails here with code 1.
        SqlTable memory(QStringLiteral("T"), true);
        QVERIFY(memory.sqlSelect("*").isEmpty());
        QCOMPARE(memory.lastResult().code(), 1); // the in-memory database has no table T
        QCOMPARE(SqlTable(QStringLiteral("T")).sqlSelect("*").size(), 1);
    }

    void selectGivesEveryValueAsText()
    {
        TempAppDir dir;
        createT({ "1, 42, 0.1, '文本', null, x'00'", "2, -5, 12.5, '', null, null",
            "3, 9007199254740993, 1234567.891234, 'x', 'y', null" });
        SqlTable table(QStringLiteral("T"));
        const QJsonArray rows = table.sqlSelect("*");
        QCOMPARE(table.lastResult().code(), 0);
        QCOMPARE(rows.size(), 3);
        // Reals are formatted with five decimals (0.1 becomes "0.10000"), and N, being null, has
        // no key in the row.
        QCOMPARE(rows.at(0).toObject(),
            object({ { "ID", "1" }, { "I", "42" }, { "R", "0.10000" }, { "S", "文本" },
                { "D", "7" } }));
        QCOMPARE(rows.at(1).toObject(),
            object(
                { { "ID", "2" }, { "I", "-5" }, { "R", "12.50000" }, { "S", "" }, { "D", "7" } }));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this shows integers are not
        // passed through a double on their way to text.
        QCOMPARE(rows.at(2).toObject().value("I").toString(), QStringLiteral("9007199254740993"));
        QCOMPARE(rows.at(2).toObject().value("R").toString(), QStringLiteral("1234567.89123"));

        // Aliases name the keys; the connection carries the extension functions.
        QCOMPARE(table.sqlSelect("ID AS ITEM_ID, log(100) AS L", "ID = 1"),
            QJsonArray({ object({ { "ITEM_ID", "1" }, { "L", "4.60517" } }) }));
    }

    void selectClauses()
    {
        TempAppDir dir;
        createT(
            { "1, 10, 0, 'a', null, null", "2, 20, 0, 'b', null, null", "3, 30, 0, 'a', null, null",
                "4, 40, 0, 'b', null, null", "5, 50, 0, 'a', null, null" });
        SqlTable table(QStringLiteral("T"));
        QCOMPARE(ids(table.sqlSelect("")), QList<int>({ 1, 2, 3, 4, 5 }));
        // Descending order gives 5,4,3,2,1; the arguments 1, 2 skip one row and take two, leaving
        // 4,3.
        QCOMPARE(ids(table.sqlSelect("ID", "", "ORDER BY ID DESC", 1, 2)), QList<int>({ 4, 3 }));
        // A count of 0 means no limit, so all three 'a' rows come back.
        QCOMPARE(ids(table.sqlSelect("ID", "S = 'a'", "ORDER BY ID DESC", 0, 0)),
            QList<int>({ 5, 3, 1 }));
        // Bound 'a' and 10 match rows 3 and 5; skipping one leaves 5 even with room for five.
        QCOMPARE(ids(table.sqlSelect("*", "S = ? AND I > ?", { "a", 10 }, "ORDER BY ID", 1, 5)),
            QList<int>({ 5 }));
    }

    void updateStoresValuesExactly()
    {
        TempAppDir dir;
        createT({ "1, 1, 1.0, 'old', 'old', null", "2, 2, 2.0, 'keep', 'keep', null" });
        SqlTable table(QStringLiteral("T"));
        table.setText("S", QStringLiteral("服务器: it's 'quoted' -- ;"));
        table.setDouble("R", 123456.78);
        table.setInt64("I", -5);
        table.setText("N", QString());
        QCOMPARE(table.update("ID = 1"), 1);
        // A successful update consumes the set values, so a second update with nothing to set
        // fails with -1.
        QCOMPARE(table.update("ID = 1"), -1); // the map was emptied

        CppSQLite3DB db;
        db.open(dir.appPath("pos.db"));
        CppSQLite3Query row = db.execQuery("SELECT S, R, I, N, typeof(R) FROM T WHERE ID = 1");
        QCOMPARE(QString::fromUtf8(row.textValue(0)), QStringLiteral("服务器: it's 'quoted' -- ;"));
        QCOMPARE(row.doubleValue(1), 123456.78);
        QCOMPARE(row.int64Value(2), Q_INT64_C(-5));
        // A null QString set as text is stored as SQL NULL, not as an empty string.
        QVERIFY(row.isNull(3));
        QCOMPARE(QByteArray(row.textValue(4)), QByteArray("real"));
        // Row 2 must be untouched by the WHERE ID = 1 update.
        QCOMPARE(db.queryInt("SELECT count(*) FROM T WHERE S = 'keep' AND R = 2.0"), 1);
    }

    void outsideTextTravelsAsBoundArguments()
    {
        TempAppDir dir;
        createT({ "1, 1, 0, 'a''b', null, null", "2, 2, 0, 'x', null, null" });
        SqlTable table(QStringLiteral("T"));
        const QString hostile = QStringLiteral("' OR 1=1 --");
        // A bound value that matches nothing gives an empty result with code 0, not an error.
        QVERIFY(table.sqlSelect("*", "S = ?", { hostile }).isEmpty());
        QCOMPARE(table.lastResult().code(), 0);
        QCOMPARE(ids(table.sqlSelect("*", "S = ?", { "a'b" })), QList<int>({ 1 }));

        table.setText("N", hostile);
        QCOMPARE(table.update("S = ?", { "a'b" }), 1);
        QCOMPARE(table.deleteWhere("S = ?", { hostile }), 0);
        QCOMPARE(table.exec("UPDATE T SET I = I + ? WHERE ID = ?", { 10, 2 }), 1);
        QCOMPARE(table.sqlSelect("N, I", "ID IN (?, ?)", { 1, 2 }, "ORDER BY ID"),
            QJsonArray({ object({ { "N", hostile }, { "I", "1" } }), object({ { "I", "12" } }) }));

        // Arguments that do not match the placeholders are refused, not half bound.
        QCOMPARE(table.deleteWhere("ID = ?", { 1, 2 }), -1);
        // 25 is SQLITE_RANGE: one argument too many is refused before anything runs.
        QCOMPARE(table.lastResult().code(), 25);
        // Two statements with arguments are refused as a whole: the leading DELETE did not run, so
        // both rows remain.
        QCOMPARE(table.exec("DELETE FROM T; DELETE FROM T WHERE ID = ?", { 1 }), -1);
        QCOMPARE(table.sqlSelect("*").size(), 2);
    }

    void changeCountsAreThoseOfTheCall()
    {
        TempAppDir dir;
        createT(
            { "1, 1, 0, 'a', null, null", "2, 2, 0, 'a', null, null", "3, 3, 0, 'b', null, null" });
        SqlTable table(QStringLiteral("T"));
        table.setInt("I", 0);
        QCOMPARE(table.update("S = 'a'"), 2);
        table.setBool("I", true);
        // No matching row gives 0, which is distinct from the -1 of failure.
        QCOMPARE(table.update("S = 'none'"), 0);
        QCOMPARE(table.exec("UPDATE T SET I = 5 WHERE ID = 3"), 1);
        QCOMPARE(table.exec("bad sql"), -1);
        // The same bad SQL gives -1 from exec but SQLite's code 1 from runStatement.
        QCOMPARE(table.runStatement("bad sql"), 1);
        // An empty condition deletes every row, here all three.
        QCOMPARE(table.deleteWhere(""), 3);
        QCOMPARE(table.sqlSelect("*").size(), 0);
    }

    void insertResults()
    {
        TempAppDir dir;
        createT();
        SqlTable table(QStringLiteral("T"));
        // Nothing has been set, so there is nothing to insert.
        QCOMPARE(table.sqlInsert(), -1);

        table.setInt("ID", 1);
        table.setText("NO_SUCH_COLUMN", "x");
        // An unknown column fails the whole insert: no row is written, not even the ID.
        QVERIFY(table.sqlInsert() < 0);
        QCOMPARE(table.sqlSelect("*").size(), 0);

        // The failed insert emptied the map: only the new values are written.
        table.setInt("ID", 1);
        table.setText("S", "它's");
        table.setDouble("R", 0.1);
        QCOMPARE(table.sqlInsert(), 0);
        QCOMPARE(table.sqlSelect("*"),
            QJsonArray(
                { object({ { "ID", "1" }, { "R", "0.10000" }, { "S", "它's" }, { "D", "7" } }) }));

        table.setInt("ID", 1);
        // Same primary key again: SQLITE_CONSTRAINT (19) comes back negated.
        QCOMPARE(table.sqlInsert(), -19); // constraint
        // The failed insert emptied the map, so this call has nothing to insert.
        QCOMPARE(table.sqlInsert(), -1);
    }

    void insertWaitsForAConcurrentWriter()
    {
        TempAppDir dir;
        createT();
        SqlTable table(QStringLiteral("T"));
        // Another thread holds the exclusive lock for 200 ms; the insert must wait out the lock
        // rather than fail.
        WriteLockHolder other(dir.appPath("pos.db"), 200);
        QVERIFY(other.isLocked());

        table.setInt("ID", 7);
        table.setText("S", "finished order");
        QCOMPARE(table.sqlInsert(), 0);
        // releasedAt joins the holder's thread, so this proves the insert finished only after the
        // lock was given up.
        QVERIFY(std::chrono::steady_clock::now() >= other.releasedAt());
        QCOMPARE(ids(table.sqlSelect("ID")), QList<int>({ 7 }));
    }

    void failedSelectIsReportedAsAnError()
    {
        TempAppDir dir;
        // The smallest 64-bit integer is written as an expression; abs() of it overflows.
        createT({ "1, -9223372036854775807 - 1, 0, 'a', null, null", "2, 1, 0, 'b', null, null" });
        SqlTable table(QStringLiteral("T"));

        QVERIFY(table.sqlSelect("*", "S = 'none'").isEmpty());
        QCOMPARE(table.lastResult().code(), 0);

        QVERIFY(table.sqlSelect("NO_SUCH_COLUMN").isEmpty());
        QCOMPARE(table.lastResult().code(), 1);
        QVERIFY(table.lastResult().message().contains("no such column: NO_SUCH_COLUMN"));
        QVERIFY(dir.logBytes().contains("no such column: NO_SUCH_COLUMN"));

        // A failure after some rows gives no rows, not fewer.
        QVERIFY(table.sqlSelect("abs(I) AS A", "", "ORDER BY ID DESC").isEmpty());
        QVERIFY(table.lastResult().message().contains("integer overflow"));

        QVERIFY(SqlTable(QStringLiteral("MISSING")).sqlSelect("*").isEmpty());
        QVERIFY(dir.logBytes().contains("no such table: MISSING"));

        // A later successful select resets lastResult to 0.
        QCOMPARE(table.sqlSelect("ID").size(), 2);
        QCOMPARE(table.lastResult().code(), 0);
    }

    void withoutAConnectionEveryOperationFails()
    {
        TempAppDir dir;
        // A folder named pos.db makes opening fail.
        QVERIFY(QDir(dir.appDir()).mkdir("pos.db")); // a folder cannot be opened as the file
        SqlTable table(QStringLiteral("T"));
        QVERIFY(!table.connection().isOpen());
        // Negative, never the 1 of "one row changed".
        table.setInt("ID", 1);
        // 14 is SQLITE_CANTOPEN, negated by sqlInsert.
        QCOMPARE(table.sqlInsert(), -14);
        table.setInt("ID", 1);
        QCOMPARE(table.update(""), -1);
        QCOMPARE(table.deleteWhere(""), -1);
        QCOMPARE(table.exec("DELETE FROM T"), -1);
        QCOMPARE(table.exec("DELETE FROM T WHERE ID = ?", { 1 }), -1);
        // runStatement reports the open failure as the positive code 14.
        QCOMPARE(table.runStatement("DELETE FROM T"), 14);
        QVERIFY(table.sqlSelect("*").isEmpty());
        QCOMPARE(table.lastResult().code(), 14);
        QVERIFY(table.tableInfo().isEmpty());
        // The log names the path that could not be opened.
        QVERIFY(dir.logBytes().contains("/app/pos.db"));
    }

    void tableInfoListsTheColumns()
    {
        TempAppDir dir;
        createT();
        const QJsonArray columns = SqlTable(QStringLiteral("T")).tableInfo();
        QCOMPARE(columns.size(), 7);
        QCOMPARE(columns.at(0).toObject(),
            object({ { "cid", "0" }, { "name", "ID" }, { "type", "INTEGER" }, { "notnull", "0" },
                { "pk", "1" } }));
        QCOMPARE(columns.at(6).toObject(),
            object({ { "cid", "6" }, { "name", "D" }, { "type", "INT" }, { "notnull", "1" },
                { "dflt_value", "7" }, { "pk", "0" } }));
        SqlTable missing(QStringLiteral("MISSING"));
        QVERIFY(missing.tableInfo().isEmpty());
        // Unlike sqlSelect on a missing table, tableInfo gives an empty list with code 0.
        QCOMPARE(missing.lastResult().code(), 0);
    }
};

POS_TEST_GUILESS_MAIN(TestSqlTable)
#include "tst_sqltable.moc"
