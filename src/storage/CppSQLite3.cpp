/*
 * Wraps an SQLite connection in classes that throw a CppSQLite3Exception on every failure. A
 * database object opens, prepares and runs SQL; statements bind parameters and can be run again;
 * queries walk a result row by row; tables hold a whole result as text in memory. Each exception
 * carries a code and a message of the form "NAME[code]: detail". A query from execQuery owns its
 * statement, while one from a statement's query() borrows it with ownsVm false. Tables take the
 * buffer of sqlite3_get_table and free it when destroyed.
 */
#include "storage/CppSQLite3.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Errors that this wrapper finds itself, rather than SQLite reporting them, all use
// CPPSQLITE_ERROR as their code.
[[noreturn]] void fail(const char *detail)
{
    throw CppSQLite3Exception(CPPSQLITE_ERROR, detail);
}

// Carries the code and message of a failed SqlResult, with the message converted to UTF-8 bytes
// for the exception.
[[noreturn]] void failWith(const SqlResult &result)
{
    throw CppSQLite3Exception(result.code(), result.message().toUtf8().constData());
}

// Column 0 of a query's current row as int, for the scalar queries.
int scalarInt(const CppSQLite3Query &query, int nullValue)
{
    // No row or no column throws, so an empty result is an error and not nullValue; nullValue only
    // covers a row whose first column is NULL.
    if (query.atEnd() || query.columnCount() < 1)
        fail("Invalid scalar query");
    return query.intValue(0, nullValue);
}

} // namespace

// ---- CppSQLite3Exception
// -------------------------------------------------------------------------

CppSQLite3Exception::CppSQLite3Exception(int errorCode, const char *detail)
    : m_errorCode(errorCode)
{
    // Example: code 5 with detail "database is locked" gives "SQLITE_BUSY[5]: database is locked";
    // a null detail leaves nothing after the colon.
    m_message = std::string(codeName(errorCode)) + '[' + std::to_string(errorCode)
        + "]: " + (detail ? detail : "");
}

CppSQLite3Exception::~CppSQLite3Exception() = default;

const char *CppSQLite3Exception::codeName(int code)
{
    static const char *const names[] = { "SQLITE_OK", "SQLITE_ERROR", "SQLITE_INTERNAL",
        "SQLITE_PERM", "SQLITE_ABORT", "SQLITE_BUSY", "SQLITE_LOCKED", "SQLITE_NOMEM",
        "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT", "SQLITE_NOTFOUND",
        "SQLITE_FULL", "SQLITE_CANTOPEN", "SQLITE_PROTOCOL", "SQLITE_EMPTY", "SQLITE_SCHEMA",
        "SQLITE_TOOBIG", "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE", "SQLITE_NOLFS",
        "SQLITE_AUTH", "SQLITE_FORMAT", "SQLITE_RANGE" };
    // For 0 through 25 a code equals its position in the table, so it indexes the table directly;
    // other codes go to the switch, and any code not listed there reads as UNKNOWN_ERROR.
    if (code >= 0 && code < int(sizeof(names) / sizeof(names[0])))
        return names[code];
    switch (code) {
    case SQLITE_ROW:
        return "SQLITE_ROW";
    case SQLITE_DONE:
        return "SQLITE_DONE";
    case CPPSQLITE_ERROR:
        return "CPPSQLITE_ERROR";
    default:
        return "UNKNOWN_ERROR";
    }
}

// ---- CppSQLite3DB
// ---------------------------------------------------------------------------------

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() = default;

void CppSQLite3DB::open(const char *path, const char *key)
{
    // The path is decoded from the local 8-bit encoding and the key from UTF-8; the QString
    // overload then encodes the key back to UTF-8 bytes.
    open(QString::fromLocal8Bit(path), QString::fromUtf8(key));
}

void CppSQLite3DB::open(const QString &path, const QString &key)
{
    // A failed open throws with the connection's code and message.
    const SqlResult opened = m_connection.open(path, key.toUtf8());
    if (!opened)
        failWith(opened);
}

void CppSQLite3DB::close()
{
    m_connection.close();
}

void CppSQLite3DB::checkDB() const
{
    // Every method that uses the connection checks this first, except open, close and
    // setBusyTimeout, so a closed database throws before SQLite is reached.
    if (!m_connection.isOpen())
        fail("Database not open");
}

