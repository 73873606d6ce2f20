/*
 * Builds the requests and rows of a goods synchronisation and writes them to the local store.
 * GoodsStore keeps one database connection for a run, opened on its first write. writePage adds a
 * page's goods, its picture addresses and the progress row to an open batch transaction, and
 * commit closes that batch and gathers the search texts. storePage, clearGoods, storeCategories
 * and saveSetting each commit any open batch before their own work. Goods rows are built column by
 * column from the goods column table, so a row binds only the columns its good sets. The progress
 * helpers read the saved progress row to decide whether a run resumes or can be skipped.
 */
#include "config/GoodsSync.h"

#include "api/POS_Http.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/pinyin.h"
#include "platform/platform.h"
#include "records/goodscolumns.h"
#include "storage/GoodsWriter.h"
#include "storage/PosSettingTable.h"
#include "storage/SqlTransaction.h"
#include "storage/goodsqueries.h"
#include "storage/posdbconnection.h"
#include "storage/storagelinks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QSet>
#include <QVarLengthArray>
#include <QVariant>
#include <QVector>

#include <limits>

namespace GoodsSync {

const QString NETWORK_TEST_METHOD = QStringLiteral("api.pos.retail.echo.test");
const QString CATEGORY_METHOD = QStringLiteral("api.pos.inventory.categoryRetailDetail.get");
const QString GOODS_METHOD = QStringLiteral("api.pos.inventory.itemForRetail.find");

namespace {

// Set through setConnectionHook; open calls it on each connection it opens, after the index and
// cache set-up and before the writer and insert are built.
std::function<void(SqlConnection &)> connectionHook;

const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

using Row = GoodsWriter::Row;

// Sets the error only when the caller passed one, and always returns false so callers can write
// `return failWith(...)`.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

qint64 idOf(const QJsonObject &object, const QString &key)
{
    return qint64(idValue(JsonField::text(object, key)));
}

QString textOf(const QJsonObject &object, const QString &key)
{
    return JsonField::text(object, key);
}

// A whole JSON number stored as an integer column; anything else stores 0.
qint64 wholeOf(const QJsonObject &object, const QString &key)
{
    return JsonField::wholeNumber(object, key);
}

// A column the goods rows of a run may set, with the key of the cloud's good it comes from.
struct WrittenColumn
{
    const char *name;
    QLatin1String key;
    GoodsValue value;
    GoodsWrite write;
};

// The goods columns a download writes, in the goods insert's column order.
const QVector<WrittenColumn> &writtenColumns()
{
    // Built once on first use. A column's index in this list is its bit in writeGood's presence
    // mask and its place in the insert's column order. A column without a key gets the empty key.
    static const QVector<WrittenColumn> columns = [] {
        QVector<WrittenColumn> list;
        for (const GoodsColumn &column : goodsColumns()) {
            // Never columns are left out here, so writeGood's Never case does not occur for
            // entries of this list.
            if (column.write != GoodsWrite::Never)
                list.append({ column.name, QLatin1String(column.key ? column.key : ""),
                    column.value, column.write });
        }
        return list;
    }();
    return columns;
}

// The same order as writtenColumns, so the insert's columns line up with the parameters writeGood
// binds.
QVector<const char *> writtenColumnNames()
{
    QVector<const char *> names;
    for (const WrittenColumn &column : writtenColumns())
        names.append(column.name);
    return names;
}

// One value of a goods row, as it is bound.
struct BoundValue
{
    // Text is the default kind, which is why ofText sets only the bytes.
    enum Kind { Integer, Real, Text } kind = Text;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;

