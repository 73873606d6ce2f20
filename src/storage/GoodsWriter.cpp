/*
 * Stores downloaded catalogue rows through statements kept on a borrowed connection. GoodsWriter
 * builds the text of each delete, insert and picture update, takes its statement from the
 * connection's cache, and binds the values in run according to their QVariant type. GoodsInsert
 * instead keeps one prepared INSERT OR REPLACE for each set of present columns and hands it back
 * for the caller to bind. Only the progress save begins a transaction of its own, inside
 * saveItemSyncProgress.
 */
#include "storage/GoodsWriter.h"

#include "storage/PosSettingTable.h"

#include <sqlite3.h>

const QString PICTURE_URL_UPDATE_SQL = QStringLiteral(
    "UPDATE POS_ITEM SET PICTURE_URL = CASE PICTURE_ID #content# END WHERE PICTURE_ID IN "
    "(#condition#)");
const QString PICTURE_URL_BY_ID_SQL
    = QStringLiteral("UPDATE POS_ITEM SET PICTURE_URL = ? WHERE PICTURE_ID = ?");

GoodsWriter::GoodsWriter(SqlConnection &connection)
    : m_db(connection)
{ }

bool GoodsWriter::isRefusedRow(const SqlResult &result)
{
    // SQLite's extended codes keep the primary code in the low byte. A key clash such as
    // SQLITE_CONSTRAINT_PRIMARYKEY (1555) gives 1555 & 0xff = 19, which is SQLITE_CONSTRAINT, so
    // it counts as a refused row.
    const int primary = result.code() & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
}

SqlResult GoodsWriter::run(const QByteArray &sql, const QVariantList &values)
{
    SqlStatement statement = m_db.cached(sql);
    statement.expectParameters(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // Parameters are 1-based, hence i + 1. Any type other than qint64, double or invalid is
        // bound through its text, so an int 5 is stored as the text "5".
        switch (value.userType()) {
        case QMetaType::LongLong:
            statement.bindInt64(i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            statement.bindDouble(i + 1, value.toDouble());
            break;
        case QMetaType::UnknownType:
            statement.bindNull(i + 1);
            break;
        default:
            statement.bindUtf8(i + 1, value.toString().toUtf8());
            break;
        }
    }
    return statement.run();
}

SqlResult GoodsWriter::insert(const QByteArray &table, const Row &row)
{
    // There is one placeholder per value, so three values give "?, ?, ?", matching the
    // comma-joined names that Row::add built.
    QByteArray placeholders = "?";
    for (int i = 1; i < row.values.size(); ++i)
        placeholders += ", ?";
    const QByteArray sql
        = "INSERT INTO " + table + " (" + row.columns + ") VALUES (" + placeholders + ")";
    return run(sql, row.values).within(QString::fromLatin1(table));
}

SqlResult GoodsWriter::deleteGoods()
{
    return run("DELETE FROM POS_ITEM").within(QStringLiteral("POS_ITEM"));
}

SqlResult GoodsWriter::setPictureUrl(const QString &pictureId, const QString &url)
{
    // The url fills the first parameter (PICTURE_URL) and the picture id the second (the WHERE),
    // in the order the SQL text names them.
    return run(PICTURE_URL_BY_ID_SQL.toUtf8(), { url, pictureId })
        .within(QStringLiteral("PICTURE_URL"));
}

SqlResult GoodsWriter::deleteCategories()
{
    return run("DELETE FROM POS_CATEGORY").within(QStringLiteral("POS_CATEGORY"));
}

SqlResult GoodsWriter::deleteCategoryLinks()
{
    return run("DELETE FROM POS_ITEM_CATEGORY").within(QStringLiteral("POS_ITEM_CATEGORY"));
}

SqlResult GoodsWriter::writeCategory(const Row &row)
{
    return insert("POS_CATEGORY", row);
}

SqlResult GoodsWriter::writeCategoryLink(const Row &row)
{
    return insert("POS_ITEM_CATEGORY", row);
}

SqlResult GoodsWriter::saveProgress(quint64 totalCount, quint64 pageNumber, quint64 pageSize,
    const QString &dataVersion, const QString &createdBy)
{
    return saveItemSyncProgress(m_db, totalCount, pageNumber, pageSize, dataVersion, createdBy);
}

SqlResult GoodsWriter::deleteProgress()
{
    return run("DELETE FROM POS_SETTING WHERE KEY = 'sync_item'")
        .within(QStringLiteral("POS_SETTING"));
}

GoodsInsert::GoodsInsert(SqlConnection &connection, const QVector<const char *> &columns)
    : m_db(connection)
{
    // Bit i of a present mask stands for columns[i], and the mask has only 64 bits.
    Q_ASSERT(columns.size() <= 64);
    for (const char *column : columns)
        m_columns.append(QByteArray(column));
}

SqlStatement &GoodsInsert::statement(quint64 present)
{
    // A mask seen before reuses its statement, so rows that set the same columns cost no further
    // prepare.
    auto found = m_statements.find(present);
    if (found != m_statements.end())
        return found->second;
    QByteArray names;
    QByteArray placeholders;
    for (int i = 0; i < m_columns.size(); ++i) {
        // Only set bits enter the text, in column order. With columns ID, NAME, PRICE and present
        // 0b101, names is "ID, PRICE" and placeholders is "?, ?".
        if (!(present & (quint64(1) << i)))
            continue;
        if (!names.isEmpty()) {
            names += ", ";
            placeholders += ", ";
        }
        names += m_columns.at(i);
        placeholders += '?';
    }
    // References to unordered_map elements survive later inserts, so the returned statement stays
    // usable for as long as this object lives.
    return m_statements
        .emplace(present,
            m_db.prepare(
                "INSERT OR REPLACE INTO POS_ITEM (" + names + ") VALUES (" + placeholders + ")"))
        .first->second;
}
