#include "storage/SqlTransaction.h"

#include "core/logging.h"
#include "storage/SqlConnection.h"

#include <QAtomicInteger>

#include <sqlite3.h>

namespace {

QByteArray nextSavepointName()
{
    static QAtomicInteger<quint64> counter;
    return "pos_savepoint_" + QByteArray::number(++counter);
}

} // namespace

SqlTransaction::SqlTransaction(SqlConnection &connection)
    : m_connection(connection)
{ }

SqlTransaction::~SqlTransaction()
{
    rollback();
}

SqlResult SqlTransaction::begin(Mode mode)
{
    if (m_open)
        return SqlResult();
    if (!m_connection.isOpen())
        return m_connection.notOpenResult();
    SqlResult begun;
    if (m_connection.m_transactions > 0) {
        // Inside the caller's transaction, unless the engine has rolled that back already.
        if (!m_connection.inTransaction())
            return SqlResult(SQLITE_ABORT, QStringLiteral("事务已被回滚"));
        m_savepoint = nextSavepointName();
        begun = m_connection.exec(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(m_savepoint));
    } else {
        m_savepoint.clear();
        begun = m_connection.exec(mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE;")
                                                          : QStringLiteral("BEGIN;"));
    }
    m_open = begun.ok();
    if (m_open)
        ++m_connection.m_transactions;
    return begun;
}

SqlResult SqlTransaction::commit()
{
    if (!m_open)
        return SqlResult(SQLITE_MISUSE, QStringLiteral("没有打开的事务"));
    // A failure that rolled the whole transaction back already (a full disk, an I/O error) leaves
    // nothing to commit: that must not read as stored.
    if (!m_connection.inTransaction()) {
        close();
        return SqlResult(SQLITE_ABORT, QStringLiteral("事务已被回滚"));
    }
    const SqlResult committed = m_connection.exec(m_savepoint.isEmpty()
            ? QStringLiteral("COMMIT;")
            : QStringLiteral("RELEASE ") + QString::fromLatin1(m_savepoint));
    if (!committed) {
        rollback(); // a failed commit may have rolled back on its own already
        return committed;
    }
    close();
    return committed;
}

void SqlTransaction::rollback()
{
    if (!m_open)
        return;
    close();
    if (!m_connection.inTransaction())
        return; // the engine rolled back already
    const SqlResult rolledBack = m_savepoint.isEmpty()
        ? m_connection.exec(QStringLiteral("ROLLBACK;"))
        : m_connection.exec(QStringLiteral("ROLLBACK TO ") + QString::fromLatin1(m_savepoint)
            + QStringLiteral("; RELEASE ") + QString::fromLatin1(m_savepoint));
    if (!rolledBack)
        POS_LOG(QStringLiteral("回滚事务失败: ") + rolledBack.text());
}

void SqlTransaction::close()
{
    m_open = false;
    if (m_connection.m_transactions > 0)
        --m_connection.m_transactions;
}