    static BoundValue of(qint64 value)
    {
        BoundValue v;
        v.kind = Integer;
        v.integer = value;
        return v;
    }
    static BoundValue ofReal(double value)
    {
        BoundValue v;
        v.kind = Real;
        v.real = value;
        return v;
    }
    static BoundValue ofText(QByteArray value)
    {
        BoundValue v;
        v.text = std::move(value);
        return v;
    }
};

// The text of a key; the empty text for a value of another type or a missing key.
QString textAt(const QJsonObject &good, QLatin1String key)
{
    return JsonField::text(good.value(key));
}

// A good's value of a column of the given kind; wrong types give the empty or zero value.
BoundValue valueOf(const QJsonValue &value, GoodsValue kind)
{
    // Text falls out of the switch to the shared text return below.
    switch (kind) {
    case GoodsValue::Id:
        return BoundValue::of(qint64(idValue(JsonField::text(value))));
    case GoodsValue::Real:
        return BoundValue::ofReal(JsonField::number(value));
    case GoodsValue::Whole:
        return BoundValue::of(JsonField::wholeNumber(value));
    case GoodsValue::Flag:
        return BoundValue::of(JsonField::boolean(value) ? 1 : 0);
    case GoodsValue::Text:
        break;
    }
    return BoundValue::ofText(JsonField::text(value).toUtf8());
}

// Writes the row of a good with a usable id, by the goods columns' write rules: the columns it
// sets are bound straight from the good into the run's prepared insert.
SqlResult writeGood(
    GoodsInsert &insert, const QJsonObject &good, qint64 id, qint64 creator, const QByteArray &time)
{
    const QVector<WrittenColumn> &columns = writtenColumns();
    // One slot per written column, indexed like writtenColumns; the slots of unset columns are
    // never read.
    QVarLengthArray<BoundValue, 48> values(columns.size());
    // Bit i is set when column i is bound. For example, if columns 0, 2 and 5 are set, present is
    // 0b100101 (37), and parameters 1, 2 and 3 carry those three columns in that order.
    quint64 present = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const WrittenColumn &column = columns.at(i);
        BoundValue &value = values[i];
        bool set = true;
        switch (column.write) {
        case GoodsWrite::Never:
            set = false;
            break;
        case GoodsWrite::Key:
            value = BoundValue::of(id);
            break;
        case GoodsWrite::Always:
            value = valueOf(good.value(column.key), column.value);
            break;
        // A null or missing key leaves the column out of the statement, while a present value of
        // the wrong type still binds its zero or empty value.
        case GoodsWrite::WhenPresent: {
            const QJsonValue given = good.value(column.key);
            set = !given.isNull() && !given.isUndefined();
            if (set)
                value = valueOf(given, column.value);
            break;
        }
        // A non-text value reads as empty text, so it is left out, just like an empty text.
        case GoodsWrite::WhenNotEmpty: {
            const QString text = textAt(good, column.key);
            set = !text.isEmpty();
            if (set)
                value = BoundValue::ofText(text.toUtf8());
            break;
        }
        // An empty picture id and the id "0" both leave the column unset, which matches the ids
        // that pictureIdsOf asks paths for.
        case GoodsWrite::Picture: {
            const QString pictureId = textAt(good, column.key);
            set = !pictureId.isEmpty() && pictureId != QLatin1String("0");
            if (set)
                value = BoundValue::ofText(pictureId.toUtf8());
            break;
        }
        case GoodsWrite::Creator:
            value = BoundValue::of(creator);
            break;
        case GoodsWrite::PageTime:
            value = BoundValue::ofText(time);
            break;
        // This column is always set: when the good brings no full pinyin, it is derived from the
        // good's name.
        case GoodsWrite::FullPinyin: {
            const QString pinyin = textAt(good, column.key);
            value = BoundValue::ofText(pinyin.isEmpty()
                    ? getPinyin(textAt(good, QLatin1String("name")))
                    : pinyin.toUtf8());
            break;
        }
        // Like the full pinyin, the initials are always set, and they come from the name when the
        // good brings none.
        case GoodsWrite::PinyinInitials: {
            const QString py = textAt(good, column.key);
            value = BoundValue::ofText(py.isEmpty()
                    ? getPinyinInitials(textAt(good, QLatin1String("name")))
                    : py.toUtf8());
            break;
        }
        }
        if (set)
            present |= quint64(1) << i;
    }

