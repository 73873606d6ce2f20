// Writing the downloaded catalogue into "pos.db": the goods (GoodsInsert), the category tree and
// its links, the picture addresses, and the progress row of the download. The writers borrow the
// connection of a download run (a SqlConnection of the run's own, on the thread the run stores on)
// and keep their statements prepared there, so a page costs no prepare of its own. Every write
// joins the transaction the caller holds on that connection (SqlTransaction), so how many pages one
// transaction takes, and that a page and its progress are stored together, is the caller's choice.
//
// The writer takes rows that are built already; which column a cloud record fills is the
// download's business.
#pragma once

#include "storage/SqlConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <unordered_map>

class GoodsWriter
{
public:
    // One row to insert: column names and their values in insertion order. A value is a qint64, a
    // double, a QString (a null one stores an empty text), or an invalid QVariant (NULL).
    struct Row
    {
        QByteArray columns; // "A, B, C"
        QVariantList values;

        void add(const char *column, const QVariant &value)
        {
            if (!values.isEmpty())
                columns += ", ";
            columns += column;
            values.append(value);
        }
    };

    explicit GoodsWriter(SqlConnection &connection);

    SqlConnection &connection() const { return m_db; }

    // A row the table refuses (a taken key, a value of the wrong kind for a typed key): it may be
    // skipped and the rest written. Any other failure (disk full, I/O, a missing table) means the
    // transaction must not be kept, since going on would record as stored what is not.
    static bool isRefusedRow(const SqlResult &result);

    // Every goods row.
    SqlResult deleteGoods();
    // The picture address of every goods row with that picture id.
    SqlResult setPictureUrl(const QString &pictureId, const QString &url);

    // Every category, every goods-category link.
    SqlResult deleteCategories();
    SqlResult deleteCategoryLinks();
    SqlResult writeCategory(const Row &row);
    SqlResult writeCategoryLink(const Row &row);

    // The progress row of the download ('sync_item' of POS_SETTING): replaced by this one (made
    // by the user given), or removed.
    SqlResult saveProgress(quint64 totalCount, quint64 pageNumber, quint64 pageSize,
        const QString &dataVersion, const QString &createdBy);
    SqlResult deleteProgress();

private:
    SqlResult insert(const QByteArray &table, const Row &row);
    SqlResult run(const QByteArray &sql, const QVariantList &values = QVariantList());

    SqlConnection &m_db;
};

// The goods rows of a download: "INSERT OR REPLACE INTO POS_ITEM", so a good whose id is stored
// already replaces that row. A row sets some of the run's columns and leaves the others to their
// default; the statement for each set of columns is prepared at its first use and kept, so the
// goods of a catalogue, which nearly always set the same columns, share one prepared statement for
// the whole run. The caller binds the values straight into it, in column order.
class GoodsInsert
{
public:
    // The columns a row may set (at most 64), in the order of the statement's parameters.
    GoodsInsert(SqlConnection &connection, const QVector<const char *> &columns);

    // The statement of a row that sets the columns whose bits are set in `present` (bit i:
    // columns[i]); its parameters are those columns, in order. Run it with SqlStatement::run.
    SqlStatement &statement(quint64 present);

private:
    SqlConnection &m_db;
    QVector<QByteArray> m_columns;
    std::unordered_map<quint64, SqlStatement> m_statements;
};

// Picture addresses of the goods as one statement with the ids and paths in its text:
// "#content#" takes the WHEN branches, "#condition#" the picture id list. Not run: a path or id
// from the cloud must never become SQL, so the writer binds them, one id at a time, with
// PICTURE_URL_BY_ID_SQL (path, then picture id).
extern const QString PICTURE_URL_UPDATE_SQL;
extern const QString PICTURE_URL_BY_ID_SQL;
