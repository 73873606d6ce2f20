// Helpers shared by the storage tests: a connection that closes itself, and a table of
// deterministic rows whose text can be looked for in the raw file bytes.
#pragma once

#include "storage/opendatabase.h"

#include <QFile>
#include <QStringList>

// Text in every row's note: found in a file's bytes only when rows are stored in the clear.
constexpr char kRowMarker[] = "ROW-CONTENT-MARK";

// Every row of a query, its columns joined by '|' as the sqlite3 tool prints them. `*result` is
// SQLITE_OK when every row was read, else the failing code.
inline QStringList queryRows(sqlite3 *db, const QString &sql, int *result = nullptr)
{
    QStringList out;
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            columns << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
        out << columns.join(QLatin1Char('|'));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (result)
        *result = rc == SQLITE_DONE ? SQLITE_OK : rc;
    return out;
}

class Connection
{
public:
    explicit Connection(const QString &path, const QByteArray &key = QByteArray())
    {
        m_openResult = openDatabase(path, key, &m_db);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *db() const { return m_db; }
    int openResult() const { return m_openResult; }
    void close()
    {
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    int exec(const QString &sql) const
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

    QStringList rows(const QString &sql, int *result = nullptr) const
    {
        return queryRows(m_db, sql, result);
    }

    QString value(const QString &sql, int *result = nullptr) const
    {
        return rows(sql, result).value(0);
    }

private:
    sqlite3 *m_db = nullptr;
    int m_openResult = SQLITE_ERROR;
};

inline const char *itemTableSql()
{
    return "CREATE TABLE IF NOT EXISTS POS_ITEM(ID INTEGER PRIMARY KEY, NAME TEXT, PRICE INTEGER, "
           "NOTE TEXT); CREATE INDEX IF NOT EXISTS POS_ITEM_NAME ON POS_ITEM(NAME);";
}

inline QString itemName(int id)
{
    return QString::fromUtf8("商品%1").arg(id);
}

inline QString itemNote(int id)
{
    return QStringLiteral("%1 %2 ").arg(QLatin1String(kRowMarker)).arg(id).repeated(6);
}

// The rows insertItems() writes, as Connection::rows() and the sqlite3 tool print them.
inline QStringList itemRows(int first, int count)
{
    QStringList out;
    for (int id = first; id < first + count; ++id)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(id)
                   .arg(itemName(id))
                   .arg(id * 13)
                   .arg(itemNote(id));
    return out;
}

inline const char *itemQuery()
{
    return "SELECT ID, NAME, PRICE, NOTE FROM POS_ITEM ORDER BY ID";
}

// Creates the table when missing and inserts rows first .. first + count - 1 in one transaction.
inline int insertItems(sqlite3 *db, int first, int count)
{
    int rc = sqlite3_exec(db, itemTableSql(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db,
            "INSERT INTO POS_ITEM(ID, NAME, PRICE, NOTE) VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (int id = first; rc == SQLITE_OK && id < first + count; ++id) {
        const QByteArray name = itemName(id).toUtf8();
        const QByteArray note = itemNote(id).toUtf8();
        sqlite3_bind_int(insert, 1, id);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, id * 13);
        sqlite3_bind_text(insert, 4, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        rc = sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const int end
        = sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return rc != SQLITE_OK ? rc : end;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new database at `path` under `key` (plain when empty) holding rows 1 .. count.
inline int createItems(const QString &path, const QByteArray &key, int count, int pageSize = 4096)
{
    Connection c(path, key);
    int rc = c.openResult();
    if (rc == SQLITE_OK)
        rc = c.exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize));
    return rc == SQLITE_OK ? insertItems(c.db(), 1, count) : rc;
}

// What a reader of the file finds: the integrity check's verdict, then the rows in order.
inline QStringList checkedItems(const QString &path, const QByteArray &key)
{
    Connection c(path, key);
    return c.rows(QStringLiteral("PRAGMA integrity_check")) + c.rows(itemQuery());
}

inline QStringList checkedItemRows(int first, int count)
{
    return QStringList(QStringLiteral("ok")) + itemRows(first, count);
}
