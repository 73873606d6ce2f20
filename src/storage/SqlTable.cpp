/*
 * Builds and runs the table helper's SQL, either on a borrowed connection or on a private
 * in-memory one. The setters collect column values in a map keyed by UTF-8 column name. sqlInsert
 * and update turn that map into "?" placeholders in key order. prepareBound then binds the map's
 * values in the same order, followed by any condition arguments. Every outcome passes through
 * keep(), which stores it as lastResult and logs failures, so an empty array or a negative count
 * can be told apart from a genuine answer.
 */
#include "storage/SqlTable.h"

#include "core/logging.h"
#include "storage/posdbconnection.h"

#include <QJsonObject>

#include <sqlite3.h>

namespace {

// Each helper sets only SQLite's type constant and the member for that type; bindColumnValue reads
// nothing else.
SqlTable::ColumnValue integerValue(qint64 value)
{
    SqlTable::ColumnValue v;
    v.type = SQLITE_INTEGER;
    v.integer = value;
    return v;
}

SqlTable::ColumnValue realValue(double value)
{
    SqlTable::ColumnValue v;
    v.type = SQLITE_FLOAT;
    v.real = value;
    return v;
}

SqlTable::ColumnValue textValue(const QByteArray &utf8)
{
    SqlTable::ColumnValue v;
    v.type = SQLITE_TEXT;
    v.text = utf8;
    return v;
}

// A default ColumnValue (type 5) and any other unknown type fall to bindNull, which is how setText
// with a null QString stores NULL.
void bindColumnValue(SqlStatement &statement, int index, const SqlTable::ColumnValue &value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        statement.bindInt64(index, value.integer);
        break;
    case SQLITE_FLOAT:
        statement.bindDouble(index, value.real);
        break;
    case SQLITE_TEXT:
        statement.bindUtf8(index, value.text);
        break;
    default:
        statement.bindNull(index);
        break;
    }
}

} // namespace

SqlTable::SqlTable(const QString &tableName, bool inMemory)
    : inMemory(inMemory)
    , tableName(tableName)
{
    // Without inMemory the object borrows the calling thread's connection. With it, the object
    // owns a fresh in-memory database that ends with the object.
    if (!inMemory) {
        m_connection = &posDbConnection();
        return;
    }
    m_ownConnection = std::make_unique<SqlConnection>();
    m_connection = m_ownConnection.get();
    const SqlResult opened = m_connection->open(QStringLiteral(":memory:"));
    // A failed open is only logged here; every later operation reports it through checkConnection.
    if (!opened)
        POS_LOG(QStringLiteral("打开内存数据库失败: ") + opened.text());
}

SqlTable::SqlTable(const QString &tableName, SqlConnection &connection)
    : inMemory(false)
    , tableName(tableName)
    , m_connection(&connection)
{ }

SqlTable::~SqlTable() = default;

void SqlTable::setText(const QString &column, const QString &text)
{
    columns.insert(column.toUtf8(), text.isNull() ? ColumnValue() : textValue(text.toUtf8()));
}

void SqlTable::setInt64(const QString &column, qint64 value)
{
    columns.insert(column.toUtf8(), integerValue(value));
}

void SqlTable::setInt(const QString &column, int value)
{
    setInt64(column, value);
}

void SqlTable::setBool(const QString &column, bool value)
{
    setInt64(column, value ? 1 : 0);
}

void SqlTable::setDouble(const QString &column, double value)
{
    columns.insert(column.toUtf8(), realValue(value));
}

const SqlResult &SqlTable::keep(const SqlResult &result)
{
    // Success is stored too, so lastResult describes the latest operation, not the latest failure.
    m_lastResult = result;
    if (!result)
        POS_LOG(QStringLiteral("数据库操作失败 %1: %2").arg(tableName, result.text()));
    return m_lastResult;
}

bool SqlTable::checkConnection()
{
    // Routing through keep makes an unusable connection both logged and the object's lastResult.
    return keep(m_connection->notOpenResult()).ok();
}

SqlStatement SqlTable::prepareBound(
    const QByteArray &sql, const QVector<ColumnValue> &values, const QVariantList &args)
{
    SqlStatement statement = m_connection->prepare(sql);
    // The statement must have exactly as many parameters as there are map values plus arguments.
    // For example, two set columns and a condition with one "?" need three. On a mismatch the
    // statement is returned unbound, carrying SQLITE_RANGE, so the following run fails instead of
    // running.
    if (!statement.expectParameters(values.size() + args.size()).result())
        return statement;
    int index = 1;
    for (const ColumnValue &value : values)
        bindColumnValue(statement, index++, value);
    for (const QVariant &arg : args)
        statement.bindValue(index++, arg);
    return statement;
}