    // The insert hands back the statement for exactly this set of columns. Parameters are numbered
    // from 1 and follow column order, skipping columns that are not set.
    SqlStatement &statement = insert.statement(present);
    int parameter = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!(present & (quint64(1) << i)))
            continue;
        const BoundValue &value = values.at(i);
        ++parameter;
        switch (value.kind) {
        case BoundValue::Integer:
            statement.bindInt64(parameter, value.integer);
            break;
        case BoundValue::Real:
            statement.bindDouble(parameter, value.real);
            break;
        case BoundValue::Text:
            statement.bindUtf8(parameter, value.text);
            break;
        }
    }
    return statement.run().within(QStringLiteral("POS_ITEM"));
}

// The id, name and description are always written; the order index and parent id only when the
// category has a value for them.
Row categoryRow(const QJsonObject &category, qint64 creator, const QString &time)
{
    Row row;
    row.add("ID", idOf(category, QStringLiteral("id")));
    row.add("NAME", textOf(category, QStringLiteral("name")));
    row.add("DESCRIPTION", textOf(category, QStringLiteral("description")));
    if (jsonHasValue(category, QStringLiteral("orderIndex")))
        row.add("ORDER_INDEX", wholeOf(category, QStringLiteral("orderIndex")));
    if (jsonHasValue(category, QStringLiteral("parentId")))
        row.add("PARENT_ID", idOf(category, QStringLiteral("parentId")));
    row.add("CREATED_BY", creator);
    row.add("CREATION_TIME", time);
    return row;
}

// Same shape as categoryRow: the three ids are always written, and the order index only when the
// link has one.
Row linkRow(const QJsonObject &link, qint64 creator, const QString &time)
{
    Row row;
    row.add("ID", idOf(link, QStringLiteral("id")));
    row.add("ITEM_ID", idOf(link, QStringLiteral("itemId")));
    row.add("CATEGORY_ID", idOf(link, QStringLiteral("categoryRetailId")));
    if (jsonHasValue(link, QStringLiteral("orderIndex")))
        row.add("ORDER_INDEX", wholeOf(link, QStringLiteral("orderIndex")));
    row.add("CREATED_BY", creator);
    row.add("CREATION_TIME", time);
    return row;
}

// Writes one row per array element (a non-object counts as empty); refused rows are skipped.
bool writeAll(const QJsonArray &elements, const std::function<Row(const QJsonObject &)> &toRow,
    const std::function<SqlResult(const Row &)> &write, QString *error)
{
    // A non-object element becomes an empty object. A refused row is logged and skipped. Any other
    // failure stops the loop and leaves the open transaction to the caller.
    for (const QJsonValue &element : elements) {
        const SqlResult written = write(toRow(element.toObject()));
        if (written)
            continue;
        if (!GoodsWriter::isRefusedRow(written))
            return failWith(error, written.text());
        POS_LOG(QStringLiteral("行被拒绝: ") + written.text());
    }
    return true;
}

// The failure of a write as the store reports it.
bool failWith(QString *error, const SqlResult &result)
{
    return failWith(error, result.text());
}

QString nowText()
{
    return PosClock::now().toString(TIME_FORMAT);
}

} // namespace

// Every number is kept as text, and resumesFrom reads them back through their text.
QJsonObject progressObject(const Progress &progress)
{
    return QJsonObject {
        { QStringLiteral("dataVersion"), progress.dataVersion },
        { QStringLiteral("pageNumber"), QString::number(progress.pageNumber) },
        { QStringLiteral("pageSize"), QString::number(progress.pageSize) },
        { QStringLiteral("totalCount"), QString::number(progress.totalCount) },
    };
}

// Resumes only when the page number and count have values and the saved data version is a string
// equal to this run's. Otherwise it returns false and leaves progress untouched; the page size is
// neither read nor set.
bool resumesFrom(const QJsonObject &saved, const QString &dataVersion, Progress *progress)
{
    if (!jsonHasValue(saved, QStringLiteral("pageNumber"))
        || !jsonHasValue(saved, QStringLiteral("totalCount"))
        || !saved.value(QStringLiteral("dataVersion")).isString()
        || saved.value(QStringLiteral("dataVersion")).toString() != dataVersion)
        return false;
    progress->pageNumber = idValue(textOf(saved, QStringLiteral("pageNumber")));
    progress->totalCount = idValue(textOf(saved, QStringLiteral("totalCount")));
    progress->dataVersion = dataVersion;
    return true;
}

