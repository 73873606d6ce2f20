#include "storage/SqlTransaction.h"

#include "core/logging.h"

#include <sqlite3.h>

SqlTransaction::SqlTransaction(sqlite3 *db)
    : m_db(db)
{ }

SqlTransaction::~SqlTransaction()
{
    rollback();
}

bool SqlTransaction::begin(Mode mode, QString *error)
{
    if (m_open)
        return true;
    m_open = run(mode == Mode::Immediate ? "BEGIN IMMEDIATE;" : "BEGIN;", error);
    return m_open;
}

bool SqlTransaction::commit(QString *error)
{
    if (!m_open) {
        if (error)
            *error = QStringLiteral("COMMIT without a transaction");
        return false;
    }
    if (!run("COMMIT;", error)) {
        rollback(); // a failed commit may have rolled back on its own already
        return false;
    }
    m_open = false;
    return true;
}

void SqlTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        QString error;
        if (!run("ROLLBACK;", &error))
            POS_LOG(error);
    }
}

bool SqlTransaction::run(const char *sql, QString *error)
{
    if (!m_db) {
        m_errorCode = SQLITE_MISUSE;
        if (error)
            *error = QString::fromLatin1(sql) + QStringLiteral(" no connection");
        return false;
    }
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    m_errorCode = rc;
    if (error) {
        *error = QString::fromLatin1(sql) + QStringLiteral(" [%1] ").arg(rc)
            + QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    return false;
}
