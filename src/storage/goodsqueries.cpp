#include "storage/goodsqueries.h"
#include "storage/opendatabase.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "records/goodscolumns.h"
#include "storage/SqlTable.h"
#include "storage/SqlTransaction.h"
#include "storage/dbconnection.h"
#include "storage/posdb.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

struct GoodsIndex
{
    const char *name;
    const char *statement;
};

// The unique index comes first: the duplicates it cannot stand are removed before it is made.
const GoodsIndex GOODS_INDEXES[] = {
    { "IDX_POS_ITEM_ID", "CREATE UNIQUE INDEX IF NOT EXISTS IDX_POS_ITEM_ID ON POS_ITEM (ID)" },
    // The scan's look-up compares item numbers without regard to letter case.
    { "IDX_POS_ITEM_NUMBER",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ITEM_NUMBER ON POS_ITEM (NUMBER COLLATE NOCASE)" },
    // The goods synchronisation sets picture addresses by picture id.
    { "IDX_POS_ITEM_PICTURE_ID",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ITEM_PICTURE_ID ON POS_ITEM (PICTURE_ID)" },
    // A category's links in the order the goods page wants them (those with an order index
    // first, each group in stored order), so a page reads only its own rows and sorts nothing.
    { "IDX_POS_ITEM_CATEGORY_CATEGORY",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ITEM_CATEGORY_CATEGORY ON POS_ITEM_CATEGORY "
        "(CATEGORY_ID, (ORDER_INDEX IS NULL))" },
    { "IDX_POS_ITEM_CATEGORY_ITEM",
        "CREATE INDEX IF NOT EXISTS IDX_POS_ITEM_CATEGORY_ITEM ON POS_ITEM_CATEGORY (ITEM_ID)" },
};

// Rows that repeat a goods id, all but the newest (the one stored last) of each id.
const char *const DELETE_DUPLICATE_GOODS
    = "DELETE FROM POS_ITEM WHERE ID IS NOT NULL AND rowid NOT IN "
      "(SELECT max(rowid) FROM POS_ITEM WHERE ID IS NOT NULL GROUP BY ID)";

// Which file a path names: another file put in its place (a new database, a copy renamed over
// it) is another file. On systems without inode numbers only the path tells.
struct FileIdentity
{
    QString path;
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;

    static FileIdentity of(const QString &path)
    {
        FileIdentity identity;
        identity.path = path;
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            identity.exists = true;
            identity.device = quint64(status.st_dev);
            identity.inode = quint64(status.st_ino);
        }
        return identity;
    }
    bool operator==(const FileIdentity &other) const
    {
        return path == other.path && exists == other.exists && device == other.device
            && inode == other.inode;
    }
};

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Codes after which the connection is not worth keeping: the next look-up opens a new one.
bool connectionIsSpoilt(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

// The texts the search looks through, of every goods row in stored order: item number, full
// pinyin and initials with their ASCII letters upper-cased, each followed by a 0 byte (a missing
// value is an empty text). A LIKE '%text%' over three columns of every row costs about 20 ms on
// 100,000 goods; looking through these few megabytes costs a tenth of that.
struct SearchTexts
{
    bool loaded = false;
    qint64 dataVersion = 0; // of the connection when loaded
    QByteArray texts;
    QVector<qint64> rowids;
    QVector<int> ends; // where each row's texts end in `texts`
};

// ASCII letters upper-cased, as LIKE compares them; every other byte as it is.
QByteArray asciiUpper(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return bytes;
}

// The GUI thread's look-up connection with its prepared statements.
class GoodsLookup
{
public:
    static GoodsLookup &instance()
    {
        static GoodsLookup lookup;
        return lookup;
    }

    // The connection on the current "pos.db"; null when it cannot be opened.
    sqlite3 *connection()
    {
        const FileIdentity file = FileIdentity::of(posDbPath());
        if (m_db && !(file == m_file))
            close();
        if (!m_db) {
            m_db = openPosDbConnection();
            if (!m_db)
                return nullptr;
            // A file that did not exist was just made by the open.
            m_file = file.exists ? file : FileIdentity::of(posDbPath());
            static bool closesAtExit = false;
            if (!closesAtExit) {
                qAddPostRoutine(closeGoodsLookups);
                closesAtExit = true;
            }
        }
        return m_db;
    }

    // The prepared statement of that text, kept for the next look-up; null when the prepare
    // failed (*rc holds the code).
    sqlite3_stmt *statement(const QString &sql, int *rc)
    {
        *rc = SQLITE_OK;
        if (sqlite3_stmt *kept = m_statements.value(sql))
            return kept;
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        *rc = sqlite3_prepare_v3(
            m_db, text.constData(), text.size(), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (*rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        m_statements.insert(sql, statement);
        return statement;
    }

    sqlite3 *current() const { return m_db; }

    // The search texts as the database holds them now: read again when another connection has
    // changed the database since (the goods synchronisation, a new file). Null when they cannot
    // be read (*rc holds the code).
    const SearchTexts *searchTexts(int *rc)
    {
        *rc = SQLITE_OK;
        sqlite3_stmt *version = statement(QStringLiteral("PRAGMA data_version"), rc);
        if (!version)
            return nullptr;
        const bool stepped = (*rc = sqlite3_step(version)) == SQLITE_ROW;
        const qint64 dataVersion = stepped ? sqlite3_column_int64(version, 0) : 0;
        sqlite3_reset(version);
        if (!stepped)
            return nullptr;
        *rc = SQLITE_OK;
        if (m_search.loaded && m_search.dataVersion == dataVersion)
            return &m_search;

        m_search = SearchTexts();
        sqlite3_stmt *rows = statement(
            QStringLiteral("SELECT rowid, NUMBER, PINYIN, PY FROM POS_ITEM ORDER BY rowid"), rc);
        if (!rows)
            return nullptr;
        while ((*rc = sqlite3_step(rows)) == SQLITE_ROW) {
            m_search.rowids.append(sqlite3_column_int64(rows, 0));
            for (int column = 1; column <= 3; ++column) {
                const auto *text
                    = reinterpret_cast<const char *>(sqlite3_column_text(rows, column));
                m_search.texts.append(asciiUpper(QByteArray(text ? text : "")));
                m_search.texts.append('\0');
            }
            m_search.ends.append(m_search.texts.size());
        }
        sqlite3_reset(rows);
        if (*rc != SQLITE_DONE) {
            m_search = SearchTexts();
            return nullptr;
        }
        *rc = SQLITE_OK;
        m_search.loaded = true;
        m_search.dataVersion = dataVersion;
        return &m_search;
    }

    void close()
    {
        for (sqlite3_stmt *statement : qAsConst(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        m_file = FileIdentity();
        m_search = SearchTexts();
    }

private:
    GoodsLookup() = default;

    sqlite3 *m_db = nullptr;
    FileIdentity m_file;
    QHash<QString, sqlite3_stmt *> m_statements;
    SearchTexts m_search;
};

int bindAll(sqlite3_stmt *statement, const QVariantList &args)
{
    int rc = SQLITE_OK;
    for (int i = 0; rc == SQLITE_OK && i < args.size(); ++i) {
        const QVariant &value = args.at(i);
        if (value.userType() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(
                statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
    }
    return rc;
}

// Steps the bound statement to its end, one row object per row.
int readRows(sqlite3_stmt *statement, QJsonArray *rows)
{
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows->append(rowToObject(statement));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void logFailure(sqlite3 *db, int rc)
{
    POS_LOG(QStringLiteral("查询商品数据失败: [%1] %2")
                .arg(rc)
                .arg(QString::fromUtf8(databaseErrorMessage(db))));
}

QJsonArray selectRows(const QString &sql, const QVariantList &args)
{
    QJsonArray rows;
    if (onGuiThread()) {
        GoodsLookup &lookup = GoodsLookup::instance();
        sqlite3 *db = lookup.connection();
        if (!db)
            return rows;
        int rc = SQLITE_OK;
        sqlite3_stmt *statement = lookup.statement(sql, &rc);
        if (statement) {
            rc = bindAll(statement, args);
            if (rc == SQLITE_OK)
                rc = readRows(statement, &rows);
            // Reset at once: a statement left open would keep the file's read lock.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
        if (rc != SQLITE_OK) {
            logFailure(db, rc);
            if (connectionIsSpoilt(rc))
                lookup.close();
        }
        return rows;
    }

    sqlite3 *db = openPosDbConnection();
    if (!db)
        return rows;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = bindAll(statement, args);
    if (rc == SQLITE_OK)
        rc = readRows(statement, &rows);
    if (rc != SQLITE_OK)
        logFailure(db, rc);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace

QJsonArray getTopCategories()
{
    return selectRows(QStringLiteral("select  * from POS_CATEGORY where PARENT_ID is NULL  ORDER "
                                     "BY  ORDER_INDEX is NULL  ASC"),
        {});
}

QJsonArray getChildCategories(qint64 parentId)
{
    return selectRows(QStringLiteral("SELECT * FROM POS_CATEGORY where PARENT_ID = ?  ORDER BY  "
                                     "ORDER_INDEX is NULL  ASC  "),
        { parentId });
}

QJsonArray queryItemRows(qint64 categoryId, int offset, int count)
{
    return selectRows(ITEMS_BY_CATEGORY_SQL, { categoryId, qint64(offset), qint64(count) });
}

QJsonArray queryItemRowsByParent(qint64 parentCategoryId, int offset, int count)
{
    return selectRows(
        ITEMS_BY_PARENT_CATEGORY_SQL, { parentCategoryId, qint64(offset), qint64(count) });
}

QVector<ItemForRetail> queryItemRecords(qint64 categoryId, int offset, int count)
{
    QVector<ItemForRetail> records;
    for (const QJsonValue &value : queryItemRows(categoryId, offset, count))
        records.append(itemFromPageRow(value.toObject()));
    return records;
}

namespace {

// The select list of the scan and search look-ups: the item's id as ITEM_ID, then every column.
QString goodsSelectList()
{
    QString text = QStringLiteral("SELECT ID AS ITEM_ID");
    for (const GoodsColumn &column : goodsColumns())
        text += QStringLiteral(", ") + QLatin1String(column.name);
    return text;
}

} // namespace

QString itemsByNumberSql()
{
    static const QString sql
        = goodsSelectList() + QStringLiteral(" FROM POS_ITEM WHERE NUMBER = ? COLLATE NOCASE");
    return sql;
}

QString itemsByTextSql()
{
    static const QString sql = goodsSelectList()
        + QStringLiteral(" FROM POS_ITEM WHERE NUMBER LIKE ?1 ESCAPE '\\' OR PINYIN LIKE ?1 "
                         "ESCAPE '\\' OR PY LIKE ?1 ESCAPE '\\' LIMIT ?2");
    return sql;
}

QString containsPattern(const QString &text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

namespace {

// The rowids of the first `limit` goods, in stored order, whose number, pinyin or initials
// contain `text` as LIKE would find it; false when the search texts could not be read.
bool findInSearchTexts(const QByteArray &text, int limit, QVector<qint64> *rowids)
{
    GoodsLookup &lookup = GoodsLookup::instance();
    sqlite3 *db = lookup.connection();
    if (!db)
        return false;
    int rc = SQLITE_OK;
    const SearchTexts *search = lookup.searchTexts(&rc);
    if (!search) {
        logFailure(db, rc);
        if (connectionIsSpoilt(rc))
            lookup.close();
        return false;
    }
    // The text holds no 0 byte, so a match never runs from one value into the next.
    const QByteArrayMatcher matcher(asciiUpper(text));
    const char *texts = search->texts.constData();
    int from = 0;
    while (rowids->size() < limit) {
        const int at = matcher.indexIn(texts, search->texts.size(), from);
        if (at < 0)
            break;
        const int row = int(
            std::upper_bound(search->ends.begin(), search->ends.end(), at) - search->ends.begin());
        rowids->append(search->rowids.at(row));
        from = search->ends.at(row);
    }
    return true;
}

} // namespace

QJsonArray searchItemsByText(const QString &text, int limit)
{
    if (limit < 1)
        return QJsonArray();
    const QByteArray bytes = text.toUtf8();
    QVector<qint64> rowids;
    if (onGuiThread() && !bytes.isEmpty() && !bytes.contains('\0')
        && findInSearchTexts(bytes, limit, &rowids)) {
        static const QString byRowid
            = goodsSelectList() + QStringLiteral(" FROM POS_ITEM WHERE rowid = ?");
        QJsonArray rows;
        for (const qint64 rowid : qAsConst(rowids)) {
            for (const QJsonValue &row : selectRows(byRowid, { rowid }))
                rows.append(row);
        }
        return rows;
    }
    return selectRows(itemsByTextSql(), { containsPattern(text), qint64(limit) });
}

QJsonArray findItemsByNumber(const QString &number)
{
    return selectRows(itemsByNumberSql(), { number });
}

void closeGoodsLookups()
{
    GoodsLookup::instance().close();
}

sqlite3 *goodsLookupConnection()
{
    return GoodsLookup::instance().current();
}

QStringList goodsIndexNames()
{
    QStringList names;
    for (const GoodsIndex &index : GOODS_INDEXES)
        names.append(QString::fromLatin1(index.name));
    return names;
}

bool createGoodsIndexes(sqlite3 *db, QString *error)
{
    const auto failed = [&](const QString &what) {
        const QString reason
            = what + QStringLiteral(": ") + QString::fromUtf8(databaseErrorMessage(db));
        POS_LOG(QStringLiteral("创建商品索引失败: ") + reason);
        if (error)
            *error = reason;
        return false;
    };

    sqlite3_stmt *check = nullptr;
    int rc = sqlite3_prepare_v2(db,
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'IDX_POS_ITEM_ID'", -1,
        &check, nullptr);
    const bool haveUnique
        = rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW && sqlite3_column_int(check, 0) > 0;
    sqlite3_finalize(check);
    if (rc != SQLITE_OK)
        return failed(QStringLiteral("sqlite_master"));

    if (!haveUnique) {
        if (sqlite3_exec(db, DELETE_DUPLICATE_GOODS, nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed(QStringLiteral("POS_ITEM"));
        const int removed = sqlite3_changes(db);
        if (removed > 0)
            POS_LOG(QStringLiteral("删除了%1行重复的商品(每个商品ID保留最新的一行)").arg(removed));
    }
    for (const GoodsIndex &index : GOODS_INDEXES) {
        if (sqlite3_exec(db, index.statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed(QString::fromLatin1(index.name));
    }
    return true;
}

bool ensureGoodsIndexes(sqlite3 *db, QString *error)
{
    QString reason;
    SqlTransaction transaction(db);
    // Immediate: no other writer may add a duplicate between the clean-up and the index.
    const bool made = transaction.begin(SqlTransaction::Mode::Immediate, &reason)
        && createGoodsIndexes(db, &reason) && transaction.commit(&reason);
    if (!made) {
        POS_LOG(QStringLiteral("创建商品索引失败: ") + reason);
        if (error)
            *error = reason;
    }
    return made;
}

const QString ITEMS_BY_PARENT_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[ID] AS ITEM_CATEGORY_ID, C.[PARENT_ID], I.[NAME],UNIT_PRICE, "
    "SHORT_NAME, NUMBER, PRODUCT_ID, UOM ,TAGCOLOR,TAGWORD,TAGWORDBACKCOLOR ,MEMBER_PRICE1, "
    "MEMBER_PRICE2, MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, "
    "PRICING_METHOD, PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,"
    "POINT_BUY_VALUE,ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID INNER JOIN POS_CATEGORY C "
    "ON IC.[CATEGORY_ID] = C.ID WHERE C.[PARENT_ID] = ? ORDER BY IC.ORDER_INDEX is NULL ASC "
    "LIMIT ?, ?");

const QString ITEMS_BY_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[CATEGORY_ID] AS ITEM_CATEGORY_ID, NAME,UNIT_PRICE, SHORT_NAME, "
    "NUMBER, PRODUCT_ID, UOM,TAGCOLOR,TAGWORD, TAGWORDBACKCOLOR ,MEMBER_PRICE1, MEMBER_PRICE2, "
    "MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, PRICING_METHOD, "
    "PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,POINT_BUY_VALUE,"
    "ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, BOTTOM_DISCOUNT, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID WHERE IC.[CATEGORY_ID] = ? "
    "ORDER BY IC.ORDER_INDEX is NULL ASC LIMIT ?, ?");
