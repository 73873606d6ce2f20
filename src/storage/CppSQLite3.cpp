#include "storage/CppSQLite3.h"
#include "storage/opendatabase.h"

#include "storage/dbconnection.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char *detail)
{
    throw CppSQLite3Exception(CPPSQLITE_ERROR, detail);
}

[[noreturn]] void failWithConnection(int code, sqlite3 *db)
{
    throw CppSQLite3Exception(code, databaseErrorMessage(db));
}

// Throws SQLite's own error text (from sqlite3_exec or sqlite3_get_table), which is freed here.
// Code 26 reads as the connection's messages do ("file is encrypted or is not a database").
[[noreturn]] void failWithOwnedText(int code, char *text)
{
    const std::string detail
        = code == SQLITE_NOTADB ? "file is encrypted or is not a database" : text ? text : "";
    sqlite3_free(text);
    throw CppSQLite3Exception(code, detail.c_str());
}

// Column 0 of a query's current row as int, for the scalar queries.
int scalarInt(const CppSQLite3Query &query, int nullValue)
{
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

CppSQLite3DB::~CppSQLite3DB()
{
    try {
        close();
    } catch (const CppSQLite3Exception &) { }
}

void CppSQLite3DB::open(const char *path, const char *key)
{
    open(QString::fromLocal8Bit(path), QString::fromUtf8(key));
}

void CppSQLite3DB::open(const QString &path, const QString &key)
{
    close();
    const int rc = openConnection(path, key.toUtf8(), &m_db);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, m_db ? databaseErrorMessage(m_db) : "");
    setBusyTimeout(m_busyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (!m_db)
        return;
    // A statement that is still stepping holds a read lock, and an open transaction its locks,
    // for as long as the handle lives: both are let go now, whoever still holds a statement.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(m_db, nullptr); statement;
         statement = sqlite3_next_stmt(m_db, statement))
        sqlite3_reset(statement);
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // With statements left the handle closes when the last of them is finalised.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void CppSQLite3DB::checkDB() const
{
    if (!m_db)
        fail("Database not open");
}

CppSQLite3Statement CppSQLite3DB::prepare(const char *sql)
{
    checkDB();
    sqlite3_stmt *vm = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &vm, nullptr);
    if (rc != SQLITE_OK)
        failWithConnection(rc, m_db);
    return CppSQLite3Statement(m_db, vm);
}

int CppSQLite3DB::execute(const char *sql)
{
    checkDB();
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        failWithOwnedText(rc, error);
    return sqlite3_changes(m_db);
}

CppSQLite3Query CppSQLite3DB::execQuery(const char *sql)
{
    checkDB();
    sqlite3_stmt *vm = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &vm, nullptr);
    if (rc != SQLITE_OK)
        failWithConnection(rc, m_db);
    rc = sqlite3_step(vm);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return CppSQLite3Query(m_db, vm, rc == SQLITE_DONE, true);
    rc = sqlite3_finalize(vm);
    failWithConnection(rc, m_db);
}

int CppSQLite3DB::queryInt(const char *sql, int nullValue)
{
    return scalarInt(execQuery(sql), nullValue);
}

bool CppSQLite3DB::tableExists(const char *table)
{
    CppSQLite3Statement statement
        = prepare("select count(*) from sqlite_master where type='table' and lower(name)=lower(?)");
    statement.bindText(1, table);
    return scalarInt(statement.query(), 0) > 0;
}

CppSQLite3Table CppSQLite3DB::getTable(const char *sql)
{
    checkDB();
    char **results = nullptr;
    int rows = 0, columns = 0;
    char *error = nullptr;
    const int rc = sqlite3_get_table(m_db, sql, &results, &rows, &columns, &error);
    if (rc != SQLITE_OK)
        failWithOwnedText(rc, error);
    return CppSQLite3Table(results, rows, columns);
}

void CppSQLite3DB::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

std::int64_t CppSQLite3DB::lastInsertRowId()
{
    checkDB();
    return sqlite3_last_insert_rowid(m_db);
}

bool CppSQLite3DB::isAutoCommit()
{
    checkDB();
    return sqlite3_get_autocommit(m_db) != 0;
}

// ---- CppSQLite3Statement
// --------------------------------------------------------------------------

CppSQLite3Statement::CppSQLite3Statement(sqlite3 *db, sqlite3_stmt *vm)
    : m_db(db)
    , m_vm(vm)
{ }

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement &&other) noexcept
    : m_db(other.m_db)
    , m_vm(other.m_vm)
{
    other.m_vm = nullptr;
}

