// Local storage: how every part of the till reads and writes "pos.db".
//
// One layer, one error result. A SqlConnection is an open database; a SqlStatement is one
// statement prepared on it with bound values; SqlTransaction (SqlTransaction.h) groups writes.
// Every operation returns a SqlResult (SqlResult.h): success, or SQLite's code and text. Nothing
// here or in a table class throws. Statements live in src/storage/ only: the rest of the till
// calls the table classes (PosOrderTable, PosSettingTable, GoodsWriter, ...), which borrow a
// connection; the table helper (SqlTable.h) takes at most a condition with "?" placeholders.
//
// Connections: every thread has one connection of its own to "pos.db" (posDbConnection(), in
// posdbconnection.h with the rest of what is particular to the till's own file), opened
// at its first use and kept: on the GUI thread it is the long-lived connection of the look-ups,
// with their prepared statements. Table objects borrow it unless they are given another. A unit of
// work that holds a transaction over several steps (storing a finished sale, a goods download,
// preparing the file at start) opens a SqlConnection of its own and lends it to its tables.
//
//     // Using a table class: one result, nothing to catch.
//     const SqlResult marked = PosBankTable().setRefunded(traceNumber.toStdString());
//     if (!marked) // "[5] database is locked" after the busy timeout, ...
//         POS_LOG(QStringLiteral("银行卡交易记录保存失败:") + marked.text());
//
//     // Writing inside a table class, on the borrowed connection `db`:
//     SqlStatement update = db.prepare(QStringLiteral(
//         "UPDATE POS_BANK SET IS_REFUNDED = ? WHERE BANK_ORDER_ID = ?"));
//     update.bindInt64(1, 1).bindText(2, bankOrderId);
//     return update.run(&changes);
//
//     // Reading rows: step through them, then ask how it ended.
//     SqlStatement select = db.prepare(QStringLiteral("SELECT NAME FROM POS_CATEGORY"));
//     while (select.next())
//         names << select.text(0);
//     return select.result(); // a failed prepare, bind or step: the rows are not the whole answer
//
// Values always travel as bound parameters, never inside the SQL text.
#pragma once

#include "storage/SqlResult.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class QJsonObject;
class SqlStatement;

// How long a statement waits for another connection's lock before it fails with SQLITE_BUSY (5).
// A finished sale must not be lost because the goods sync or a report held the file for a while.
constexpr int DEFAULT_BUSY_TIMEOUT_MS = 60000;

class SqlConnection
{
public:
    enum class Mode {
        ReadWrite, // created when missing
        Existing, // read-write, not created
        ReadOnly,
    };

    SqlConnection();
    // Closes the connection (see close()).
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens the database file at `path` (":memory:" for a private in-memory one) through the
    // encrypting file layer (opendatabase.h): the key (when not empty) is set before the first
    // read, temporary data stays in memory, and the busy timeout applies (DEFAULT_BUSY_TIMEOUT_MS
    // unless set otherwise). An open connection is closed first. A wrong key is not noticed here:
    // the first statement that reads fails with 26, "file is encrypted or is not a database".
    SqlResult open(
        const QString &path, const QByteArray &key = QByteArray(), Mode mode = Mode::ReadWrite);
    // Rolls back an open transaction, finalises every statement of the connection (statement
    // objects still alive become invalid and report failures) and closes. Never fails.
    void close();

    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    // Why the connection is not open: the failure of the last open, or that it was closed.
    SqlResult notOpenResult() const;

    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Runs SQL text of one or more statements without values (DDL, PRAGMA); rows are ignored.
    SqlResult exec(const QString &sql);
    // Runs one statement with the values bound in order (see SqlStatement::bindValue); *changes
    // receives the rows it changed.
    SqlResult exec(const QString &sql, const QVariantList &values, int *changes = nullptr);

    // A new statement; a failed prepare shows in its result(). Exactly one statement: text after
    // the first (other than blanks and semicolons) fails the prepare.
    SqlStatement prepare(const QString &sql);
    SqlStatement prepare(const QByteArray &utf8);
    // The same, but kept prepared by the connection: when the returned statement goes it is reset
    // and kept for the next call with the same text, so a look-up or a row written again and
    // again is prepared once. A text whose kept statement is in use gets a new one.
    SqlStatement cached(const QString &sql);
    SqlStatement cached(const QByteArray &utf8);

    bool inTransaction() const;
    // Rows changed by the last INSERT, UPDATE or DELETE; all rows changed since the open.
    int changes() const;
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    // SQLite's text of the connection's last failure ("not an error" when there was none).
    QString errorMessage() const;

    // The SQLite handle, for the storage code below this layer (the key change, the backup copy)
    // and for tests; null while closed.
    sqlite3 *handle() const { return m_db; }

