// Cost of the page encryption: the same workload on a plain and on an encrypted database, in one
// run, with the ratio encrypted / plain per step. Every step opens its own connection, as the
// till's users do, so pages come from the operating system's cache and pass the codec.
//
//   bench_codec [directory] [rounds]     (default: a temporary directory, 3 rounds; best of each)
#include "storage/opendatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>

namespace {

// Sets both the size of the bulk insert and the id range of the look-ups; the single-row commits
// start at kRows + 1, so their ids never collide with the bulk rows' primary keys.
const int kRows = 100000;
const int kLookups = 10000;
const int kCommits = 1000;
// main passes this for the encrypted file and an empty array for the plain one, so the two runs
// differ only in the key given to openDatabase.
const QByteArray kKey = QByteArrayLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");

// A labelled piece of the workload; runWorkload times each run on a connection of its own to the
// same file.
struct Step
{
    const char *name;
    std::function<void(sqlite3 *)> run;
};

// SQLITE_DONE and SQLITE_ROW count as success too, because this also wraps sqlite3_step; any other
// code prints the connection's message and exits the process, so a failure in either database ends
// the benchmark without printing the table.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s failed: %s\n", what, databaseErrorMessage(db));
        std::exit(1);
    }
}

// With no callback, the rows of a SELECT are stepped through and discarded, which is how the scan
// step reads the whole table.
void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Every value follows from the id alone, so the plain and the encrypted database receive identical
// rows.
void bindRow(sqlite3_stmt *insert, int id)
{
    const QByteArray number = QByteArray::number(6900000000LL + id);
    const QByteArray name = QStringLiteral("商品 %1 规格").arg(id).toUtf8();
    // For id 1: 1 * 7919 % 100003 = 7919, so the spec is "spec-7919" repeated four times, 36
    // bytes; the product stays below 2^31 for every id used here (at most 101000).
    const QByteArray spec
        = QByteArray("spec-").append(QByteArray::number(id * 7919 % 100003)).repeated(4);
    sqlite3_bind_int(insert, 1, id);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because these QByteArrays are
    // gone when bindRow returns, before insertRows steps the statement.
    sqlite3_bind_text(insert, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    // For id 12345: 12345 % 5000 = 2345, times 10 gives 23450.
    sqlite3_bind_int(insert, 4, id % 5000 * 10);
    sqlite3_bind_text(insert, 5, spec.constData(), int(spec.size()), SQLITE_TRANSIENT);
}

// With oneTransaction false, each step runs in autocommit, so every row is a commit of its own;
// this is what the single-row commit step measures.
void insertRows(sqlite3 *db, int first, int count, bool oneTransaction)
{
    sqlite3_stmt *insert = nullptr;
    check(
        sqlite3_prepare_v2(db, "INSERT INTO POS_ITEM VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr),
        db, "prepare");
    if (oneTransaction)
        exec(db, "BEGIN");
    for (int id = first; id < first + count; ++id) {
        bindRow(insert, id);
        check(sqlite3_step(insert), db, "insert");
        // The reset lets the same statement run again; the next bindRow replaces all five
        // bindings.
        sqlite3_reset(insert);
    }
    if (oneTransaction)
        exec(db, "COMMIT");
    sqlite3_finalize(insert);
}

// Steps run in this order on one file, and the create step must come first because every later
// step reads POS_ITEM.
const Step kSteps[] = {
    { "bulk insert of 100,000 rows in one transaction",
        [](sqlite3 *db) {
            // No IF NOT EXISTS is needed: runWorkload deletes the file before the first step.
            exec(db,
                "CREATE TABLE POS_ITEM(ID INTEGER PRIMARY KEY, NUMBER TEXT, NAME TEXT, "
                "UNIT_PRICE INTEGER, SPEC_NAME TEXT)");
            insertRows(db, 1, kRows, true);
        } },
    { "10,000 primary-key look-ups",
        [](sqlite3 *db) {
            sqlite3_stmt *select = nullptr;
            check(sqlite3_prepare_v2(db, "SELECT NAME, UNIT_PRICE FROM POS_ITEM WHERE ID = ?", -1,
                      &select, nullptr),
                db, "prepare");
            // The fixed seed gives both databases the same ids in the same order.
            std::mt19937 random(42);
            std::uniform_int_distribution<int> id(1, kRows);
            for (int i = 0; i < kLookups; ++i) {
                // Every id in 1..kRows exists, so each step returns SQLITE_ROW; only the first
                // step per id is taken.
                sqlite3_bind_int(select, 1, id(random));
                check(sqlite3_step(select), db, "look-up");
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
        } },
    { "full-table scan",
        [](sqlite3 *db) {
            // The sum makes SQLite read NAME and SPEC_NAME of every row.
            exec(db, "SELECT sum(length(NAME) + UNIT_PRICE + length(SPEC_NAME)) FROM POS_ITEM");
        } },
    { "1,000 single-row commits", [](sqlite3 *db) { insertRows(db, kRows + 1, kCommits, false); } },
};
constexpr int kStepCount = int(sizeof kSteps / sizeof kSteps[0]);

// Runs every step on a new database; the time of each step in milliseconds.
QVector<double> runWorkload(const QString &path, const QByteArray &key)
{
    QFile::remove(path);
    QVector<double> times;
    for (const Step &step : kSteps) {
        sqlite3 *db = nullptr;
        // Each step reopens the file, so its pages are read through openDatabase's connection
        // again rather than reused from a previous connection.
        check(openDatabase(path, key, &db), db, "open");
        QElapsedTimer timer;
        timer.start();
        step.run(db);
        // Only step.run is timed; opening and closing stay outside the measurement.
        times << double(timer.nsecsElapsed()) / 1e6;
        sqlite3_close(db);
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Created even when a directory is given; it is removed when main returns.
    QTemporaryDir temporary;
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString directory = given.isEmpty() ? temporary.path() : given;
    // A non-numeric or zero argument gives atoi 0, which is raised to 1 round.
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    // 1e300 is the starting minimum, so the first round's times always replace it.
    QVector<double> plain(kStepCount, 1e300), encrypted(kStepCount, 1e300);
    for (int round = 0; round < rounds; ++round) {
        // Plain and encrypted alternate within each round, so both see similar machine conditions.
        const QVector<double> p = runWorkload(directory + "/plain.db", QByteArray());
        const QVector<double> e = runWorkload(directory + "/encrypted.db", kKey);
        for (int i = 0; i < kStepCount; ++i) {
            // The best time is kept per step independently, possibly from different rounds.
            plain[i] = qMin(plain[i], p[i]);
            encrypted[i] = qMin(encrypted[i], e[i]);
        }
    }
    QFile::remove(directory + "/plain.db");
    QFile::remove(directory + "/encrypted.db");

    std::printf(
        "%-48s %12s %12s %8s\n", "step (best of rounds)", "plain ms", "encrypted ms", "ratio");
    for (int i = 0; i < kStepCount; ++i)
        std::printf("%-48s %12.1f %12.1f %7.2fx\n", kSteps[i].name, plain[i], encrypted[i],
            encrypted[i] / plain[i]);
    return 0;
}