CppSQLite3Statement &CppSQLite3Statement::operator=(CppSQLite3Statement &&other) noexcept
{
    if (this != &other) {
        // A statement this object still holds is released, not leaked.
        sqlite3_finalize(m_vm);
        m_db = other.m_db;
        m_vm = other.m_vm;
        other.m_vm = nullptr;
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    try {
        finalize();
    } catch (const CppSQLite3Exception &) { }
}

void CppSQLite3Statement::checkDB() const
{
    if (!m_db)
        fail("Database not open");
}

void CppSQLite3Statement::checkVM() const
{
    if (!m_vm)
        fail("Null Virtual Machine pointer");
}

int CppSQLite3Statement::execute()
{
    checkDB();
    checkVM();
    int rc = sqlite3_step(m_vm);
    if (rc == SQLITE_DONE) {
        const int changes = sqlite3_changes(m_db);
        rc = sqlite3_reset(m_vm);
        if (rc != SQLITE_OK)
            failWithConnection(rc, m_db);
        return changes;
    }
    // A row is a failure too: this call is for statements that return none.
    rc = sqlite3_reset(m_vm);
    failWithConnection(rc, m_db);
}

CppSQLite3Query CppSQLite3Statement::query()
{
    checkDB();
    checkVM();
    int rc = sqlite3_step(m_vm);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return CppSQLite3Query(m_db, m_vm, rc == SQLITE_DONE, false);
    rc = sqlite3_reset(m_vm);
    failWithConnection(rc, m_db);
}

namespace {

void checkBind(int rc, const char *detail)
{
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(rc, detail);
}

} // namespace

void CppSQLite3Statement::bindText(int index, const char *text)
{
    checkVM();
    checkBind(
        sqlite3_bind_text(m_vm, index, text, -1, SQLITE_TRANSIENT), "Error binding string param");
}

void CppSQLite3Statement::bindInt(int index, int value)
{
    checkVM();
    checkBind(sqlite3_bind_int(m_vm, index, value), "Error binding int param");
}

void CppSQLite3Statement::bindInt64(int index, std::int64_t value)
{
    checkVM();
    checkBind(sqlite3_bind_int64(m_vm, index, value), "Error binding int param");
}

void CppSQLite3Statement::bindDouble(int index, double value)
{
    checkVM();
    checkBind(sqlite3_bind_double(m_vm, index, value), "Error binding double param");
}

void CppSQLite3Statement::bindBlob(int index, const unsigned char *bytes, int length)
{
    checkVM();
    checkBind(sqlite3_bind_blob(m_vm, index, bytes, length, SQLITE_TRANSIENT),
        "Error binding blob param");
}

void CppSQLite3Statement::bindNull(int index)
{
    checkVM();
    checkBind(sqlite3_bind_null(m_vm, index), "Error binding NULL param");
}

void CppSQLite3Statement::bindText(const char *name, const char *text)
{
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
    const int index = sqlite3_bind_parameter_index(m_vm, name);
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
    const int rc = sqlite3_reset(m_vm);
    if (rc != SQLITE_OK)
        failWithConnection(rc, m_db);
}

void CppSQLite3Statement::finalize()
{
    if (!m_vm)
        return;
    const int rc = sqlite3_finalize(m_vm);
    m_vm = nullptr;
    if (rc != SQLITE_OK)
        failWithConnection(rc, m_db);
}

// ---- CppSQLite3Query
// ------------------------------------------------------------------------------

CppSQLite3Query::CppSQLite3Query(sqlite3 *db, sqlite3_stmt *vm, bool atEnd, bool ownsVm)
    : m_db(db)
    , m_vm(vm)
    , m_atEnd(atEnd)
    , m_columns(sqlite3_column_count(vm))
    , m_ownsVm(ownsVm)
{ }

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query &&other) noexcept
    : m_db(other.m_db)
    , m_vm(other.m_vm)
    , m_atEnd(other.m_atEnd)
    , m_columns(other.m_columns)
    , m_ownsVm(other.m_ownsVm)
{
    other.m_vm = nullptr;
    other.m_ownsVm = false;
}

CppSQLite3Query &CppSQLite3Query::operator=(CppSQLite3Query &&other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_vm = other.m_vm;
        m_atEnd = other.m_atEnd;
        m_columns = other.m_columns;
        m_ownsVm = other.m_ownsVm;
        other.m_vm = nullptr;
        other.m_ownsVm = false;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    release();
}

void CppSQLite3Query::release() noexcept
{
    try {
        finalize();
    } catch (const CppSQLite3Exception &) { }
}

void CppSQLite3Query::checkVM() const
{
    if (!m_vm)
        fail("Null Virtual Machine pointer");
}

