// An SQLite connection of its own on a database file, for tests that look at what the till stored
// (or prepare a file the way an older installation left it) without going through the till's
// storage code. An encrypted file is opened with the database key; a plain one stays plain.
#pragma once

#include "core/deploy.h"
#include "storage/codecvfs.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

class DbProbe
{
public:
    explicit DbProbe(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0
            && !file.read(16).startsWith("SQLite format 3")) {
            const QByteArray key = POS_DB_KEY.toUtf8();
            sqlite3_key(m_db, key.constData(), key.size());
        }
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~DbProbe() { sqlite3_close(m_db); }
    DbProbe(const DbProbe &) = delete;
    DbProbe &operator=(const DbProbe &) = delete;

    // Runs one or more statements; false on failure (see error).
    bool run(const QString &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        error = message ? QString::fromUtf8(message) : QString();
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // Column 0 of every row as text (NULL as a null QString).
    QStringList column(const QString &sql)
    {
        QStringList values;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr)
            != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return values;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            values.append(text ? QString::fromUtf8(text) : QString());
        }
        sqlite3_finalize(statement);
        return values;
    }

    // Column 0 of the first row; a null QString when there is none or it is NULL.
    QString text(const QString &sql)
    {
        const QStringList values = column(sql);
        return values.isEmpty() ? QString() : values.first();
    }
    qint64 number(const QString &sql) { return text(sql).toLongLong(); }

    QStringList columnNames(const QString &table)
    {
        return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    }
    // The table's CREATE statement as SQLite keeps it (column additions are appended to it).
    QString tableSql(const QString &table)
    {
        return text(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                .arg(table));
    }
    // Raised by SQLite at every change of the schema.
    qint64 schemaVersion() { return number(QStringLiteral("PRAGMA schema_version")); }

    QString error;

private:
    sqlite3 *m_db = nullptr;
};

// Puts a file at path that is not a database (the size of a few pages of junk).
inline bool writeNotADatabase(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192;
}