CppSQLite3Statement CppSQLite3DB::prepare(const char *sql)
{
    checkDB();
    // Prepare failures throw here, so a returned statement always holds a valid prepared
    // statement, along with a pointer to this connection.
    SqlStatement statement = m_connection.prepare(QByteArray(sql));
    if (!statement.isValid())
        failWith(statement.result());
    return CppSQLite3Statement(&m_connection, std::move(statement));
}

int CppSQLite3DB::execute(const char *sql)
{
    checkDB();
    const SqlResult done = m_connection.exec(QString::fromUtf8(sql));
    if (!done)
        failWith(done);
    // The answer is the connection's change count, read right after the run.
    return m_connection.changes();
}

CppSQLite3Query CppSQLite3DB::execQuery(const char *sql)
{
    checkDB();
    SqlStatement statement = m_connection.prepare(QByteArray(sql));
    if (!statement.isValid())
        failWith(statement.result());
    // The first step runs here, so the returned query already sits on its first row, or is at its
    // end when the result is empty; a failing first step throws instead.
    const bool row = statement.next();
    if (!row && !statement.result())
        failWith(statement.result());
    // true: this query owns its statement, unlike one from CppSQLite3Statement::query().
    return CppSQLite3Query(std::move(statement), !row, true);
}

int CppSQLite3DB::queryInt(const char *sql, int nullValue)
{
    // The temporary query is read and released within this call; NULL in column 0 answers
    // nullValue and no row throws.
    return scalarInt(execQuery(sql), nullValue);
}

bool CppSQLite3DB::tableExists(const char *table)
{
    CppSQLite3Statement statement
        = prepare("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)");
    statement.bindText(1, table);
    // count(*) always yields one row, so an absent table answers false and does not throw.
    return scalarInt(statement.query(), 0) > 0;
}

CppSQLite3Table CppSQLite3DB::getTable(const char *sql)
{
    checkDB();
    char **results = nullptr;
    int rows = 0, columns = 0;
    char *error = nullptr;
    // The buffer holds the column names followed by every row as text; the CppSQLite3Table built
    // below takes it over.
    const int rc = sqlite3_get_table(handle(), sql, &results, &rows, &columns, &error);
    if (rc != SQLITE_OK) {
        // Code 26 reads as the connection's messages do.
        const std::string detail = rc == SQLITE_NOTADB ? m_connection.errorMessage().toStdString()
                                                       : std::string(error ? error : "");
        // The error text was copied into detail before being freed, and the exception is built
        // from that copy.
        sqlite3_free(error);
        throw CppSQLite3Exception(rc, detail.c_str());
    }
    return CppSQLite3Table(results, rows, columns);
}

void CppSQLite3DB::setBusyTimeout(int milliseconds)
{
    m_connection.setBusyTimeout(milliseconds);
}

std::int64_t CppSQLite3DB::lastInsertRowId()
{
    checkDB();
    return m_connection.lastInsertRowId();
}

bool CppSQLite3DB::isAutoCommit()
{
    checkDB();
    // Auto-commit is reported as the opposite of being inside a transaction.
    return !m_connection.inTransaction();
}

// ---- CppSQLite3Statement
// --------------------------------------------------------------------------

CppSQLite3Statement::CppSQLite3Statement(SqlConnection *connection, SqlStatement statement)
    : m_connection(connection)
    , m_statement(std::move(statement))
{ }

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement &&other) noexcept
    : m_connection(other.m_connection)
    , m_statement(std::move(other.m_statement))
{ }