int SqlTable::sqlInsert()
{
    // Cleared first, so an early -1 for an empty map does not leave an older failure as
    // lastResult.
    m_lastResult = SqlResult();
    if (columns.isEmpty())
        return -1;
    if (!checkConnection()) {
        columns.clear();
        // The open's failure code is negated, and the map is dropped so its columns do not carry
        // into the next insert.
        return -m_lastResult.code();
    }
    QByteArray sql = "INSERT INTO " + tableName.toUtf8() + " ( ";
    QByteArray placeholders;
    // QMap iterates in sorted key order, so names and columns.values() line up. Setting ID and
    // then A yields "INSERT INTO T ( A, ID  )  VALUES(?, ? )", with A bound first.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (it != columns.cbegin()) {
            sql += ", ";
            placeholders += ", ";
        }
        sql += it.key();
        placeholders += '?';
    }
    sql += "  )  VALUES(" + placeholders + " )";

    const QVector<ColumnValue> values = columns.values().toVector();
    // Emptied before running, so a failed insert also loses the map.
    columns.clear();
    SqlStatement statement = prepareBound(sql, values, QVariantList());
    // 0 on success; otherwise the negated code of the first failure of prepare, bind or step, such
    // as -19 for a constraint.
    return keep(statement.run()).ok() ? 0 : -m_lastResult.code();
}

int SqlTable::runChanges(
    const QByteArray &sql, const QVector<ColumnValue> &values, const QVariantList &args)
{
    SqlStatement statement = prepareBound(sql, values, args);
    int changes = 0;
    return keep(statement.run(&changes)).ok() ? changes : -1;
}

int SqlTable::update(const QString &condition)
{
    return update(condition, QVariantList());
}

int SqlTable::update(const QString &condition, const QVariantList &args)
{
    m_lastResult = SqlResult();
    if (columns.isEmpty())
        return -1;
    if (!checkConnection())
        return -1;
    QByteArray sql = "UPDATE " + tableName.toUtf8() + " SET ";
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (it != columns.cbegin())
            sql += ',';
        sql += it.key() + "=?";
    }
    if (!condition.isEmpty())
        sql += " WHERE " + condition.toUtf8();
    const int changes = runChanges(sql, columns.values().toVector(), args);
    // A failed update keeps the map, so the same values can be tried again.
    if (changes >= 0)
        columns.clear();
    return changes;
}

int SqlTable::deleteWhere(const QString &condition)
{
    return deleteWhere(condition, QVariantList());
}

int SqlTable::deleteWhere(const QString &condition, const QVariantList &args)
{
    if (!checkConnection())
        return -1;
    QByteArray sql = "DELETE FROM " + tableName.toUtf8();
    if (!condition.isEmpty())
        sql += " WHERE " + condition.toUtf8();
    const int changes = runChanges(sql, {}, args);
    // No map values are bound here, yet a successful delete still discards any collected columns.
    if (changes >= 0)
        columns.clear();
    return changes;
}

int SqlTable::exec(const QString &sql)
{
    if (!checkConnection())
        return -1;
    // The difference in totalChanges covers SQL text of several statements. For example, 40 before
    // and 43 after gives 3.
    const qint64 before = m_connection->totalChanges();
    return runStatement(sql) == SQLITE_OK ? int(m_connection->totalChanges() - before) : -1;
}

int SqlTable::exec(const QString &sql, const QVariantList &args)
{
    if (!checkConnection())
        return -1;
    return runChanges(sql.toUtf8(), {}, args);
}

int SqlTable::runStatement(const QString &sql)
{
    // Without a connection this returns the open's failure code rather than running anything.
    if (!checkConnection())
        return m_lastResult.code();
    return keep(m_connection->exec(sql)).code();
}

QJsonArray SqlTable::sqlSelect(
    const QString &fields, const QString &condition, const QString &trailing, int offset, int count)
{
    return sqlSelect(fields, condition, QVariantList(), trailing, offset, count);
}

QJsonArray SqlTable::sqlSelect(const QString &fields, const QString &condition,
    const QVariantList &args, const QString &trailing, int offset, int count)
{
    if (!checkConnection())
        return QJsonArray();
    QByteArray sql = "SELECT ";
    sql += fields.isEmpty() ? QByteArray(" * ") : fields.toUtf8() + ' ';
    sql += " FROM " + tableName.toUtf8() + ' ';
    if (!condition.isEmpty())
        sql += " WHERE " + condition.toUtf8();
    if (!trailing.isEmpty())
        sql += ' ' + trailing.toUtf8();
    // offset is applied only with a positive count. Offset 20 with count 10 gives "LIMIT 20,10",
    // rows 21 to 30.
    if (count >= 1)
        sql += " LIMIT " + QByteArray::number(offset) + ',' + QByteArray::number(count) + ' ';
    return selectRows(sql, args);
}

QJsonArray SqlTable::tableInfo()
{
    if (!checkConnection())
        return QJsonArray();
    // The table name goes into the text inside square brackets; there are no arguments to bind.
    return selectRows("PRAGMA table_info([" + tableName.toUtf8() + "])", QVariantList());
}

QJsonArray SqlTable::selectRows(const QByteArray &sql, const QVariantList &args)
{
    SqlStatement statement = prepareBound(sql, {}, args);
    QJsonArray rows;
    while (statement.next())
        rows.append(statement.rowObject());
    // Half a result is not a result: the caller sees the failure, not fewer rows.
    if (!keep(statement.result()))
        rows = QJsonArray();
    return rows;
}
