/*
 * Wraps a raw sqlite3 handle (SqlConnection) and its prepared statements (SqlStatement) so that
 * failures come back as SqlResult values. The connection keeps a set of every live SqlStatement
 * pointing at it, plus a cache of persistent statements keyed by their UTF-8 text. close()
 * finalizes or drops all of them and invalidates the objects, so a statement that outlives its
 * handle reports misuse instead of using the handle. A statement owns its sqlite3_stmt unless it
 * is a borrowed view. A cached statement is reset and handed back to the cache instead of being
 * finalized. Codes that make a handle unfit for reuse set m_spoilt.
 */
#include "storage/SqlConnection.h"

#include "storage/opendatabase.h"

#include <QJsonObject>

#include <sqlite3.h>

namespace {

// The text of the misuse result a connection gives while no handle is open.
const QString NOT_OPEN = QStringLiteral("数据库未打开");
const QString NO_STATEMENT = QStringLiteral("没有语句");

// What follows the first statement of a text: only blanks and semicolons are allowed.
bool onlyOneStatement(const char *tail, const char *end)
{
    // A null tail, or a NUL before end, ends the check. For example, "SELECT 1; ;\n" passes and
    // "SELECT 1; SELECT 2" does not.
    for (; tail && tail < end && *tail; ++tail) {
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
    }
    return true;
}

// Codes after which a connection is not worth keeping: the next borrower gets a new one.
bool spoilsTheConnection(int rc)
{
    // Extended codes keep the primary code in the low byte, so SQLITE_IOERR_READ (SQLITE_IOERR |
    // 1<<8) counts as SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- SqlConnection -------------------------------------------------------------------------

SqlConnection::SqlConnection()
    : m_notOpen(SQLITE_MISUSE, NOT_OPEN)
{ }

SqlConnection::~SqlConnection()
{
    // Closing here invalidates any SqlStatement still alive, so a later call on one reports
    // not-open.
    close();
}

SqlResult SqlConnection::open(const QString &path, const QByteArray &key, Mode mode)
{
    // Reopening closes the previous handle first, which invalidates every statement made on it.
    close();
    m_path = path;
    // ReadOnly and Existing never create a file; only the remaining mode adds SQLITE_OPEN_CREATE.
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
        : mode == Mode::Existing             ? SQLITE_OPEN_READWRITE
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const int rc = openDatabase(path, key, &db, flags);
    if (rc != SQLITE_OK) {
        // A handle can come back even on failure. Its message is then preferred to the generic
        // text of the code, and the handle is closed. The result stays in m_notOpen, so later
        // calls report why the open failed.
        m_notOpen
            = SqlResult(rc, QString::fromUtf8(db ? databaseErrorMessage(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return m_notOpen;
    }
    m_db = db;
    // Counts successful opens. A new handle also starts unspoilt, with no transaction depth.
    ++m_generation;
    m_spoilt = false;
    m_transactions = 0;
    // Back to the plain not-open text, so a later close() followed by a use does not report an old
    // open failure.
    m_notOpen = SqlResult(SQLITE_MISUSE, NOT_OPEN);
    // The stored timeout is applied to each new handle, so a setBusyTimeout made before open still
    // takes effect.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    return SqlResult();
}

void SqlConnection::close()
{
    if (!m_db)
        return;
    // Statements first: a statement still stepping would keep its read lock, and the handle
    // could not close while any exists.
    const QSet<SqlStatement *> statements = m_statements;
    for (SqlStatement *statement : statements) {
        // Only owners finalize. Views share their owner's handle, and kept statements are
        // finalized once, from the cache below.
        if (statement->m_owner && !statement->m_kept && statement->m_statement)
            sqlite3_finalize(statement->m_statement);
    }
    for (SqlStatement *statement : statements)
        statement->invalidate();
    m_statements.clear();
    for (const Cached &kept : qAsConst(m_cache))
        sqlite3_finalize(kept.statement);
    m_cache.clear();
    // Autocommit off means a transaction is still open; it is rolled back before the handle goes.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Anything prepared on the handle behind this layer's back (a backup) keeps it until it goes.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_transactions = 0;
}

SqlResult SqlConnection::notOpenResult() const
{
    // Success while a handle is open, otherwise the reason recorded by the last open.
    return m_db ? SqlResult() : m_notOpen;
}

void SqlConnection::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

SqlResult SqlConnection::failure(int code) const
{
    // The message is read from the handle, so it describes the most recent failure on it.
    return SqlResult(code, QString::fromUtf8(databaseErrorMessage(m_db)));
}

void SqlConnection::noteFailure(int code)
{
    // Within this file, only open() clears the flag again.
    if (spoilsTheConnection(code))
        m_spoilt = true;
}

SqlResult SqlConnection::exec(const QString &sql)
{
    if (!m_db)
        return m_notOpen;
    char *error = nullptr;
    // sqlite3_exec runs every statement in the text, unlike prepare, which demands exactly one.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    SqlResult result;
    if (rc != SQLITE_OK) {
        result = SqlResult(rc,
            QString::fromUtf8(rc == SQLITE_NOTADB || !error ? databaseErrorMessage(m_db) : error));
        noteFailure(rc);
    }
    sqlite3_free(error);
    return result;
}

SqlResult SqlConnection::exec(const QString &sql, const QVariantList &values, int *changes)
{
    if (changes)
        *changes = 0;
    SqlStatement statement = prepare(sql);
    // A count mismatch stays in the statement, and run() then returns it without stepping.
    statement.bindAll(values);
    return statement.run(changes);
}

SqlStatement SqlConnection::prepare(const QString &sql)
{
    return prepareStatement(sql.toUtf8(), false);
}

SqlStatement SqlConnection::prepare(const QByteArray &utf8)
{
    return prepareStatement(utf8, false);
}

SqlStatement SqlConnection::cached(const QString &sql)
{
    return prepareStatement(sql.toUtf8(), true);
}

SqlStatement SqlConnection::cached(const QByteArray &utf8)
{
    return prepareStatement(utf8, true);
}

SqlStatement SqlConnection::prepareStatement(const QByteArray &utf8, bool keep)
{
    SqlStatement none;
    if (!m_db) {
        none.m_result = m_notOpen;
        return none;
    }
    if (keep) {
        const auto kept = m_cache.find(utf8);
        if (kept != m_cache.end()) {
            if (!kept->inUse) {
                kept->inUse = true;
                return SqlStatement(this, kept->statement, true);
            }
            // A second user of the same text, while the first still holds it, gets a plain
            // statement that is finalized on release. Two users therefore never step the same
            // sqlite3_stmt.
            keep = false; // in use: this caller gets one of its own
        }
    }
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT marks the statement as one that will be kept for a long time.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
        keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, &tail);
    if (rc != SQLITE_OK) {
        none.m_result = failure(rc);
        noteFailure(rc);
        // After a failed prepare the statement is null, and SQLite treats finalizing null as a
        // no-op.
        sqlite3_finalize(statement);
        return none;
    }
    // A text of only blanks or comments prepares to a null statement. Both that and a text with a
    // second statement after the first are refused.
    if (!statement || !onlyOneStatement(tail, utf8.constData() + utf8.size())) {
        sqlite3_finalize(statement);
        none.m_result = SqlResult(
            SQLITE_MISUSE, QStringLiteral("需要正好一条语句: ") + QString::fromUtf8(utf8));
        return none;
    }
    // The new cache entry starts out in use by this caller; release hands it back.
    if (keep)
        m_cache.insert(utf8, Cached { statement, true });
    return SqlStatement(this, statement, keep);
}

void SqlConnection::giveBack(sqlite3_stmt *statement)
{
    // A linear search of the cache; a pointer that is not found is left alone.
    for (auto kept = m_cache.begin(); kept != m_cache.end(); ++kept) {
        if (kept->statement == statement) {
            // Reset and cleared, so the next borrower starts with no pending row and no old
            // values.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            kept->inUse = false;
            return;
        }
    }
}

bool SqlConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

int SqlConnection::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 SqlConnection::totalChanges() const
{
    // The same running counter that run() compares before and after a step.
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

qint64 SqlConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QString SqlConnection::errorMessage() const
{
    return m_db ? QString::fromUtf8(databaseErrorMessage(m_db)) : m_notOpen.message();
}

// ---- SqlStatement --------------------------------------------------------------------------

SqlStatement::SqlStatement()
    : m_result(SQLITE_MISUSE, NO_STATEMENT)
{ }

SqlStatement::SqlStatement(SqlConnection *connection, sqlite3_stmt *statement, bool kept)
    : m_connection(connection)
    , m_statement(statement)
    , m_kept(kept)
{
    // Every live statement registers itself, so close() can reach it.
    m_connection->m_statements.insert(this);
}

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
{
    // The moved-from object is unregistered and left empty with a misuse result, so its destructor
    // does nothing.
    adopt(other);
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far is released first (finalized or handed back), then the other's
        // is taken over.
        release();
        adopt(other);
    }
    return *this;
}

SqlStatement::~SqlStatement()
{
    release();
}

void SqlStatement::adopt(SqlStatement &other)
{
    m_connection = other.m_connection;
    m_statement = other.m_statement;
    m_kept = other.m_kept;
    m_owner = other.m_owner;
    m_atEnd = other.m_atEnd;
    m_result = other.m_result;
    if (m_connection) {
        // The set holds addresses, so a move has to swap the old address for the new one.
        m_connection->m_statements.remove(&other);
        m_connection->m_statements.insert(this);
    }
    other.m_connection = nullptr;
    other.m_statement = nullptr;
    other.m_result = SqlResult(SQLITE_MISUSE, NO_STATEMENT);
}

SqlStatement SqlStatement::borrow() const
{
    if (!m_statement) {
        SqlStatement none;
        none.m_result = m_result;
        return none;
    }
    // A view shares the handle but not its lifetime. It neither finalizes nor hands back, and its
    // owner's release invalidates it.
    SqlStatement view(m_connection, m_statement, false);
    view.m_owner = false;
    return view;
}

void SqlStatement::release()
{
    if (!m_connection)
        return;
    SqlConnection *connection = m_connection;
    connection->m_statements.remove(this);
    if (m_statement && m_owner) {
        // Views that step this statement end with it.
        const QSet<SqlStatement *> statements = connection->m_statements;
        for (SqlStatement *view : statements) {
            if (!view->m_owner && view->m_statement == m_statement)
                view->invalidate();
        }
        // A cached statement goes back to the cache; any other is finalized.
        if (m_kept)
            connection->giveBack(m_statement);
        else
            sqlite3_finalize(m_statement);
    }
    m_connection = nullptr;
    m_statement = nullptr;
}

void SqlStatement::invalidate()
{
    if (m_connection)
        m_connection->m_statements.remove(this);
    m_connection = nullptr;
    m_statement = nullptr;
    // From now on, every call on this object reports not-open, since its handle is gone.
    m_result = SqlResult(SQLITE_MISUSE, NOT_OPEN);
}

void SqlStatement::finalize()
{
    release();
    m_result = SqlResult(SQLITE_MISUSE, NO_STATEMENT);
}

void SqlStatement::fail(int rc)
{
    // Only the first failure is kept as the result, though every one is noted on the connection.
    if (m_result.ok())
        m_result = m_connection->failure(rc);
    m_connection->noteFailure(rc);
}

SqlStatement &SqlStatement::bindFailed(int rc)
{
    // A bind error, such as an index out of range, becomes the statement's result, and next() and
    // run() then stop on it.
    if (rc != SQLITE_OK && m_statement)
        fail(rc);
    return *this;
}

SqlStatement &SqlStatement::bindInt64(int index, qint64 value)
{
    if (!m_statement)
        return *this;
    return bindFailed(sqlite3_bind_int64(m_statement, index, value));
}

SqlStatement &SqlStatement::bindDouble(int index, double value)
{
    if (!m_statement)
        return *this;
    return bindFailed(sqlite3_bind_double(m_statement, index, value));
}

SqlStatement &SqlStatement::bindText(int index, const QString &text)
{
    // A null QString binds SQL NULL, while an empty non-null one binds an empty text.
    if (text.isNull())
        return bindNull(index);
    return bindUtf8(index, text.toUtf8());
}

SqlStatement &SqlStatement::bindUtf8(int index, const QByteArray &utf8)
{
    if (!m_statement)
        return *this;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray may go right after the call.
    return bindFailed(sqlite3_bind_text(
        m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

SqlStatement &SqlStatement::bindBlob(int index, const void *bytes, int length)
{
    if (!m_statement)
        return *this;
    return bindFailed(sqlite3_bind_blob(m_statement, index, bytes, length, SQLITE_TRANSIENT));
}

SqlStatement &SqlStatement::bindNull(int index)
{
    if (!m_statement)
        return *this;
    return bindFailed(sqlite3_bind_null(m_statement, index));
}

SqlStatement &SqlStatement::bindValue(int index, const QVariant &value)
{
    // A null QVariant binds NULL before its type is looked at.
    if (value.isNull())
        return bindNull(index);
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Whole-number and bool types bind as integers, so true becomes 1.
        return bindInt64(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bindDouble(index, value.toDouble());
    case QMetaType::QByteArray:
        return bindUtf8(index, value.toByteArray());
    default:
        // Any other type binds as the text of its toString() conversion.
        return bindUtf8(index, value.toString().toUtf8());
    }
}

SqlStatement &SqlStatement::expectParameters(int count)
{
    const int expected = parameterCount();
    // Only the first failure is kept. For example, 3 values for 2 placeholders gives SQLITE_RANGE
    // with "3 / 2".
    if (m_statement && count != expected && m_result.ok())
        m_result = SqlResult(
            SQLITE_RANGE, QStringLiteral("参数个数不符: %1 / %2").arg(count).arg(expected));
    return *this;
}

SqlStatement &SqlStatement::bindAll(const QVariantList &values)
{
    // On a mismatch, nothing is bound.
    if (!expectParameters(values.size()).m_result.ok())
        return *this;
    for (int i = 0; i < values.size(); ++i)
        bindValue(i + 1, values.at(i));
    return *this;
}

int SqlStatement::parameterCount() const
{
    return m_statement ? sqlite3_bind_parameter_count(m_statement) : 0;
}

int SqlStatement::parameterIndex(const char *name) const
{
    return m_statement && name ? sqlite3_bind_parameter_index(m_statement, name) : 0;
}

SqlResult SqlStatement::run(int *changes)
{
    if (changes)
        *changes = 0;
    if (!m_statement)
        return m_result;
    // A failure from an earlier bind is returned without stepping.
    SqlResult result = m_result;
    if (result.ok()) {
        sqlite3 *db = m_connection->m_db;
        const qint64 before = sqlite3_total_changes64(db);
        int rc;
        // Rows are stepped through and dropped; only the final code counts.
        while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) { }
        if (rc == SQLITE_DONE) {
            if (changes)
                *changes = int(sqlite3_total_changes64(db) - before);
        } else {
            result = m_connection->failure(rc);
            m_connection->noteFailure(rc);
        }
    }
    // Ready for the next run; a failed bind is forgotten with it.
    sqlite3_reset(m_statement);
    m_atEnd = false;
    m_result = SqlResult();
    return result;
}

bool SqlStatement::next()
{
    // Stepping stops on any stored failure. After the last row, next() keeps answering false until
    // reset() or run().
    if (!m_statement || !m_result.ok() || m_atEnd)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the ordinary end; only other codes are recorded.
    if (rc != SQLITE_DONE)
        fail(rc);
    // Reset at once: a statement left open would keep the file's read lock.
    sqlite3_reset(m_statement);
    m_atEnd = true;
    return false;
}

void SqlStatement::reset()
{
    if (!m_statement)
        return;
    // Also forgets a stored failure. The bindings stay as they were.
    sqlite3_reset(m_statement);
    m_atEnd = false;
    m_result = SqlResult();
}

void SqlStatement::clearBindings()
{
    if (m_statement)
        sqlite3_clear_bindings(m_statement);
}

int SqlStatement::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

const char *SqlStatement::columnName(int column) const
{
    return m_statement ? sqlite3_column_name(m_statement, column) : nullptr;
}

const char *SqlStatement::columnDeclType(int column) const
{
    return m_statement ? sqlite3_column_decltype(m_statement, column) : nullptr;
}

int SqlStatement::columnIndex(const char *name) const
{
    if (!m_statement || !name)
        return -1;
    const int count = sqlite3_column_count(m_statement);
    for (int column = 0; column < count; ++column) {
        const char *columnName = sqlite3_column_name(m_statement, column);
        // An exact, case-sensitive match; the first column with that name wins.
        if (columnName && qstrcmp(columnName, name) == 0)
            return column;
    }
    return -1;
}

int SqlStatement::columnType(int column) const
{
    // With no statement, every column reads as NULL.
    return m_statement ? sqlite3_column_type(m_statement, column) : SQLITE_NULL;
}

bool SqlStatement::isNull(int column) const
{
    return columnType(column) == SQLITE_NULL;
}

qint64 SqlStatement::int64(int column) const
{
    return m_statement ? sqlite3_column_int64(m_statement, column) : 0;
}

int SqlStatement::int32(int column) const
{
    return m_statement ? sqlite3_column_int(m_statement, column) : 0;
}

double SqlStatement::real(int column) const
{
    return m_statement ? sqlite3_column_double(m_statement, column) : 0.0;
}

const char *SqlStatement::utf8(int column) const
{
    // Per SQLite, the pointer stays valid only until the next step, reset or finalize.
    return m_statement ? reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column))
                       : nullptr;
}

QString SqlStatement::text(int column) const
{
    const char *text = utf8(column);
    // The byte count is asked for after the text conversion, as SQLite needs for the length to
    // match that text.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

const void *SqlStatement::blob(int column) const
{
    return m_statement ? sqlite3_column_blob(m_statement, column) : nullptr;
}

int SqlStatement::bytes(int column) const
{
    return m_statement ? sqlite3_column_bytes(m_statement, column) : 0;
}

QJsonObject SqlStatement::rowObject() const
{
    QJsonObject row;
    // With no statement the count is 0 and the object stays empty.
    const int count = columnCount();
    for (int column = 0; column < count; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, column));
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            // Integers go in as decimal texts rather than JSON numbers, so 64-bit values keep
            // every digit.
            row.insert(name, QString::number(sqlite3_column_int64(m_statement, column)));
            break;
        case SQLITE_FLOAT:
            // Reals become texts with five decimals; for example, 2.5 gives "2.50000".
            row.insert(name, QString::number(sqlite3_column_double(m_statement, column), 'f', 5));
            break;
        case SQLITE_TEXT:
            row.insert(name, text(column));
            break;
        // NULL and blob columns are left out of the object.
        default:
            break;
        }
    }
    return row;
}