void CppSQLite3Query::checkIndex(int column) const
{
    checkVM();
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
    int rc = sqlite3_step(m_vm);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
        return;
    }
    if (rc == SQLITE_ROW)
        return;
    if (m_ownsVm) {
        rc = sqlite3_finalize(m_vm);
    } else {
        // The statement object still holds this statement and releases it exactly once; the
        // reset only takes the error code and ends the read.
        rc = sqlite3_reset(m_vm);
    }
    m_vm = nullptr;
    failWithConnection(rc, m_db);
}

int CppSQLite3Query::columnCount() const
{
    checkVM();
    return m_columns;
}

int CppSQLite3Query::fieldIndex(const char *name) const
{
    checkVM();
    if (name) {
        for (int column = 0; column < m_columns; ++column) {
            const char *columnName = sqlite3_column_name(m_vm, column);
            if (columnName && std::strcmp(columnName, name) == 0)
                return column;
        }
    }
    fail("Invalid field name requested");
}

const char *CppSQLite3Query::fieldName(int column) const
{
    checkIndex(column);
    return sqlite3_column_name(m_vm, column);
}

const char *CppSQLite3Query::fieldDeclType(int column) const
{
    checkIndex(column);
    return sqlite3_column_decltype(m_vm, column);
}

int CppSQLite3Query::fieldType(int column) const
{
    checkIndex(column);
    return sqlite3_column_type(m_vm, column);
}

const char *CppSQLite3Query::fieldText(int column) const
{
    checkIndex(column);
    return reinterpret_cast<const char *>(sqlite3_column_text(m_vm, column));
}

int CppSQLite3Query::intValue(int column, int nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : sqlite3_column_int(m_vm, column);
}

int CppSQLite3Query::intValue(const char *name, int nullValue) const
{
    return intValue(fieldIndex(name), nullValue);
}

std::int64_t CppSQLite3Query::int64Value(int column, std::int64_t nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : sqlite3_column_int64(m_vm, column);
}

std::int64_t CppSQLite3Query::int64Value(const char *name, std::int64_t nullValue) const
{
    return int64Value(fieldIndex(name), nullValue);
}

double CppSQLite3Query::doubleValue(int column, double nullValue) const
{
    return fieldType(column) == SQLITE_NULL ? nullValue : sqlite3_column_double(m_vm, column);
}

double CppSQLite3Query::doubleValue(const char *name, double nullValue) const
{
    return doubleValue(fieldIndex(name), nullValue);
}

const char *CppSQLite3Query::textValue(int column, const char *nullValue) const
{
    if (fieldType(column) == SQLITE_NULL)
        return nullValue;
    return reinterpret_cast<const char *>(sqlite3_column_text(m_vm, column));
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
    checkIndex(column);
    const auto *bytes = static_cast<const unsigned char *>(sqlite3_column_blob(m_vm, column));
    length = sqlite3_column_bytes(m_vm, column);
    return bytes;
}

const unsigned char *CppSQLite3Query::blobValue(const char *name, int &length) const
{
    return blobValue(fieldIndex(name), length);
}

void CppSQLite3Query::finalize()
{
    if (!m_vm)
        return;
    sqlite3_stmt *vm = m_vm;
    m_vm = nullptr;
    if (!m_ownsVm)
        return;
    const int rc = sqlite3_finalize(vm);
    if (rc != SQLITE_OK)
        failWithConnection(rc, m_db);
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
    other.m_results = nullptr;
}

CppSQLite3Table &CppSQLite3Table::operator=(CppSQLite3Table &&other) noexcept
{
    if (this != &other) {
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
    if (row < 0 || row >= m_rows)
        fail("Invalid row index requested");
    m_currentRow = row;
}

int CppSQLite3Table::columnIndex(const char *name) const
{
    checkResults();
    if (name) {
        for (int column = 0; column < m_columns; ++column) {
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
    return m_results[(m_currentRow + 1) * m_columns + column];
}

const char *CppSQLite3Table::fieldText(const char *name) const
{
    return fieldText(columnIndex(name));
}

bool CppSQLite3Table::isNull(int column) const
{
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
    if (!beginsWithNumber(text))
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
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
    return beginsWithNumber(text) ? std::strtod(text, nullptr) : 0.0;
}

double CppSQLite3Table::doubleValue(const char *name, double nullValue) const
{
    return doubleValue(columnIndex(name), nullValue);
}

const char *CppSQLite3Table::textValue(int column, const char *nullValue) const
{
    const char *text = fieldText(column);
    return text ? text : nullValue;
}

const char *CppSQLite3Table::textValue(const char *name, const char *nullValue) const
{
    return textValue(columnIndex(name), nullValue);
}
