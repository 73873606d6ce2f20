#include "storage/goodsqueries.h"

#include "core/logging.h"
#include "records/goodscolumns.h"
#include "storage/SqlConnection.h"
#include "storage/SqlTransaction.h"
#include "storage/posdb.h"
#include "storage/posdbconnection.h"
#include "storage/sqlindexes.h"
#include "storage/storagelinks.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The unique index comes first: the duplicates it cannot stand are removed before it is made.
const IndexDefinition GOODS_INDEXES[] = {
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

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The texts the search looks through, of every goods row in stored order: item number, full
// pinyin and initials with their ASCII letters upper-cased, each followed by a 0 byte (a missing
// value is an empty text). A LIKE '%text%' over three columns of every row costs about 20 ms on
// 100,000 goods; looking through these few megabytes costs a tenth of that. Reading them costs as
// much as a few LIKE searches, so they are read on a worker thread, never on the GUI thread.
struct SearchTexts
{
    QByteArray texts;
    QVector<qint64> rowids;
    QVector<int> ends; // where each row's texts end in `texts`
};

// The GUI thread's connection as it stands: texts read for another stamp are out of date (the
// goods synchronisation or another till wrote, this connection wrote, or it is another file).
struct SearchStamp
{
    quint64 generation = 0; // of the connection
    qint64 dataVersion = 0; // changes when another connection writes
    qint64 ownChanges = 0; // changes when this connection writes

    bool operator==(const SearchStamp &other) const
    {
        return generation == other.generation && dataVersion == other.dataVersion
            && ownChanges == other.ownChanges;
    }
    bool operator!=(const SearchStamp &other) const { return !(*this == other); }
};

// How often this process has written goods: every goods writer counts once before its first write
// and once after its commit (or roll-back), so texts read while a write was under way never match
// the count that follows it. Writes of other tables leave it alone, so the texts stay in use across
// a sale or an upload.
std::atomic<quint64> goodsWrites { 0 };

// The texts as last read, and the reading under way. A reading is asked for with the GUI
// connection's stamp and the goods write count of that moment; what it reads is at least as new as
// that (a write that comes after changes them again and asks for another reading).
//
// Texts whose goods write count is current are used even when the stamp has moved since (another
// connection or this one wrote something): the till's own goods writers would have moved the count.
// A write by another connection still has the texts read again in the background, in case anything
// else wrote goods.
struct SearchCache
{
    QMutex mutex;
    QWaitCondition done;
    std::shared_ptr<const SearchTexts> texts;
    SearchStamp textsStamp;
    quint64 textsWrites = 0;
    int running = 0; // readings under way
    bool wanted = false; // a reading for wantedStamp is under way
    SearchStamp wantedStamp;
    quint64 wantedWrites = 0;
    // The reading for this stamp failed: not tried again until the file changes (the searches
    // ask the database meanwhile, and report what fails there).
    bool failed = false;
    SearchStamp failedStamp;
    quint64 failedWrites = 0;
    // Texts a goods writer read on its own connection right after its last commit (the goods
    // synchronisation), taken over by the GUI thread while the goods write count still matches.
    std::shared_ptr<const SearchTexts> handed;
    quint64 handedWrites = 0;
    QString handedPath;
};

SearchCache &searchCache()
{
    static SearchCache cache;
    return cache;
}

// ASCII letters upper-cased, as LIKE compares them; every other byte as it is.
QByteArray asciiUpper(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return bytes;
}

void logFailure(const SqlResult &result)
{
    POS_LOG(QStringLiteral("查询商品数据失败: ") + result.text());
}

bool stampOf(SqlConnection &db, SearchStamp *stamp)
{
    SqlStatement version = db.cached(QByteArrayLiteral("PRAGMA data_version"));
    if (!version.next())
        return false;
    stamp->generation = db.generation();
    stamp->dataVersion = version.int64(0);
    stamp->ownChanges = db.totalChanges();
    return true;
}

// Appends the row the statement is on: its rowid in column 0, its NUMBER, PINYIN and PY from
// column `first` on.
void appendSearchRow(SearchTexts &search, const SqlStatement &rows, int first)
{
    search.rowids.append(rows.int64(0));
    for (int column = first; column < first + 3; ++column) {
        const char *text = rows.utf8(column);
        search.texts.append(asciiUpper(QByteArray(text ? text : "")));
        search.texts.append('\0');
    }
    search.ends.append(search.texts.size());
}

// Reads the search texts of every goods row on the given connection.
std::shared_ptr<const SearchTexts> readSearchTexts(SqlConnection &db, SqlResult *result)
{
    auto search = std::make_shared<SearchTexts>();
    SqlStatement rows = db.prepare(
        QByteArrayLiteral("SELECT rowid, NUMBER, PINYIN, PY FROM POS_ITEM ORDER BY rowid"));
    while (rows.next())
        appendSearchRow(*search, rows, 1);
    *result = rows.result();
    if (!*result)
        return nullptr;
    search->texts.squeeze();
    return search;
}

// The same on a connection of the reading's own.
std::shared_ptr<const SearchTexts> readSearchTexts(
    const QString &path, const QByteArray &key, SqlResult *result)
{
    SqlConnection db;
    *result = db.open(path, key, SqlConnection::Mode::ReadOnly);
    if (!*result)
        return nullptr;
    return readSearchTexts(db, result);
}

// Starts a reading for the stamp and goods write count unless one is under way for them. The
// cache's mutex is held.
void startReading(SearchCache &cache, const SearchStamp &stamp, quint64 writes)
{
    if ((cache.wanted && cache.wantedStamp == stamp && cache.wantedWrites == writes)
        || (cache.failed && cache.failedStamp == stamp && cache.failedWrites == writes))
        return;
    cache.wanted = true;
    cache.wantedStamp = stamp;
    cache.wantedWrites = writes;
    ++cache.running;
    const QString path = posDbPath();
    const QByteArray key = posDbKey().toUtf8();
    QThreadPool::globalInstance()->start([path, key, stamp, writes] {
        SqlResult result;
        std::shared_ptr<const SearchTexts> texts = readSearchTexts(path, key, &result);
        SearchCache &cache = searchCache();
        QMutexLocker lock(&cache.mutex);
        // A reading that is no longer wanted is dropped, and so is one the goods were written
        // under: neither could replace newer texts.
        if (cache.wanted && cache.wantedStamp == stamp && cache.wantedWrites == writes) {
            cache.wanted = false;
            if (!texts) {
                cache.failed = true;
                cache.failedStamp = stamp;
                cache.failedWrites = writes;
            } else if (writes == goodsWrites.load()) {
                cache.texts = std::move(texts);
                cache.textsStamp = stamp;
                cache.textsWrites = writes;
            }
        }
        --cache.running;
        cache.done.wakeAll();
    });
}

// Takes over the texts a goods writer handed over when they are of the goods as they stand in
// this file; handed texts that are not are let go. The cache's mutex is held.
void takeHandedTexts(
    SearchCache &cache, const SqlConnection &db, const SearchStamp &stamp, quint64 writes)
{
    if (!cache.handed)
        return;
    if (cache.handedWrites == writes && cache.handedPath == db.path()) {
        cache.texts = std::move(cache.handed);
        cache.textsStamp = stamp;
        cache.textsWrites = writes;
        // A reading under way is of an older state of the goods, or of the same.
        cache.wanted = false;
    }
    cache.handed.reset();
}

// Whether the texts kept are of the goods as they stand in the file the connection has open.
bool textsCurrent(const SearchCache &cache, const SearchStamp &stamp, quint64 writes)
{
    return cache.texts && cache.textsWrites == writes
        && cache.textsStamp.generation == stamp.generation;
}

// The search texts when they are up to date; otherwise a reading is started (when none is under
// way for this state of the file) and the answer is null: the caller asks the database itself.
std::shared_ptr<const SearchTexts> currentSearchTexts(SqlConnection &db)
{
    SearchStamp stamp;
    const quint64 writes = goodsWrites.load();
    if (!stampOf(db, &stamp))
        return nullptr;
    SearchCache &cache = searchCache();
    QMutexLocker lock(&cache.mutex);
    takeHandedTexts(cache, db, stamp, writes);
    if (textsCurrent(cache, stamp, writes)) {
        // This connection writes no goods but through the counted writers (a sale, a setting):
        // only another connection's write has the texts read again.
        if (cache.textsStamp.dataVersion == stamp.dataVersion)
            cache.textsStamp = stamp;
        else
            startReading(cache, stamp, writes);
        return cache.texts;
    }
    startReading(cache, stamp, writes);
    return nullptr;
}

// Runs a look-up on the calling thread's connection: every row of the bound statement. A failure
// is logged and leaves the rows read before it.
QJsonArray selectRows(const QString &sql, const QVariantList &args)
{
    QJsonArray rows;
    SqlConnection &db = posDbConnection();
    if (!db.isOpen())
        return rows; // logged by the open
    SqlStatement statement = db.cached(sql);
    statement.bindAll(args);
    while (statement.next())
        rows.append(statement.rowObject());
    if (!statement.result())
        logFailure(statement.result());
    return rows;
}

// The column names of a look-up's statement, read once per statement text: every row of every
// call shares them.
std::shared_ptr<const QVector<QByteArray>> columnNames(
    const QByteArray &sql, const SqlStatement &statement)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const QVector<QByteArray>>> known;
    QMutexLocker lock(&mutex);
    std::shared_ptr<const QVector<QByteArray>> &names = known[sql];
    if (!names) {
        auto read = std::make_shared<QVector<QByteArray>>();
        for (int column = 0; column < statement.columnCount(); ++column)
            read->append(QByteArray(statement.columnName(column)));
        names = std::move(read);
    }
    return names;
}