    // Changes with every open: what was made for one opening is not used with another.
    quint64 generation() const { return m_generation; }
    // A statement failed in a way after which the connection is not worth keeping (the file is
    // damaged, replaced or unreadable); posDbConnection() opens it again.
    bool isSpoilt() const { return m_spoilt; }

private:
    friend class SqlStatement;
    friend class SqlTransaction;

    struct Cached
    {
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };

    SqlResult failure(int code) const;
    void noteFailure(int code);
    void giveBack(sqlite3_stmt *statement);
    SqlStatement prepareStatement(const QByteArray &utf8, bool keep);

    sqlite3 *m_db = nullptr;
    QString m_path;
    int m_busyTimeoutMs = DEFAULT_BUSY_TIMEOUT_MS;
    SqlResult m_notOpen;
    quint64 m_generation = 0;
    bool m_spoilt = false;
    int m_transactions = 0; // SqlTransactions open on the connection
    QSet<SqlStatement *> m_statements; // alive, invalidated by close()
    QHash<QByteArray, Cached> m_cache;
};

class SqlStatement
{
public:
    // No statement: every operation fails with SQLITE_MISUSE.
    SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    // Finalises the statement (a kept one is reset and given back to its connection).
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool isValid() const { return m_statement != nullptr; }
    // How the statement has fared since it was prepared or last reset: success, or the first
    // failure of the prepare, a bind or a step.
    const SqlResult &result() const { return m_result; }

    // Binding, by 1-based index. A failed bind is kept in result() and fails the next run() or
    // next() without running anything.
    SqlStatement &bindInt64(int index, qint64 value);
    SqlStatement &bindDouble(int index, double value);
    // A null QString binds NULL.
    SqlStatement &bindText(int index, const QString &text);
    SqlStatement &bindUtf8(int index, const QByteArray &utf8);
    SqlStatement &bindBlob(int index, const void *bytes, int length);
    SqlStatement &bindNull(int index);
    // By the value's type: null -> NULL; bool and integers -> integer; double -> real; a byte
    // array -> its bytes as UTF-8 text; anything else -> its text.
    SqlStatement &bindValue(int index, const QVariant &value);
    // Every parameter in order; a list of another length than the statement's parameters is
    // refused with SQLITE_RANGE (25).
    SqlStatement &bindAll(const QVariantList &values);
    // Refuses the statement with SQLITE_RANGE (25) unless it has exactly `count` parameters.
    SqlStatement &expectParameters(int count);
    int parameterCount() const;
    // The index of a named parameter (":id"), 0 when the statement has none of that name.
    int parameterIndex(const char *name) const;

    // Runs the statement to its end (rows are skipped) and resets it for the next run, bindings
    // kept. *changes receives the rows it changed (triggers included).
    SqlResult run(int *changes = nullptr);
    // Steps to the next row: true on a row, false at the end or on a failure (see result()).
    bool next();
    // Ready to run again from the start: the bindings stay, a kept failure is forgotten (not that
    // of the prepare).
    void reset();
    void clearBindings();
    // Releases the statement now.
    void finalize();

    // The current row. Texts are UTF-8; utf8() and blob() are valid until the row moves.
    int columnCount() const;
    const char *columnName(int column) const;
    const char *columnDeclType(int column) const;
    // The first column of that name (case matters), -1 when there is none.
    int columnIndex(const char *name) const;
    // SQLite's type number: 1 integer, 2 real, 3 text, 4 blob, 5 NULL.
    int columnType(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    int int32(int column) const;
    double real(int column) const;
    QString text(int column) const;
    const char *utf8(int column) const;
    const void *blob(int column) const;
    int bytes(int column) const;
    // The row as a JSON object keyed by column name (the alias where the SQL gives one): texts as
    // strings, integers as digit strings, reals as strings with five decimals; NULL and blob
    // columns have no key.
    QJsonObject rowObject() const;

private:
    friend class SqlConnection;
    friend class CppSQLite3Statement;

    SqlStatement(SqlConnection *connection, sqlite3_stmt *statement, bool kept);
    // Another view of the same prepared statement, for a cursor that steps the statement of its
    // owner: it does not release the statement, and it becomes invalid when the owner releases
    // it. It must not outlive its owner.
    SqlStatement borrow() const;
    SqlStatement &bindFailed(int rc);
    void fail(int rc);
    void release();
    void invalidate();
    void adopt(SqlStatement &other);

    SqlConnection *m_connection = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_kept = false; // given back to the connection's cache instead of finalised
    bool m_owner = true; // false for a borrowed view
    bool m_atEnd = false;
    SqlResult m_result;
};
