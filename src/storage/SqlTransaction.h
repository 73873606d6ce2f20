// One transaction on a connection. It is rolled back when the object goes out of scope without a
// successful commit, so an early return can never leave a transaction open or half of it stored.
//
// Transactions nest: begun while another SqlTransaction is open on the connection (a table
// operation called within its caller's transaction), it is a savepoint of the outer one; its
// commit keeps its writes for the outer commit, its rollback undoes only them. A transaction that
// the engine rolled back already, or one begun behind this class's back, is never joined: the
// begin fails then, so no write goes into something nobody will commit.
#pragma once

#include "storage/SqlResult.h"

#include <QByteArray>

class SqlConnection;

class SqlTransaction
{
public:
    enum class Mode {
        Deferred, // "BEGIN": the write lock is taken at the first write
        Immediate, // "BEGIN IMMEDIATE": the write lock is taken now (read-then-write tasks)
    };

    explicit SqlTransaction(SqlConnection &connection);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // A failure when the connection is not open or the engine refused; nothing is open then.
    // Beginning an open transaction again does nothing.
    SqlResult begin(Mode mode = Mode::Deferred);
    // A failure when nothing is open or the commit failed; the transaction is then rolled back
    // and nothing of it is stored.
    SqlResult commit();
    // Rolls back now; does nothing when no transaction is open.
    void rollback();

    bool isOpen() const { return m_open; }

private:
    void close();

    SqlConnection &m_connection;
    bool m_open = false;
    QByteArray m_savepoint; // empty for an outermost transaction
};