// Runs a look-up on the calling thread's connection: every row of the statement, bound by
// `bind`. A failure is logged and leaves the rows read before it.
GoodsRows selectGoodsRows(const QByteArray &sql, const std::function<void(SqlStatement &)> &bind)
{
    GoodsRows rows;
    SqlConnection &db = posDbConnection();
    if (!db.isOpen())
        return rows; // logged by the open
    SqlStatement statement = db.cached(sql);
    bind(statement);
    std::shared_ptr<const QVector<QByteArray>> names;
    while (statement.next()) {
        if (!names)
            names = columnNames(sql, statement);
        rows.append(GoodsRow(statement, names));
    }
    if (!statement.result())
        logFailure(statement.result());
    return rows;
}

} // namespace

GoodsRows readItemPage(qint64 categoryId, int offset, int count)
{
    static const QByteArray sql = ITEMS_BY_CATEGORY_SQL.toUtf8();
    return selectGoodsRows(sql, [&](SqlStatement &statement) {
        statement.bindInt64(1, categoryId).bindInt64(2, offset).bindInt64(3, count);
    });
}

GoodsRows readItemsByNumber(const QString &number)
{
    static const QByteArray sql = itemsByNumberSql().toUtf8();
    return selectGoodsRows(sql, [&](SqlStatement &statement) { statement.bindText(1, number); });
}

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
    return goodsRowObjects(readItemPage(categoryId, offset, count));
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
// contain `text` as LIKE would find it; false when the search texts are not ready.
bool findInSearchTexts(const QByteArray &text, int limit, QVector<qint64> *rowids)
{
    SqlConnection &db = posDbConnection();
    if (!db.isOpen())
        return false;
    const std::shared_ptr<const SearchTexts> search = currentSearchTexts(db);
    if (!search)
        return false;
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

// Whether the row's item number, pinyin or initials contain the upper-cased text, as LIKE finds it.
bool rowContains(const QJsonObject &row, const QByteArray &upperText)
{
    for (const char *column : { "NUMBER", "PINYIN", "PY" }) {
        if (asciiUpper(row.value(QLatin1String(column)).toString().toUtf8()).contains(upperText))
            return true;
    }
    return false;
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
        // Texts kept across writes of other tables are checked against the row as it stands, so
        // a row that is gone or no longer matches is never given.
        const QByteArray upper = asciiUpper(bytes);
        QJsonArray rows;
        for (const qint64 rowid : qAsConst(rowids)) {
            for (const QJsonValue &row : selectRows(byRowid, { rowid })) {
                if (rowContains(row.toObject(), upper))
                    rows.append(row);
            }
        }
        return rows;
    }
    return selectRows(itemsByTextSql(), { containsPattern(text), qint64(limit) });
}

