// The table helper: one object per task on one table of "pos.db". Column values are collected
// with the setters and written by an insert (or an update); rows come back as JSON objects whose
// values are all texts.
//
// A table object borrows a connection (SqlConnection.h): the calling thread's connection to
// "pos.db" unless it is given another (the connection of a unit of work, whose transaction its
// statements then join); with inMemory it has a private in-memory database of its own.
//
// Nothing here throws. Outcomes come back as the results below, and every failure is logged and
// kept as the object's lastResult() (SQLite's code and text), so that a failed SELECT can be told
// from no rows.
//
// Values never go into the SQL text: the insert and the update bind them. Conditions that hold
// outside text take "?" placeholders and a list of values (the overloads with `args`); table and
// column names are the program's own and are placed into the SQL as they stand.
#pragma once

#include "storage/SqlConnection.h"

#include <QByteArray>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <initializer_list>
#include <memory>

class SqlTable
{
public:
    // The value of one column in the map. The type is SQLite's type number.
    struct ColumnValue
    {
        int type = 5; // 1 integer, 2 real, 3 text, 5 NULL
        QByteArray text; // UTF-8
        qint64 integer = 0;
        double real = 0.0;
    };

    // On "pos.db" through the calling thread's connection, or on a private in-memory database.
    explicit SqlTable(const QString &tableName, bool inMemory = false);
    // On the given connection, which must outlive the object.
    SqlTable(const QString &tableName, SqlConnection &connection);
    ~SqlTable();
    SqlTable(const SqlTable &) = delete;
    SqlTable &operator=(const SqlTable &) = delete;

    // A null text stores NULL. Setting a column again replaces its value.
    void setText(const QString &column, const QString &text);
    void setInt64(const QString &column, qint64 value);
    void setInt(const QString &column, int value);
    void setBool(const QString &column, bool value);
    void setDouble(const QString &column, double value);

    // Every failure is a negative result (a count of rows is never negative); lastResult() tells
    // SQLite's code and text (without a connection: the failure of its open).

    // Inserts one row from the map: 0 when inserted, -1 when no column is set, otherwise minus
    // SQLite's code (-14 without a connection, -19 for a constraint, ...). The map is emptied in
    // every case but the first.
    int sqlInsert();
    // Updates the rows matching the condition (all rows for an empty condition) with the map's
    // values. Returns the rows changed and empties the map; -1 on failure, without a connection
    // or with an empty map (the map is kept).
    int update(const QString &condition);
    int update(const QString &condition, const QVariantList &args);
    // Deletes the matching rows (all for an empty condition); the rows deleted, -1 on failure or
    // without a connection. Success empties the map.
    int deleteWhere(const QString &condition);
    int deleteWhere(const QString &condition, const QVariantList &args);
    // Runs SQL text; the rows it changed, -1 on failure or without a connection.
    int exec(const QString &sql);
    int exec(const QString &sql, const QVariantList &args);
    // Runs SQL text and returns SQLite's result code: 0 on success, the open's failure code
    // without a connection.
    int runStatement(const QString &sql);

    // "SELECT <fields or *> FROM <table> [WHERE <condition>] [<trailing>] [LIMIT offset,count]"
    // (no LIMIT for a count below 1). One JSON object per row keyed by column name: texts as
    // strings, integers as digit strings, reals as strings with five decimals; NULL and blob
    // columns have no key. Empty without a connection or on failure (see lastResult()).
    QJsonArray sqlSelect(const QString &fields, const QString &condition = QString(),
        const QString &trailing = QString(), int offset = 0, int count = 0);
    QJsonArray sqlSelect(const QString &fields, const QString &condition, const QVariantList &args,
        const QString &trailing = QString(), int offset = 0, int count = 0);
    // Makes a braced list in the third place always the arguments, even a single text, which
    // would otherwise be taken for the trailing clause.
    QJsonArray sqlSelect(const QString &fields, const QString &condition,
        std::initializer_list<QVariant> args, const QString &trailing = QString(), int offset = 0,
        int count = 0)
    {
        return sqlSelect(fields, condition, QVariantList(args), trailing, offset, count);
    }
    // One object per column of the table ("cid", "name", "type", "notnull", "pk", "dflt_value");
    // empty when the table does not exist.
    QJsonArray tableInfo();

    // The outcome of the last operation: success, or SQLite's code and text of its failure.
    const SqlResult &lastResult() const { return m_lastResult; }

    // The borrowed connection, for a SqlTransaction around several writes.
    SqlConnection &connection() const { return *m_connection; }

    const QString createdByColumn = QStringLiteral("CREATED_BY");
    const QString creationTimeColumn = QStringLiteral("CREATION_TIME");
    const bool inMemory;
    const QString tableName;

protected:
    // Keeps a failure as lastResult() and logs it; returns it.
    const SqlResult &keep(const SqlResult &result);
    // Every row of a statement on the borrowed connection, as rowObject() gives them; empty on a
    // failure (kept).
    QJsonArray selectRows(const QByteArray &sql, const QVariantList &args);

private:
    bool checkConnection();
    // The map's values first, then the arguments (SqlStatement::bindValue).
    SqlStatement prepareBound(
        const QByteArray &sql, const QVector<ColumnValue> &values, const QVariantList &args);
    // Runs a statement that returns no rows; the rows it changed, or -1 on failure.
    int runChanges(
        const QByteArray &sql, const QVector<ColumnValue> &values, const QVariantList &args);

    std::unique_ptr<SqlConnection> m_ownConnection; // the in-memory database
    SqlConnection *m_connection;
    QMap<QByteArray, ColumnValue> columns;
    SqlResult m_lastResult;
};