CppSQLite3Statement &CppSQLite3Statement::operator=(CppSQLite3Statement &&other) noexcept
{
    if (this != &other) {
        // A statement this object still holds is released, not leaked.
        m_connection = other.m_connection;
        m_statement = std::move(other.m_statement);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() = default;

void CppSQLite3Statement::checkDB() const
{
    if (!m_connection)
        fail("Database not open");
}

void CppSQLite3Statement::checkVM() const
{
    if (!m_statement.isValid())
        fail("Null Virtual Machine pointer");
}

int CppSQLite3Statement::execute()
{
    checkDB();
    checkVM();
    if (m_statement.next()) {
        // A row is a failure: this call is for statements that return none.
        m_statement.reset();
        throw CppSQLite3Exception(SQLITE_OK, sqlite3_errstr(SQLITE_OK));
    }
    // The result is read before the reset, so the outcome of this run is what gets reported.
    const SqlResult result = m_statement.result();
    m_statement.reset(); // ready to run again
    if (!result)
        failWith(result);
    // Answers the change count of the connection this statement was prepared on.
    return m_connection->changes();
}

CppSQLite3Query CppSQLite3Statement::query()
{
    checkDB();
    checkVM();
    // The reset comes first, so each query() runs the statement again from its first row.
    m_statement.reset();
    // The cursor borrows the statement and the query is made with ownsVm false, so finishing the
    // query does not end this object's statement.
    SqlStatement cursor = m_statement.borrow();
    const bool row = cursor.next();
    if (!row && !cursor.result())
        failWith(cursor.result());
    return CppSQLite3Query(std::move(cursor), !row, false);
}

void CppSQLite3Statement::checkBind(const char *detail)
{
    // Every bind method runs through here and reads the statement's result right after binding.
    const SqlResult bound = m_statement.result();
    if (bound)
        return;
    m_statement.reset(); // the failure is reported here, not again at the next run
    throw CppSQLite3Exception(bound.code(), detail);
}

void CppSQLite3Statement::bindText(int index, const char *text)
{
    checkVM();
    // A null text binds SQL NULL, not an empty string.
    if (text)
        m_statement.bindUtf8(index, QByteArray(text));
    else
        m_statement.bindNull(index);
    checkBind("Error binding string param");
}

void CppSQLite3Statement::bindInt(int index, int value)
{
    checkVM();
    // The int is widened and bound as a 64-bit integer, the same call bindInt64 makes.
    m_statement.bindInt64(index, value);
    checkBind("Error binding int param");
}

void CppSQLite3Statement::bindInt64(int index, std::int64_t value)
{
    checkVM();
    m_statement.bindInt64(index, value);
    checkBind("Error binding int param");
}

void CppSQLite3Statement::bindDouble(int index, double value)
{
    checkVM();
    m_statement.bindDouble(index, value);
    checkBind("Error binding double param");
}

void CppSQLite3Statement::bindBlob(int index, const unsigned char *bytes, int length)
{
    checkVM();
    m_statement.bindBlob(index, bytes, length);
    checkBind("Error binding blob param");
}

void CppSQLite3Statement::bindNull(int index)
{
    checkVM();
    m_statement.bindNull(index);
    checkBind("Error binding NULL param");
}

void CppSQLite3Statement::bindText(const char *name, const char *text)
{
    // Each named form resolves the name first, so an unknown name throws before anything is bound.
    bindText(parameterIndex(name), text);
}

void CppSQLite3Statement::bindInt(const char *name, int value)
{
    bindInt(parameterIndex(name), value);
}

void CppSQLite3Statement::bindInt64(const char *name, std::int64_t value)
{
    bindInt64(parameterIndex(name), value);
}

void CppSQLite3Statement::bindDouble(const char *name, double value)
{
    bindDouble(parameterIndex(name), value);
}

void CppSQLite3Statement::bindBlob(const char *name, const unsigned char *bytes, int length)
{
    bindBlob(parameterIndex(name), bytes, length);
}

void CppSQLite3Statement::bindNull(const char *name)
{
    bindNull(parameterIndex(name));
}

int CppSQLite3Statement::parameterIndex(const char *name) const
{
    checkVM();
    const int index = m_statement.parameterIndex(name);
    // Index 0 means the name matched no parameter; valid indexes start at 1.
    if (index == 0) {
        const std::string detail
            = std::string("Parameter '") + (name ? name : "") + "' is not valid for this statement";
        fail(detail.c_str());
    }
    return index;
}

void CppSQLite3Statement::reset()
{
    checkVM();
    m_statement.reset();
}

void CppSQLite3Statement::finalize()
{
    // Unlike reset, finalize does not check the statement first.
    m_statement.finalize();
}

// ---- CppSQLite3Query
// ------------------------------------------------------------------------------

CppSQLite3Query::CppSQLite3Query(SqlStatement statement, bool atEnd, bool ownsVm)
    : m_statement(std::move(statement))
    , m_atEnd(atEnd)
    , m_columns(m_statement.columnCount())
    , m_ownsVm(ownsVm)
{ }

// The moved-from query gives up ownership, so only one of the two releases the statement.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query &&other) noexcept
    : m_statement(std::move(other.m_statement))
    , m_atEnd(other.m_atEnd)
    , m_columns(other.m_columns)
    , m_ownsVm(other.m_ownsVm)
{
    other.m_ownsVm = false;
}

CppSQLite3Query &CppSQLite3Query::operator=(CppSQLite3Query &&other) noexcept
{
    if (this != &other) {
        // This query's own statement is released first.
        m_statement = std::move(other.m_statement);
        m_atEnd = other.m_atEnd;
        m_columns = other.m_columns;
        m_ownsVm = other.m_ownsVm;
        other.m_ownsVm = false;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() = default;

void CppSQLite3Query::checkVM() const
{
    if (!m_statement.isValid())
        fail("Null Virtual Machine pointer");
}

void CppSQLite3Query::checkIndex(int column) const
{
    checkVM();
    // m_columns is the count taken when the query was made; with 3 columns, indexes 0 to 2 pass
    // and 3 throws.
    if (column < 0 || column >= m_columns)
        fail("Invalid field index requested");
}

bool CppSQLite3Query::atEnd() const
{
    checkVM();
    return m_atEnd;
}

void CppSQLite3Query::next()
{
    checkVM();
    if (m_statement.next())
        return;
    const SqlResult result = m_statement.result();
    // A plain end of rows marks the cursor finished and keeps the statement, so atEnd still
    // answers.
    if (result) {
        m_atEnd = true;
        return;
    }
    // The cursor ends with the failure. A statement object that owns the statement keeps it and
    // releases it exactly once.
    m_statement.finalize();
    failWith(result);
}

int CppSQLite3Query::columnCount() const
{
    checkVM();
    return m_columns;
}

int CppSQLite3Query::fieldIndex(const char *name) const
{
    checkVM();
    // A negative index means no column has that name.
    const int column = m_statement.columnIndex(name);
    if (column < 0)
        fail("Invalid field name requested");
    return column;
}

const char *CppSQLite3Query::fieldName(int column) const
{
    checkIndex(column);
    return m_statement.columnName(column);
}

const char *CppSQLite3Query::fieldDeclType(int column) const
{
    checkIndex(column);
    return m_statement.columnDeclType(column);
}

int CppSQLite3Query::fieldType(int column) const
{
    checkIndex(column);
    return m_statement.columnType(column);
}

const char *CppSQLite3Query::fieldText(int column) const
{
    checkIndex(column);
    return m_statement.utf8(column);
}

// fieldType does the index check, so each typed read throws on a bad column before reading
// anything; a NULL field answers nullValue.
int CppSQLite3Query::intValue(int column, int nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : m_statement.int32(column);
}

int CppSQLite3Query::intValue(const char *name, int nullValue) const
{
    return intValue(fieldIndex(name), nullValue);
}

std::int64_t CppSQLite3Query::int64Value(int column, std::int64_t nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : m_statement.int64(column);
}

std::int64_t CppSQLite3Query::int64Value(const char *name, std::int64_t nullValue) const
{
    return int64Value(fieldIndex(name), nullValue);
}

double CppSQLite3Query::doubleValue(int column, double nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : m_statement.real(column);
}

double CppSQLite3Query::doubleValue(const char *name, double nullValue) const
{
    return doubleValue(fieldIndex(name), nullValue);
}

const char *CppSQLite3Query::textValue(int column, const char *nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : m_statement.utf8(column);
}

const char *CppSQLite3Query::textValue(const char *name, const char *nullValue) const
{
    return textValue(fieldIndex(name), nullValue);
}

bool CppSQLite3Query::isNull(int column) const
{
    return fieldType(column) == SQLITE_NULL;
}

bool CppSQLite3Query::isNull(const char *name) const
{
    return isNull(fieldIndex(name));
}

const unsigned char *CppSQLite3Query::blobValue(int column, int &length) const
{
    // The byte count comes back through length and is read after the pointer.
    checkIndex(column);
    const auto *bytes = static_cast<const unsigned char *>(m_statement.blob(column));
    length = m_statement.bytes(column);
    return bytes;
}

const unsigned char *CppSQLite3Query::blobValue(const char *name, int &length) const
{
    return blobValue(fieldIndex(name), length);
}

void CppSQLite3Query::finalize()
{
    // A view of a statement object's statement only lets go of it.
    m_statement.finalize();
}

// ---- CppSQLite3Table
// ------------------------------------------------------------------------------

namespace {

// Leading decimal number of a text: optional blanks and sign, then digits (and for reals a
// fraction and exponent); 0 when the text does not begin with one.
bool beginsWithNumber(const char *text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // One sign and then at most one leading point are skipped, so "-.5" and " 7" count as numbers
    // while "abc" does not.
    if (*text == '+' || *text == '-')
        ++text;
    if (*text == '.')
        ++text;
    return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

} // namespace

CppSQLite3Table::CppSQLite3Table(char **results, int rows, int columns)
    : m_results(results)
    , m_rows(rows)
    , m_columns(columns)
{ }

CppSQLite3Table::CppSQLite3Table(CppSQLite3Table &&other) noexcept
    : m_results(other.m_results)
    , m_rows(other.m_rows)
    , m_columns(other.m_columns)
    , m_currentRow(other.m_currentRow)
{
    // The moved-from table gives up its results pointer, so only this object frees them.
    other.m_results = nullptr;
}

CppSQLite3Table &CppSQLite3Table::operator=(CppSQLite3Table &&other) noexcept
{
    if (this != &other) {
        // The results this table already holds are freed before it takes over the other's.
        sqlite3_free_table(m_results);
        m_results = other.m_results;
        m_rows = other.m_rows;
        m_columns = other.m_columns;
        m_currentRow = other.m_currentRow;
        other.m_results = nullptr;
    }
    return *this;
}

CppSQLite3Table::~CppSQLite3Table()
{
    sqlite3_free_table(m_results);
}

void CppSQLite3Table::checkResults() const
{
    // A moved-from table has a null results pointer, so any read from it throws here.
    if (!m_results)
        fail("Null Results pointer");
}

int CppSQLite3Table::rowCount() const
{
    checkResults();
    return m_rows;
}

int CppSQLite3Table::columnCount() const
{
    checkResults();
    return m_columns;
}

void CppSQLite3Table::setRow(int row)
{
    checkResults();
    // Valid rows run from 0 to rowCount()-1, so a table with no rows refuses every row.
    if (row < 0 || row >= m_rows)
        fail("Invalid row index requested");
    m_currentRow = row;
}

int CppSQLite3Table::columnIndex(const char *name) const
{
    checkResults();
    if (name) {
        for (int column = 0; column < m_columns; ++column) {
            // The first m_columns entries of the buffer are the column names, so only that header
            // row is searched; the match is exact and case-sensitive, and the first match wins.
            if (m_results[column] && std::strcmp(m_results[column], name) == 0)
                return column;
        }
    }
    fail("Invalid field name requested");
}

const char *CppSQLite3Table::fieldText(int column) const
{
    checkResults();
    if (column < 0 || column >= m_columns || m_currentRow >= m_rows)
        fail("Invalid field index requested");
    // The +1 skips the header row of names: with 3 columns, row 2, column 1 reads entry (2+1)*3+1
    // = 10.
    return m_results[(m_currentRow + 1) * m_columns + column];
}

const char *CppSQLite3Table::fieldText(const char *name) const
{
    return fieldText(columnIndex(name));
}

bool CppSQLite3Table::isNull(int column) const
{
    // The buffer holds a null pointer for a NULL value, so the pointer is tested rather than the
    // text.
    return fieldText(column) == nullptr;
}

bool CppSQLite3Table::isNull(const char *name) const
{
    return isNull(columnIndex(name));
}

int CppSQLite3Table::intValue(int column, int nullValue) const
{
    const char *text = fieldText(column);
    if (!text)
        return nullValue;
    // Text that does not start like a number reads as 0, not nullValue; "12abc" reads 12 because
    // strtoll stops at the first non-digit.
    if (!beginsWithNumber(text))
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // Values out of int range are clamped: "3000000000" gives INT_MAX instead of wrapping around.
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
}

int CppSQLite3Table::intValue(const char *name, int nullValue) const
{
    return intValue(columnIndex(name), nullValue);
}

double CppSQLite3Table::doubleValue(int column, double nullValue) const
{
    const char *text = fieldText(column);
    if (!text)
        return nullValue;
    // Same rule as intValue but without clamping; " .5" passes the check and strtod reads 0.5.
    return beginsWithNumber(text) ? std::strtod(text, nullptr) : 0.0;
}

double CppSQLite3Table::doubleValue(const char *name, double nullValue) const
{
    return doubleValue(columnIndex(name), nullValue);
}

const char *CppSQLite3Table::textValue(int column, const char *nullValue) const
{
    const char *text = fieldText(column);
    // Text is returned as stored, pointing into the table's buffer, so it stays valid only while
    // this table holds its results.
    return text ? text : nullValue;
}

const char *CppSQLite3Table::textValue(const char *name, const char *nullValue) const
{
    return textValue(columnIndex(name), nullValue);
}