// True once the pages asked so far cover the count. For example, page 3 of 100 against a count of
// 250 gives 300 >= 250, which is complete. A count of 0 is complete at any page.
bool pagesComplete(quint64 pageNumber, qint64 pageSize, quint64 totalCount)
{
    return pageNumber * quint64(pageSize) >= totalCount;
}

// An empty row must say not complete: read as zeros it would give 0 >= 0, which is complete.
bool isItemSyncComplete(const QJsonObject &saved)
{
    if (saved.isEmpty())
        return false;
    return pagesComplete(idValue(textOf(saved, QStringLiteral("pageNumber"))),
        qint64(idValue(textOf(saved, QStringLiteral("pageSize")))),
        idValue(textOf(saved, QStringLiteral("totalCount"))));
}

// Skips only when the fresh detail has a data version, the cached detail and the saved progress
// carry that same version, and the saved pages cover the saved count.
bool canSkipItemSync(const PosDetail &fresh, const PosDetail &cached, const QJsonObject &saved)
{
    const Pos pos = fresh.getPos();
    if (!pos.hasDataVersion())
        return false;
    const QString version = pos.getDataVersion();
    return version == cached.getPos().getDataVersion()
        && saved.value(QStringLiteral("dataVersion")).isString()
        && saved.value(QStringLiteral("dataVersion")).toString() == version
        && isItemSyncComplete(saved);
}

// Failing to read either the cached detail or the progress means no skip, so the goods are fetched
// again; only the progress failure is logged.
bool canSkipItemSync(const PosDetail &fresh)
{
    PosSettingTable settings;
    const PosDetail cached = settings.getPosDetail();
    if (!settings.lastResult())
        return false;
    QJsonObject saved;
    const SqlResult loaded = loadItemSyncProgress(&saved);
    if (!loaded) {
        POS_LOG(QStringLiteral("读取商品同步进度失败: ") + loaded.text());
        return false;
    }
    return canSkipItemSync(fresh, cached, saved);
}

// Complete when the pos, shop and template ids are all non-zero and there is at least one shop
// account.
bool isPosDetailComplete(const PosDetail &detail)
{
    return idValue(detail.getPos().getId()) != 0 && idValue(detail.getShop().getId()) != 0
        && idValue(detail.getTemplate().getId()) != 0 && !detail.getShopAccountList().isEmpty();
}

// Three grades, each with its own coloured word: zero or less, 1 to 300 ms, and anything longer.
QString networkGradeText(int ms)
{
    if (ms <= 0)
        return QStringLiteral("与服务器通信<font color ='red'>%1</font>, 请稍后再试！")
            .arg(QStringLiteral("异常"));
    if (ms <= 300)
        return QStringLiteral("与服务器通信<font color ='green'>%1</font>")
            .arg(QStringLiteral("良好"));
    return QStringLiteral("与服务器通信<font color ='red'>%1</font>, 建议稍后再更新")
        .arg(QStringLiteral("不稳定"));
}

// Every value goes as text, with the page size from PAGE_SIZE, so a run's pages line up with the
// saved progress's page size.
QJsonObject goodsPageParams(const QString &shopId, quint64 pageNumber)
{
    return QJsonObject {
        { QStringLiteral("shopId"), shopId },
        { QStringLiteral("pageSize"), QString::number(PAGE_SIZE) },
        { QStringLiteral("pageNumber"), QString::number(pageNumber) },
    };
}

quint64 totalCountOf(const QJsonObject &reply)
{
    // A negative count would never be reached and keep the pages coming for ever.
    return quint64(qMax(0, JsonField::wholeNumber(reply, QStringLiteral("totalCount"))));
}

// 0 means the good is unusable: this covers a non-object, an id reading as 0, and an id above the
// qint64 range, which would turn negative as a row id.
qint64 goodsIdOf(const QJsonValue &good)
{
    if (!good.isObject())
        return 0;
    const quint64 id = idValue(textOf(good.toObject(), QStringLiteral("id")));
    return id <= quint64(std::numeric_limits<qint64>::max()) ? qint64(id) : 0;
}