bool searchItemsByText(const QString &text, int limit, QObject *context,
    const std::function<void(const QJsonArray &rows)> &found)
{
    if (!onGuiThread() || isGoodsSearchReady()) {
        found(searchItemsByText(text, limit));
        return true;
    }
    // The texts are read meanwhile, for the searches that follow.
    prepareGoodsSearch();
    SearchCache &cache = searchCache();
    {
        QMutexLocker lock(&cache.mutex);
        ++cache.running;
    }
    const QPointer<QObject> receiver(context);
    QThreadPool::globalInstance()->start([text, limit, receiver, found] {
        // Off the GUI thread the search asks the database, on this thread's own connection.
        const QJsonArray rows = searchItemsByText(text, limit);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, found, rows] {
                if (receiver)
                    found(rows);
            },
            Qt::QueuedConnection);
        SearchCache &cache = searchCache();
        QMutexLocker lock(&cache.mutex);
        --cache.running;
        cache.done.wakeAll();
    });
    return false;
}

void prepareGoodsSearch()
{
    if (!onGuiThread())
        return;
    SqlConnection &db = posDbConnection();
    if (db.isOpen())
        currentSearchTexts(db);
}

bool isGoodsSearchReady()
{
    if (!onGuiThread())
        return false;
    SqlConnection &db = posDbConnection();
    SearchStamp stamp;
    const quint64 writes = goodsWrites.load();
    if (!db.isOpen() || !stampOf(db, &stamp))
        return false;
    SearchCache &cache = searchCache();
    QMutexLocker lock(&cache.mutex);
    if (cache.handed && cache.handedWrites == writes && cache.handedPath == db.path())
        return true;
    return textsCurrent(cache, stamp, writes);
}

