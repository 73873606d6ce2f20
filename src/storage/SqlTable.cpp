#include "storage/SqlTable.h"
#include "storage/opendatabase.h"

#include "core/logging.h"
#include "storage/dbconnection.h"

#include <QJsonObject>

#include <sqlite3.h>

namespace {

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

SqlTable::ColumnValue variantValue(const QVariant &value)
{
    if (value.isNull())
        return SqlTable::ColumnValue();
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
        return integerValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return realValue(value.toDouble());
    case QMetaType::QByteArray:
        return textValue(value.toByteArray());
    default:
        return textValue(value.toString().toUtf8());
    }
}

QVector<SqlTable::ColumnValue> variantValues(const QVariantList &args)
{
    QVector<SqlTable::ColumnValue> values;
    values.reserve(args.size());
    for (const QVariant &arg : args)
        values.append(variantValue(arg));
    return values;
}

int bindValue(sqlite3_stmt *statement, int index, const SqlTable::ColumnValue &value)
{
    switch (value.type) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, index, value.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(statement, index, value.real);
    case SQLITE_TEXT:
        return sqlite3_bind_text(
            statement, index, value.text.constData(), value.text.size(), SQLITE_TRANSIENT);
    default:
        return sqlite3_bind_null(statement, index);
    }
}

} // namespace

QJsonObject rowToObject(sqlite3_stmt *statement)
{
    QJsonObject row;
    const int columnCount = sqlite3_column_count(statement);
    for (int column = 0; column < columnCount; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, column));
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            row.insert(name, QString::number(sqlite3_column_int64(statement, column)));
            break;
        case SQLITE_FLOAT:
            row.insert(name, QString::number(sqlite3_column_double(statement, column), 'f', 5));
            break;
        case SQLITE_TEXT: {
            const auto *text
                = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            row.insert(name, QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
            break;
        }
        default:
            break;
        }
    }
    return row;
}

namespace {

// What follows the first statement of a text: only blanks and semicolons are allowed.
bool onlyOneStatement(const char *tail)
{
    while (tail && *tail) {
        if (*tail != ';' && !QChar::isSpace(uchar(*tail)))
            return false;
        ++tail;
    }
    return true;
}

} // namespace

SqlTable::SqlTable(const QString &tableName, bool inMemory)
    : inMemory(inMemory)
    , tableName(tableName)
{
    if (!inMemory) {
        db = openPosDbConnection();
        return;
    }
    const int rc = openConnection(QStringLiteral(":memory:"), QByteArray(), &db);
    if (rc != SQLITE_OK) {
        POS_LOG(QStringLiteral("打开内存数据库失败: [%1]").arg(rc));
        sqlite3_close(db);
        db = nullptr;
    }
}

SqlTable::~SqlTable()
{
    sqlite3_close(db);
}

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

void SqlTable::clearError()
{
    m_lastErrorCode = SQLITE_OK;
    m_lastErrorMessage.clear();
}

void SqlTable::setError(int code, const QString &what)
{
    m_lastErrorCode = code;
    m_lastErrorMessage = what;
    POS_LOG(QStringLiteral("数据库操作失败 %1: [%2] %3").arg(tableName).arg(code).arg(what));
}

bool SqlTable::checkConnection()
{
    clearError();
    if (db)
        return true;
    setError(SQLITE_CANTOPEN, QStringLiteral("数据库未打开"));
    return false;
}

sqlite3_stmt *SqlTable::prepareBound(const QByteArray &sql, const QVector<ColumnValue> &values)
{
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, &tail);
    if (rc != SQLITE_OK) {
        setError(rc, QString::fromUtf8(databaseErrorMessage(db)));
        return nullptr;
    }
    if (!statement || !onlyOneStatement(tail)) {
        sqlite3_finalize(statement);
        setError(SQLITE_MISUSE, QStringLiteral("需要正好一条语句"));
        return nullptr;
    }
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        sqlite3_finalize(statement);
        setError(SQLITE_RANGE,
            QStringLiteral("参数个数不符: %1 / %2")
                .arg(values.size())
                .arg(sqlite3_bind_parameter_count(statement)));
        return nullptr;
    }
    for (int i = 0; i < values.size(); ++i) {
        rc = bindValue(statement, i + 1, values.at(i));
        if (rc != SQLITE_OK) {
            setError(rc, QString::fromUtf8(databaseErrorMessage(db)));
            sqlite3_finalize(statement);
            return nullptr;
        }
    }
    return statement;
}

int SqlTable::sqlInsert()
{
    clearError();
    if (columns.isEmpty())
        return -1;
    if (!checkConnection()) {
        columns.clear();
        return -m_lastErrorCode;
    }
    QByteArray sql = "INSERT INTO " + tableName.toUtf8() + " ( ";
    QByteArray placeholders;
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
    columns.clear();
    sqlite3_stmt *statement = prepareBound(sql, values);
    if (!statement)
        return -m_lastErrorCode;
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        setError(rc, QString::fromUtf8(databaseErrorMessage(db)));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? 0 : -rc;
}

int SqlTable::runChanges(const QByteArray &sql, const QVector<ColumnValue> &values)
{
    sqlite3_stmt *statement = prepareBound(sql, values);
    if (!statement)
        return -1;
    // Counted around the statement, so that the result is this statement's rows (triggers
    // included) however many statements the object ran before.
    const int before = sqlite3_total_changes(db);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        setError(rc, QString::fromUtf8(databaseErrorMessage(db)));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? sqlite3_total_changes(db) - before : -1;
}

int SqlTable::update(const QString &condition)
{
    return update(condition, QVariantList());
}

int SqlTable::update(const QString &condition, const QVariantList &args)
{
    clearError();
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
    const int changes = runChanges(sql, columns.values().toVector() + variantValues(args));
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
    const int changes = runChanges(sql, variantValues(args));
    if (changes >= 0)
        columns.clear();
    return changes;
}

int SqlTable::exec(const QString &sql)
{
    if (!checkConnection())
        return -1;
    const int before = sqlite3_total_changes(db);
    return runStatement(sql) == SQLITE_OK ? sqlite3_total_changes(db) - before : -1;
}

int SqlTable::exec(const QString &sql, const QVariantList &args)
{
    if (!checkConnection())
        return -1;
    return runChanges(sql.toUtf8(), variantValues(args));
}

int SqlTable::runStatement(const QString &sql)
{
    if (!checkConnection())
        return m_lastErrorCode;
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        setError(rc, QString::fromUtf8(error ? error : databaseErrorMessage(db)));
    sqlite3_free(error);
    return rc;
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
    if (count >= 1)
        sql += " LIMIT " + QByteArray::number(offset) + ',' + QByteArray::number(count) + ' ';
    return selectRows(sql, variantValues(args));
}

QJsonArray SqlTable::tableInfo()
{
    if (!checkConnection())
        return QJsonArray();
    return selectRows("PRAGMA table_info([" + tableName.toUtf8() + "])", {});
}

QJsonArray SqlTable::selectRows(const QByteArray &sql, const QVector<ColumnValue> &values)
{
    sqlite3_stmt *statement = prepareBound(sql, values);
    if (!statement)
        return QJsonArray();
    QJsonArray rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.append(rowToObject(statement));
    if (rc != SQLITE_DONE) {
        // Half a result is not a result: the caller sees the failure, not fewer rows.
        setError(rc, QString::fromUtf8(databaseErrorMessage(db)));
        rows = QJsonArray();
    }
    sqlite3_finalize(statement);
    return rows;
}