// Only goods with a usable id count, and the empty id and "0" are skipped. An id named by several
// goods appears once per good.
QStringList pictureIdsOf(const QJsonArray &page)
{
    QStringList ids;
    for (const QJsonValue &good : page) {
        if (goodsIdOf(good) == 0)
            continue;
        const QString id = textOf(good.toObject(), QStringLiteral("pictureId"));
        if (!id.isEmpty() && id != QLatin1String("0"))
            ids.append(id);
    }
    return ids;
}

// The caller owns the call unless a parent is given.
POS_Http *picturePathsCall(const QStringList &ids, QObject *parent)
{
    FilePathListGetRequest request;
    request.setIds(ids);
    auto *call = new POS_Http(request.method, request.toJsonObject(), parent);
    call->setQuery(true);
    return call;
}

QJsonObject picturePathsOf(const POS_Http &call)
{
    return call.response().value(QStringLiteral("filePathMap")).toObject();
}

// The call is destroyed when this returns, so the reply is read here. A failed call gives ok false
// and an empty map.
QJsonObject fetchPicturePaths(const QStringList &ids, bool *ok)
{
    const std::unique_ptr<POS_Http> call(picturePathsCall(ids));
    *ok = call->post(true) == 0;
    return *ok ? picturePathsOf(*call) : QJsonObject();
}

struct GoodsStore::Private
{
    // Opened by open on the first write and closed by close; every statement of the run goes
    // through it.
    SqlConnection db; // the run's own
    std::unique_ptr<GoodsWriter> writer;
    std::unique_ptr<GoodsInsert> goods;
    // The open transaction of the current batch of pages; null when no batch is open.
    std::unique_ptr<SqlTransaction> batch;
    // Pages written since the batch began; reset to 0 whenever the batch ends.
    int pagesInBatch = 0;
    // The search texts of what is committed, read after each commit while the next pages are
    // on their way, so the hand-over at the end reads little.
    GoodsSearchGatherer search;
    QString creator; // the user the run stores for
    qint64 creatorId = 0;

    // The run's connection, opened at the first write.
    bool open(QString *error)
    {
        // Called before every write, so only the first call of a run opens the connection.
        if (db.isOpen())
            return true;
        const SqlResult opened = openPosDb(db);
        if (!opened)
            return failWith(error, QStringLiteral("打开数据库失败: ") + opened.text());
        // Goods are written by id: the unique index must be there before the first page, also
        // when start-up could not make it. Without it the run goes on (logged).
        if (!ensureGoodsIndexes(db))
            POS_LOG(QStringLiteral("商品同步没有商品索引"));
        // A batch of pages stays in memory until its commit instead of spilling into the file
        // (which would take the file's exclusive lock early) half-way.
        if (!db.exec(QStringLiteral("PRAGMA cache_size = -16384")))
            POS_LOG(QStringLiteral("商品同步的缓存未设置"));
        if (connectionHook)
            connectionHook(db);
        // Both are bound to this connection, which is why close resets them before closing it.
        writer = std::make_unique<GoodsWriter>(db);
        goods = std::make_unique<GoodsInsert>(db, writtenColumnNames());
        return true;
    }

    // Ends the batch without committing it. commit calls this after its own commit, so it also
    // clears a committed batch. noteGoodsWritten marks the end of each batch, however it ended.
    void rollback()
    {
        if (batch) {
            batch.reset();
            noteGoodsWritten(); // committed or rolled back
        }
        pagesInBatch = 0;
    }

    // Rolls the batch back and reports the write's failure text, so a failing writePage leaves no
    // half-written batch open.
    bool fail(QString *error, const SqlResult &result)
    {
        rollback();
        return failWith(error, result);
    }
};

// The user is read once here, so every row of the run records the user logged in when the store
// was made.
GoodsStore::GoodsStore()
    : d(std::make_unique<Private>())
{
    d->creator = loggedInUserId();
    d->creatorId = qint64(idValue(d->creator));
}

GoodsStore::~GoodsStore() = default;

