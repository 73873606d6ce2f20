// One transaction on a connection, whatever object owns the connection (the object wrapper, a
// table helper or a bare handle). It is rolled back when the object goes out of scope without a
// successful commit, so an early return or an exception can never leave a transaction open.
#pragma once

#include <QString>

struct sqlite3;

class SqlTransaction
{
public:
    enum class Mode {
        Deferred, // "BEGIN": the write lock is taken at the first write
        Immediate, // "BEGIN IMMEDIATE": the write lock is taken now (read-then-write tasks)
    };

    explicit SqlTransaction(sqlite3 *db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // False, with the reason in error (when given), when there is no connection or the engine
    // refused; nothing is open then.
    bool begin(Mode mode = Mode::Deferred, QString *error = nullptr);
    // False when the commit failed; the transaction is then rolled back (by the engine or by this
    // object) and nothing of it is stored.
    bool commit(QString *error = nullptr);
    // Rolls back now; does nothing when no transaction is open.
    void rollback();

    bool isOpen() const { return m_open; }
    // SQLite's code of the last refused begin or commit (SQLITE_MISUSE without a connection);
    // 0 while nothing failed.
    int errorCode() const { return m_errorCode; }

private:
    bool run(const char *sql, QString *error);

    sqlite3 *m_db;
    bool m_open = false;
    int m_errorCode = 0;
};