void noteGoodsWritten()
{
    ++goodsWrites;
}

namespace {

// Gives the texts read on a goods writer's connection to the GUI thread's search, for the goods
// write count of before the reading.
void handOverTexts(std::shared_ptr<const SearchTexts> texts, quint64 writes, const QString &path)
{
    SearchCache &cache = searchCache();
    QMutexLocker lock(&cache.mutex);
    cache.handed = std::move(texts);
    cache.handedWrites = writes;
    cache.handedPath = path;
}

} // namespace

struct GoodsSearchGatherer::Private
{
    std::shared_ptr<SearchTexts> texts = std::make_shared<SearchTexts>();
    QSet<qint64> ids; // of the rows gathered
    qint64 lastRowid = 0;
    // A gathered row may have been replaced since (its id came again), or a reading failed: the
    // texts are read whole at the hand-over.
    bool broken = false;
};

GoodsSearchGatherer::GoodsSearchGatherer()
    : d(std::make_unique<Private>())
{ }

GoodsSearchGatherer::~GoodsSearchGatherer() = default;

void GoodsSearchGatherer::clear()
{
    d = std::make_unique<Private>();
}

void GoodsSearchGatherer::gather(SqlConnection &db)
{
    if (d->broken)
        return;
    // A row is never given a rowid at or below one that was there before (a replaced row is
    // inserted anew above the highest), so the rows above the last one gathered are the new ones.
    SqlStatement rows = db.cached(QByteArrayLiteral(
        "SELECT rowid, ID, NUMBER, PINYIN, PY FROM POS_ITEM WHERE rowid > ? ORDER BY rowid"));
    rows.bindInt64(1, d->lastRowid);
    while (rows.next()) {
        const qint64 id = rows.int64(1);
        if (d->ids.contains(id)) {
            d->broken = true;
            break;
        }
        d->ids.insert(id);
        appendSearchRow(*d->texts, rows, 2);
        d->lastRowid = d->texts->rowids.constLast();
    }
    if (!rows.result())
        d->broken = true;
    if (d->broken)
        clearKeepingBroken();
}

void GoodsSearchGatherer::clearKeepingBroken()
{
    d->texts = std::make_shared<SearchTexts>();
    d->ids = QSet<qint64>();
}

bool GoodsSearchGatherer::handOver(SqlConnection &db)
{
    const quint64 writes = goodsWrites.load();
    gather(db);
    if (!d->broken) {
        SqlStatement count = db.prepare(QByteArrayLiteral("SELECT count(*) FROM POS_ITEM"));
        // Rows gone that were gathered (not written by this writer) leave the texts behind.
        if (count.next() && count.int64(0) == d->texts->rowids.size()) {
            d->texts->texts.squeeze();
            handOverTexts(std::move(d->texts), writes, db.path());
            clear();
            return true;
        }
    }
    clear();
    return handOverGoodsSearch(db);
}

