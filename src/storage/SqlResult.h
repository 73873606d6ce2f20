// The one result of every operation on the till's database: success, or SQLite's result code
// with its text. Functions that return it must have it looked at (the compiler warns when a
// result is dropped), so a failed write is never mistaken for a done one.
#pragma once

#include <QString>

class [[nodiscard]] SqlResult
{
public:
    // Success.
    SqlResult() = default;
    // A failure: SQLite's (primary) result code and its text. Code 0 means success.
    SqlResult(int code, const QString &message)
        : m_code(code)
        , m_message(code == 0 ? QString() : message)
    { }

    bool ok() const { return m_code == 0; }
    explicit operator bool() const { return ok(); }

    // SQLite's code, 0 on success: 5 locked past the busy timeout, 8 read-only, 13 disk full,
    // 19 constraint, 1 any SQL error (a malformed statement, a missing table), ...
    int code() const { return m_code; }
    // SQLite's text ("database or disk is full"); empty on success.
    const QString &message() const { return m_message; }
    // "[13] database or disk is full", for logs and messages; empty on success.
    QString text() const
    {
        return ok() ? QString() : QStringLiteral("[%1] %2").arg(m_code).arg(m_message);
    }

    // The same failure with what was being done in front of its text ("POS_SETTING: ...").
    SqlResult within(const QString &what) const
    {
        return ok() ? *this : SqlResult(m_code, what + QStringLiteral(": ") + m_message);
    }

private:
    int m_code = 0;
    QString m_message;
};