// Any open batch of pages is committed first, so the setting is never part of a page batch that
// could still be rolled back.
bool GoodsStore::saveSetting(
    const QString &key, const QString &value, const QString &createdBy, QString *error)
{
    if (!commit(error) || !d->open(error))
        return false;
    const SqlResult saved = PosSettingTable(d->db).setValue(key, value, createdBy);
    return saved || failWith(error, saved);
}

// The batch goes first, then the insert and writer that use the connection, then the connection
// itself.
void GoodsStore::close()
{
    d->rollback();
    d->search.clear();
    d->goods.reset();
    d->writer.reset();
    d->db.close();
}

// Pending pages are committed before the goods are deleted. noteGoodsWritten is called before and
// after the delete, and the search texts gathered earlier are dropped, since they describe goods
// that are now gone.
bool GoodsStore::clearGoods(QString *error)
{
    if (!commit(error) || !d->open(error))
        return false;
    noteGoodsWritten();
    SqlResult result;
    {
        SqlTransaction transaction(d->db);
        result = transaction.begin();
        if (result)
            result = d->writer->deleteGoods();
        // The progress of the goods just deleted must not outlive them.
        if (result)
            result = d->writer->deleteProgress();
        if (result)
            result = transaction.commit();
    }
    noteGoodsWritten();
    d->search.clear();
    return result || failWith(error, result);
}

// The hand-over reads from committed data only, so it is refused while a batch is open or before
// the connection exists.
bool GoodsStore::handOverSearchTexts()
{
    if (d->batch || !d->db.isOpen())
        return false;
    return d->search.handOver(d->db);
}

bool GoodsStore::writePage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error)
{
    // Taken once per page, so every row of the page records the same time.
    const QByteArray time = nowText().toUtf8();
    if (!d->open(error))
        return false;
    // The first page after a commit begins a new batch; later pages join it until commit ends it.
    if (!d->batch) {
        noteGoodsWritten();
        d->batch = std::make_unique<SqlTransaction>(d->db);
        const SqlResult begun = d->batch->begin();
        if (!begun)
            return d->fail(error, begun);
    }

    QStringList skipped;
    for (int i = 0; i < page.size(); ++i) {
        const QJsonValue good = page.at(i);
        const qint64 id = goodsIdOf(good);
        if (id == 0) {
            // A row of zeros would stand for no good at all, and every such entry would share
            // the id 0.
            skipped.append(good.isObject()
                    ? QStringLiteral("#%1 id=%2")
                          .arg(i + 1)
                          .arg(jsonToString(QJsonObject { { QStringLiteral("id"),
                              good.toObject().value(QStringLiteral("id")) } }))
                    : QStringLiteral("#%1 不是对象").arg(i + 1));
            continue;
        }
        const SqlResult written = writeGood(*d->goods, good.toObject(), id, d->creatorId, time);
        if (written)
            continue;
        if (!GoodsWriter::isRefusedRow(written))
            return d->fail(error, written);
        POS_LOG(QStringLiteral("行被拒绝: ") + written.text());
    }
    // At most the first ten skipped entries are logged, together with the total count.
    if (!skipped.isEmpty())
        POS_LOG(
            QStringLiteral("第%1页跳过%2个无效商品: ").arg(progress.pageNumber).arg(skipped.size())
            + skipped.mid(0, 10).join(QStringLiteral(", ")));

    // Every row with the picture id gets the address, not only this page's: a good whose
    // lookup failed on an earlier page or run is mended by the next page that names its picture.
    for (auto path = paths.constBegin(); path != paths.constEnd(); ++path) {
        // A path that is not a string stores the empty address.
        const QString url = path->isString() ? path->toString() : QString();
        const SqlResult set = d->writer->setPictureUrl(path.key(), url);
        if (!set)
            return d->fail(error, set);
    }

    // The progress row is written in the page's own transaction, so a committed page always comes
    // with the progress that records it.
    const SqlResult saved = d->writer->saveProgress(progress.totalCount, progress.pageNumber,
        quint64(progress.pageSize), progress.dataVersion, d->creator);
    if (!saved)
        return d->fail(error, saved);
    ++d->pagesInBatch;
    return true;
}