bool handOverGoodsSearch(SqlConnection &db)
{
    const quint64 writes = goodsWrites.load();
    SqlResult result;
    std::shared_ptr<const SearchTexts> texts = readSearchTexts(db, &result);
    if (!texts) {
        logFailure(result);
        return false;
    }
    handOverTexts(std::move(texts), writes, db.path());
    return true;
}

void waitForGoodsSearch()
{
    SearchCache &cache = searchCache();
    QMutexLocker lock(&cache.mutex);
    while (cache.running > 0)
        cache.done.wait(&cache.mutex);
}

QJsonArray findItemsByNumber(const QString &number)
{
    return goodsRowObjects(readItemsByNumber(number));
}

namespace {

QString likeAnywhere(const QString &text)
{
    return QStringLiteral("%%1%").arg(text);
}

} // namespace

SqlResult countLabelGoods(const QString &numberText, const QString &nameText, qint64 *count)
{
    *count = 0;
    SqlConnection &db = posDbConnection();
    if (!db.isOpen())
        return db.notOpenResult();
    SqlStatement statement = db.cached(
        QStringLiteral("SELECT count(*) FROM POS_ITEM  WHERE NUMBER like  ?  and NAME like ? "));
    statement.bindAll({ likeAnywhere(numberText), likeAnywhere(nameText) });
    if (statement.next())
        *count = statement.int64(0);
    return statement.result();
}

SqlResult findLabelGoods(const QString &numberText, const QString &nameText, qint64 offset,
    qint64 limit, QJsonArray *rows)
{
    *rows = QJsonArray();
    SqlConnection &db = posDbConnection();
    if (!db.isOpen())
        return db.notOpenResult();
    SqlStatement statement = db.cached(
        QStringLiteral("SELECT * FROM POS_ITEM WHERE NUMBER like  ?  and NAME like ?  ORDER BY  "
                       "ORDER_INDEX is NULL  ASC  LIMIT ?, ? "));
    statement.bindAll({ likeAnywhere(numberText), likeAnywhere(nameText), offset, limit });
    while (statement.next())
        rows->append(statement.rowObject());
    return statement.result();
}

void closeGoodsLookups()
{
    closePosDbConnection();
}

sqlite3 *goodsLookupConnection()
{
    const SqlConnection *db = currentPosDbConnection();
    return db ? db->handle() : nullptr;
}

QStringList goodsIndexNames()
{
    return indexNames(GOODS_INDEXES);
}

SqlResult createGoodsIndexes(SqlConnection &db)
{
    const auto failed = [](const QString &what, const SqlResult &result) {
        const SqlResult reason = result.within(what);
        POS_LOG(QStringLiteral("创建商品索引失败: ") + reason.text());
        return reason;
    };

    bool haveUnique = false;
    {
        SqlStatement check
            = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                        "AND name = 'IDX_POS_ITEM_ID'"));
        if (check.next())
            haveUnique = check.int64(0) > 0;
        if (!check.result())
            return failed(QStringLiteral("sqlite_master"), check.result());
    }
    if (!haveUnique) {
        const SqlResult deleted = db.exec(QLatin1String(DELETE_DUPLICATE_GOODS));
        if (!deleted)
            return failed(QStringLiteral("POS_ITEM"), deleted);
        const int removed = db.changes();
        if (removed > 0)
            POS_LOG(QStringLiteral("删除了%1行重复的商品(每个商品ID保留最新的一行)").arg(removed));
    }
    const SqlResult made = createIndexes(db, GOODS_INDEXES);
    if (!made)
        POS_LOG(QStringLiteral("创建商品索引失败: ") + made.text());
    return made;
}

SqlResult ensureGoodsIndexes(SqlConnection &db)
{
    // Rows that repeat an id may be deleted: the search texts read meanwhile are not current.
    noteGoodsWritten();
    SqlResult result;
    {
        SqlTransaction transaction(db);
        // Immediate: no other writer may add a duplicate between the clean-up and the index.
        result = transaction.begin(SqlTransaction::Mode::Immediate);
        if (result)
            result = createGoodsIndexes(db);
        if (result)
            result = transaction.commit();
    }
    noteGoodsWritten();
    if (!result)
        POS_LOG(QStringLiteral("创建商品索引失败: ") + result.text());
    return result;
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
