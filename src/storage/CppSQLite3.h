// The object wrapper over SQLite: a connection, a prepared statement, a row cursor, a result held
// in memory, and the one exception type through which every failure of the wrapper is reported.
// It is built on the till's storage layer (SqlConnection.h): the connection is a SqlConnection,
// a statement a SqlStatement, and every failure is that layer's SqlResult thrown as a
// CppSQLite3Exception. The till's own tables use the layer directly and never throw; the wrapper
// keeps the throwing interface for code written against it.
//
// Objects of this layer are used by one thread at a time. Closing a connection releases every
// statement and cursor made on it (they fail with "Null Virtual Machine pointer" afterwards). Text
// values are UTF-8 and valid until the cursor moves.
#pragma once

#include "storage/SqlConnection.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Query;
class CppSQLite3Statement;
class CppSQLite3Table;

// The code of failures found by this layer itself rather than by SQLite.
constexpr int CPPSQLITE_ERROR = 1000;

// A std::exception, so that one handler at the edge of a cashier's action catches it with any
// other failure; what() is the message.
class CppSQLite3Exception : public std::exception
{
public:
    // The message becomes "<code name>[<code>]: <detail>"; a null detail counts as "".
    CppSQLite3Exception(int errorCode, const char *detail);
    ~CppSQLite3Exception() override;

    int errorCode() const { return m_errorCode; }
    const char *errorMessage() const { return m_message.c_str(); }
    const char *what() const noexcept override { return m_message.c_str(); }

    // "SQLITE_OK" ... "SQLITE_RANGE", "SQLITE_ROW", "SQLITE_DONE", "CPPSQLITE_ERROR" or
    // "UNKNOWN_ERROR" for any other code.
    static const char *codeName(int code);

private:
    int m_errorCode;
    std::string m_message;
};

class CppSQLite3DB
{
public:
    CppSQLite3DB();
    virtual ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB &) = delete;
    CppSQLite3DB &operator=(const CppSQLite3DB &) = delete;

    // Opens (and creates when missing) the file; the path is in the local 8-bit encoding. A
    // non-empty key is set on the connection before the first read. Sets the busy timeout.
    void open(const char *path, const char *key = nullptr);
    void open(const QString &path, const QString &key = QString());
    // Closes the connection and never fails: an open transaction is rolled back and statements
    // still alive are released, so no lock and no file handle stays behind.
    void close();
    // The connection of the storage layer underneath, for a SqlTransaction.
    SqlConnection &connection() { return m_connection; }
    // The SQLite handle; null while closed.
    sqlite3 *handle() const { return m_connection.handle(); }

    CppSQLite3Statement prepare(const char *sql);
    // Runs one or more statements that return no rows; returns the rows changed by the last one.
    int execute(const char *sql);
    int execUpdate(const char *sql) { return execute(sql); }
    // A query on its first row, or at end when there is none. It owns its statement.
    CppSQLite3Query execQuery(const char *sql);
    // Column 0 of the first row as int, or nullValue when that value is NULL.
    int queryInt(const char *sql, int nullValue = 0);
    // Whether a table of that name exists, ignoring case.
    bool tableExists(const char *table);
    CppSQLite3Table getTable(const char *sql);

    // Stores the timeout and applies it at once when open; every open applies it too.
    void setBusyTimeout(int milliseconds);
    std::int64_t lastInsertRowId();
    bool isAutoCommit();

private:
    void checkDB() const;

    SqlConnection m_connection;
};

class CppSQLite3Statement
{
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(SqlConnection *connection, SqlStatement statement);
    // Moving hands the prepared statement over and leaves the source empty.
    CppSQLite3Statement(CppSQLite3Statement &&other) noexcept;
    CppSQLite3Statement &operator=(CppSQLite3Statement &&other) noexcept;
    virtual ~CppSQLite3Statement();

    // Runs the statement once (it must return no rows) and resets it; returns the rows changed.
    int execute();
    // Runs the statement and returns a cursor over it on the first row or at end. The cursor does
    // not own the statement and must not outlive this object.
    CppSQLite3Query query();