// With no open batch there is nothing to commit, and this returns true. Search texts are gathered
// only after a commit succeeds.
bool GoodsStore::commit(QString *error)
{
    if (!d->batch)
        return true;
    const SqlResult committed = d->batch->commit();
    d->rollback(); // nothing is open any more either way
    if (!committed)
        return failWith(error, committed);
    d->search.gather(d->db);
    return true;
}

int GoodsStore::pagesInBatch() const
{
    return d->pagesInBatch;
}

// The commit before keeps any earlier batch out of this page's transaction, and the commit after
// stores the page at once.
bool GoodsStore::storePage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error)
{
    return commit(error) && writePage(page, paths, progress, error) && commit(error);
}

bool GoodsStore::storeCategories(
    const QJsonArray &categories, const QJsonArray &links, QString *error)
{
    // The time and the creator are taken once, so every category and link row shares them.
    const QString time = nowText();
    const qint64 creator = d->creatorId;
    if (!commit(error) || !d->open(error))
        return false;
    // Both tables change in the same transaction, so they never disagree.
    SqlTransaction transaction(d->db);
    GoodsWriter &writer = *d->writer;
    SqlResult result = transaction.begin();
    if (result)
        result = writer.deleteCategories();
    if (!result)
        return failWith(error, result);
    if (!writeAll(
            categories,
            [&](const QJsonObject &category) { return categoryRow(category, creator, time); },
            [&](const Row &row) { return writer.writeCategory(row); }, error))
        return false;
    result = writer.deleteCategoryLinks();
    if (!result)
        return failWith(error, result);
    if (!writeAll(
            links, [&](const QJsonObject &link) { return linkRow(link, creator, time); },
            [&](const Row &row) { return writer.writeCategoryLink(row); }, error))
        return false;
    result = transaction.commit();
    return result || failWith(error, result);
}

// Records the usable ids of the page. The result is true when at least one of them was not seen
// before in this set; ids of 0 are ignored.
bool SeenGoods::takeNew(const QJsonArray &page)
{
    bool anyNew = false;
    for (const QJsonValue &good : page) {
        const qint64 id = goodsIdOf(good);
        if (id != 0 && !m_ids.contains(id)) {
            m_ids.insert(id);
            anyNew = true;
        }
    }
    return anyNew;
}

// Each of these free functions uses a store of its own that goes when the call returns, so nothing
// stays open between calls.
bool clearGoods(QString *error)
{
    return GoodsStore().clearGoods(error);
}

bool storeGoodsPage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error)
{
    return GoodsStore().storePage(page, paths, progress, error);
}

bool storeCategories(const QJsonArray &categories, const QJsonArray &links, QString *error)
{
    return GoodsStore().storeCategories(categories, links, error);
}

QString receiptQrPicturePath()
{
    return Platform::exeDirectory() + QStringLiteral("/temp/template_qrcode.bmp");
}

// Bytes that are empty or do not decode as a picture are refused without touching the file.
// Otherwise the picture is written as BMP.
bool storeReceiptQrPicture(const QByteArray &bytes)
{
    QImage picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes))
        return false;
    const QString path = receiptQrPicturePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside and then renamed, so a failed write keeps the old picture whole.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.commit();
}

// done is called once with whether the picture was stored. The call deletes itself after its
// reply, and the signal is tied to the call's own lifetime.
void fetchReceiptQrPicture(const QString &url, QObject *context, std::function<void(bool)> done)
{
    auto *download = new POS_Http(url, context);
    QObject::connect(download, QOverload<int, QString>::of(&POS_Http::signal_request_done),
        download, [download, done](int rc, const QString &) {
            // 0 and -1 both mean the transfer itself succeeded (a picture is simply not JSON).
            const bool stored
                = (rc == 0 || rc == -1) && storeReceiptQrPicture(download->replyBytes());
            download->deleteLater();
            if (done)
                done(stored);
        });
    download->download(false);
}

// The hook applies to connections opened from now on; an empty function turns it off.
void setConnectionHook(std::function<void(SqlConnection &)> hook)
{
    connectionHook = std::move(hook);
}

} // namespace GoodsSync