    void bindText(int index, const char *text);
    void bindInt(int index, int value);
    void bindInt64(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindBlob(int index, const unsigned char *bytes, int length);
    void bindNull(int index);
    // Parameter names are as written in the SQL text, prefix included (":id", "@name", "$x").
    void bindText(const char *name, const char *text);
    void bindInt(const char *name, int value);
    void bindInt64(const char *name, std::int64_t value);
    void bindDouble(const char *name, double value);
    void bindBlob(const char *name, const unsigned char *bytes, int length);
    void bindNull(const char *name);
    int parameterIndex(const char *name) const;

    void reset();
    void finalize();

private:
    void checkDB() const;
    void checkVM() const;
    void checkBind(const char *detail);

    SqlConnection *m_connection = nullptr;
    SqlStatement m_statement;
};

class CppSQLite3Query
{
public:
    CppSQLite3Query() = default;
    // Over a statement of its own (ownsVm) or a view of a CppSQLite3Statement's statement.
    CppSQLite3Query(SqlStatement statement, bool atEnd, bool ownsVm);
    CppSQLite3Query(CppSQLite3Query &&other) noexcept;
    // Releases this query's own statement (failures swallowed), then takes the other's over.
    CppSQLite3Query &operator=(CppSQLite3Query &&other) noexcept;
    virtual ~CppSQLite3Query();

    bool atEnd() const;
    void next();
    int columnCount() const;

    int fieldIndex(const char *name) const;
    const char *fieldName(int column) const;
    const char *fieldDeclType(int column) const;
    // SQLite's type number: 1 integer, 2 real, 3 text, 4 blob, 5 NULL.
    int fieldType(int column) const;
    const char *fieldText(int column) const;

    // Typed reads: nullValue when the column is NULL, else SQLite's conversion of the value.
    int intValue(int column, int nullValue = 0) const;
    int intValue(const char *name, int nullValue = 0) const;
    std::int64_t int64Value(int column, std::int64_t nullValue = 0) const;
    std::int64_t int64Value(const char *name, std::int64_t nullValue = 0) const;
    double doubleValue(int column, double nullValue = 0.0) const;
    double doubleValue(const char *name, double nullValue = 0.0) const;
    const char *textValue(int column, const char *nullValue = "") const;
    const char *textValue(const char *name, const char *nullValue = "") const;
    bool isNull(int column) const;
    bool isNull(const char *name) const;
    const unsigned char *blobValue(int column, int &length) const;
    const unsigned char *blobValue(const char *name, int &length) const;

    // Releases the statement when this query owns it.
    void finalize();

private:
    void checkVM() const;
    void checkIndex(int column) const;

    SqlStatement m_statement;
    bool m_atEnd = true;
    int m_columns = 0;
    bool m_ownsVm = false;
};

// A whole result held in memory. Values are texts; rows are chosen with setRow.
class CppSQLite3Table
{
public:
    CppSQLite3Table() = default;
    CppSQLite3Table(char **results, int rows, int columns);
    CppSQLite3Table(CppSQLite3Table &&other) noexcept;
    CppSQLite3Table &operator=(CppSQLite3Table &&other) noexcept;
    virtual ~CppSQLite3Table();

    int rowCount() const;
    int columnCount() const;
    void setRow(int row);

    const char *fieldText(int column) const;
    const char *fieldText(const char *name) const;
    bool isNull(int column) const;
    bool isNull(const char *name) const;
    // The leading decimal number of the value's text (0 when it does not begin with one), or
    // nullValue when the value is NULL.
    int intValue(int column, int nullValue = 0) const;
    int intValue(const char *name, int nullValue = 0) const;
    double doubleValue(int column, double nullValue = 0.0) const;
    double doubleValue(const char *name, double nullValue = 0.0) const;
    const char *textValue(int column, const char *nullValue = "") const;
    const char *textValue(const char *name, const char *nullValue = "") const;

private:
    void checkResults() const;
    int columnIndex(const char *name) const;

    char **m_results = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    int m_currentRow = 0;
};
