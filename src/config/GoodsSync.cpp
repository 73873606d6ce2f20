#include "config/GoodsSync.h"

#include "api/POS_Http.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/pinyin.h"
#include "platform/platform.h"
#include "records/goodscolumns.h"
#include "storage/PosSettingTable.h"
#include "storage/SqlTransaction.h"
#include "storage/dbconnection.h"
#include "storage/goodsqueries.h"
#include "storage/storagelinks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QSet>
#include <QVariant>
#include <QVector>

#include <limits>
#include <sqlite3.h>

namespace GoodsSync {

const QString NETWORK_TEST_METHOD = QStringLiteral("api.pos.retail.echo.test");
const QString CATEGORY_METHOD = QStringLiteral("api.pos.inventory.categoryRetailDetail.get");
const QString GOODS_METHOD = QStringLiteral("api.pos.inventory.itemForRetail.find");

namespace {

std::function<void(sqlite3 *)> connectionHook;

const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// One row to insert: column names and their values in insertion order. A value is a qint64, a
// double or a QString.
struct Row
{
    QByteArray columns; // "A, B, C"
    QVector<QVariant> values;

    void add(const char *column, const QVariant &value)
    {
        if (!values.isEmpty())
            columns += ", ";
        columns += column;
        values.append(value);
    }
};

// Writes rows on one connection (so they belong to its transaction), keeping one prepared
// statement per text for the connection's life: the goods of a run nearly always share theirs.
class RowWriter
{
public:
    explicit RowWriter(sqlite3 *db)
        : m_db(db)
    { }
    ~RowWriter()
    {
        for (sqlite3_stmt *statement : qAsConst(m_statements))
            sqlite3_finalize(statement);
    }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // SQLite's result code: 0 when the row was inserted. With `replace`, a row that has the same
    // key as a stored one takes its place.
    int insert(const QByteArray &table, const Row &row, bool replace = false)
    {
        QByteArray placeholders = "?";
        for (int i = 1; i < row.values.size(); ++i)
            placeholders += ", ?";
        const QByteArray sql = (replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") + table + " ("
            + row.columns + ") VALUES (" + placeholders + ")";
        return run(sql, row.values);
    }

    // Runs one statement with the values bound in order; SQLite's result code, 0 when done.
    int run(const QByteArray &sql, const QVector<QVariant> &values)
    {
        if (!m_db)
            return SQLITE_CANTOPEN;
        sqlite3_stmt *statement = m_statements.value(sql);
        if (!statement) {
            const int rc = sqlite3_prepare_v3(
                m_db, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(statement);
                return fail(rc);
            }
            m_statements.insert(sql, statement);
        }
        for (int i = 0; i < values.size(); ++i) {
            const int rc = bind(statement, i + 1, values.at(i));
            if (rc != SQLITE_OK) {
                sqlite3_reset(statement);
                return fail(rc);
            }
        }
        int rc = sqlite3_step(statement);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc == SQLITE_OK ? rc : fail(rc);
    }

    // Rows changed by the last statement.
    int changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

    QString lastError() const { return m_lastError; }

private:
    static int bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        switch (value.userType()) {
        case QMetaType::LongLong:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::UnknownType:
            return sqlite3_bind_null(statement, index);
        default: {
            const QByteArray text = value.toString().toUtf8();
            return sqlite3_bind_text(
                statement, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        }
    }

    int fail(int rc)
    {
        m_lastError
            = QStringLiteral("[%1] %2").arg(rc).arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return rc;
    }

    sqlite3 *m_db;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    QString m_lastError;
};

// A row the table refuses (a taken key, a value of the wrong kind for a typed key) is skipped
// and the rest goes on; any other failure (disk full, I/O, a missing table) stops the whole
// write, since going on would record as stored what is not.
bool isRefusedRow(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH;
}

class Transaction : public SqlTransaction
{
public:
    explicit Transaction(sqlite3 *db)
        : SqlTransaction(db)
    { }
    bool begin(QString *error) { return SqlTransaction::begin(Mode::Deferred, error); }
};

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

qint64 flagOf(const QJsonObject &object, const QString &key)
{
    return JsonField::boolean(object, key) ? 1 : 0;
}

// A good's value of a column, of the column's kind; wrong types give the empty or zero value.
QVariant goodsValue(const QJsonObject &good, const QString &key, GoodsValue kind)
{
    switch (kind) {
    case GoodsValue::Id:
        return idOf(good, key);
    case GoodsValue::Real:
        return JsonField::number(good, key);
    case GoodsValue::Whole:
        return wholeOf(good, key);
    case GoodsValue::Flag:
        return flagOf(good, key);
    case GoodsValue::Text:
        break;
    }
    return textOf(good, key);
}

// The row of a good with a usable id, by the goods columns' write rules.
Row goodsRow(const QJsonObject &good, qint64 id, qint64 creator, const QString &time)
{
    const QString name = textOf(good, QStringLiteral("name"));
    Row row;
    for (const GoodsColumn &column : goodsColumns()) {
        const QString key = column.key ? QString::fromLatin1(column.key) : QString();
        switch (column.write) {
        case GoodsWrite::Never:
            break;
        case GoodsWrite::Key:
            row.add(column.name, id);
            break;
        case GoodsWrite::Always:
            row.add(column.name, goodsValue(good, key, column.value));
            break;
        case GoodsWrite::WhenPresent:
            if (jsonHasValue(good, key))
                row.add(column.name, goodsValue(good, key, column.value));
            break;
        case GoodsWrite::WhenNotEmpty: {
            const QString text = textOf(good, key);
            if (!text.isEmpty())
                row.add(column.name, text);
            break;
        }
        case GoodsWrite::Picture: {
            const QString pictureId = textOf(good, key);
            if (!pictureId.isEmpty() && pictureId != QLatin1String("0"))
                row.add(column.name, pictureId);
            break;
        }
        case GoodsWrite::Creator:
            row.add(column.name, creator);
            break;
        case GoodsWrite::PageTime:
            row.add(column.name, time);
            break;
        case GoodsWrite::FullPinyin: {
            const QString pinyin = textOf(good, key);
            row.add(column.name, pinyin.isEmpty() ? QString::fromUtf8(getPinyin(name)) : pinyin);
            break;
        }
        case GoodsWrite::PinyinInitials: {
            const QString py = textOf(good, key);
            row.add(column.name, py.isEmpty() ? QString::fromUtf8(getPinyinInitials(name)) : py);
            break;
        }
        }
    }
    return row;
}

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

// Inserts one row per array element (a non-object counts as empty); refused rows are skipped.
bool insertAll(RowWriter &writer, const QByteArray &table, const QJsonArray &elements,
    const std::function<Row(const QJsonObject &)> &toRow, QString *error)
{
    for (const QJsonValue &element : elements) {
        const int rc = writer.insert(table, toRow(element.toObject()));
        if (rc == SQLITE_OK)
            continue;
        if (!isRefusedRow(rc))
            return failWith(
                error, QString::fromLatin1(table) + QLatin1Char(' ') + writer.lastError());
        POS_LOG(QString::fromLatin1(table) + QStringLiteral(" 行被拒绝: ") + writer.lastError());
    }
    return true;
}

qint64 creatorId()
{
    return qint64(idValue(loggedInUserId()));
}

QString nowText()
{
    return PosClock::now().toString(TIME_FORMAT);
}

} // namespace

QJsonObject progressObject(const Progress &progress)
{
    return QJsonObject {
        { QStringLiteral("dataVersion"), progress.dataVersion },
        { QStringLiteral("pageNumber"), QString::number(progress.pageNumber) },
        { QStringLiteral("pageSize"), QString::number(progress.pageSize) },
        { QStringLiteral("totalCount"), QString::number(progress.totalCount) },
    };
}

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

bool pagesComplete(quint64 pageNumber, qint64 pageSize, quint64 totalCount)
{
    return pageNumber * quint64(pageSize) >= totalCount;
}

bool isItemSyncComplete(const QJsonObject &saved)
{
    if (saved.isEmpty())
        return false;
    return pagesComplete(idValue(textOf(saved, QStringLiteral("pageNumber"))),
        qint64(idValue(textOf(saved, QStringLiteral("pageSize")))),
        idValue(textOf(saved, QStringLiteral("totalCount"))));
}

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

bool canSkipItemSync(const PosDetail &fresh)
{
    try {
        PosSettingTable settings;
        const PosDetail cached = settings.getPosDetail();
        if (settings.lastErrorCode() != SQLITE_OK)
            return false;
        return canSkipItemSync(fresh, cached, loadItemSyncProgress());
    } catch (const CppSQLite3Exception &e) {
        POS_LOG(QStringLiteral("读取商品同步进度失败: ") + QString::fromUtf8(e.errorMessage()));
        return false;
    }
}

bool isPosDetailComplete(const PosDetail &detail)
{
    return idValue(detail.getPos().getId()) != 0 && idValue(detail.getShop().getId()) != 0
        && idValue(detail.getTemplate().getId()) != 0 && !detail.getShopAccountList().isEmpty();
}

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

qint64 goodsIdOf(const QJsonValue &good)
{
    if (!good.isObject())
        return 0;
    const quint64 id = idValue(textOf(good.toObject(), QStringLiteral("id")));
    return id <= quint64(std::numeric_limits<qint64>::max()) ? qint64(id) : 0;
}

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

QJsonObject fetchPicturePaths(const QStringList &ids, bool *ok, QPointer<POS_Http> *running)
{
    FilePathListGetRequest request;
    request.setIds(ids);
    POS_Http call(request.method, request.toJsonObject());
    if (running)
        *running = &call;
    const int rc = call.post(true);
    if (running)
        *running = nullptr;
    *ok = rc == 0;
    return *ok ? call.response().value(QStringLiteral("filePathMap")).toObject() : QJsonObject();
}

struct GoodsStore::Private
{
    sqlite3 *db = nullptr;
    std::unique_ptr<RowWriter> writer;
    QSet<qint64> stored; // ids of the goods stored by this store

    ~Private()
    {
        writer.reset();
        if (db)
            sqlite3_close(db);
    }

    // The run's connection, opened at the first write.
    bool open(QString *error)
    {
        if (db)
            return true;
        db = openPosDbConnection();
        if (!db)
            return failWith(error, QStringLiteral("打开数据库失败"));
        // Goods are written by id: the unique index must be there before the first page, also
        // when start-up could not make it.
        ensureGoodsIndexes(db);
        if (connectionHook)
            connectionHook(db);
        writer = std::make_unique<RowWriter>(db);
        return true;
    }

    bool saveProgress(const Progress &progress, qint64 creator, const QString &time, QString *error)
    {
        const QString value = jsonToString(progressObject(progress));
        // One row under the key: updated in place, or written anew when there is none (or, from
        // an older version, more than one).
        int rc = writer->run("UPDATE POS_SETTING SET VALUE = ?, CREATED_BY = ?, CREATION_TIME = ? "
                             "WHERE KEY = 'sync_item'",
            { value, creator, time });
        if (rc == SQLITE_OK && writer->changes() != 1) {
            rc = writer->run("DELETE FROM POS_SETTING WHERE KEY = 'sync_item'", {});
            if (rc == SQLITE_OK) {
                Row saved;
                saved.add("KEY", QStringLiteral("sync_item"));
                saved.add("VALUE", value);
                saved.add("ID", qint64(idValue(newId())));
                saved.add("CREATED_BY", creator);
                saved.add("CREATION_TIME", time);
                rc = writer->insert("POS_SETTING", saved);
            }
        }
        return rc == SQLITE_OK
            || failWith(error, QStringLiteral("POS_SETTING ") + writer->lastError());
    }
};

GoodsStore::GoodsStore()
    : d(std::make_unique<Private>())
{ }

GoodsStore::~GoodsStore() = default;

bool GoodsStore::clearGoods(QString *error)
{
    if (!d->open(error))
        return false;
    Transaction transaction(d->db);
    if (!transaction.begin(error))
        return false;
    if (d->writer->run("DELETE FROM POS_ITEM", {}) != SQLITE_OK)
        return failWith(error, QStringLiteral("POS_ITEM ") + d->writer->lastError());
    // The progress of the goods just deleted must not outlive them.
    if (d->writer->run("DELETE FROM POS_SETTING WHERE KEY = 'sync_item'", {}) != SQLITE_OK)
        return failWith(error, QStringLiteral("POS_SETTING ") + d->writer->lastError());
    if (!transaction.commit(error))
        return false;
    d->stored.clear();
    return true;
}

bool GoodsStore::storePage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error)
{
    const QString time = nowText();
    const qint64 creator = creatorId();
    if (!d->open(error))
        return false;
    Transaction transaction(d->db);
    if (!transaction.begin(error))
        return false;

    QVector<qint64> ids;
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
        const int rc = d->writer->insert("POS_ITEM", goodsRow(good.toObject(), id, creator, time),
            /*replace=*/true);
        if (rc == SQLITE_OK) {
            ids.append(id);
            continue;
        }
        if (!isRefusedRow(rc))
            return failWith(error, QStringLiteral("POS_ITEM ") + d->writer->lastError());
        POS_LOG(QStringLiteral("POS_ITEM 行被拒绝: ") + d->writer->lastError());
    }
    if (!skipped.isEmpty())
        POS_LOG(
            QStringLiteral("第%1页跳过%2个无效商品: ").arg(progress.pageNumber).arg(skipped.size())
            + skipped.mid(0, 10).join(QStringLiteral(", ")));

    // Every row with the picture id gets the address, not only this page's: a good whose
    // lookup failed on an earlier page or run is mended by the next page that names its picture.
    for (auto path = paths.constBegin(); path != paths.constEnd(); ++path) {
        const QString url = path->isString() ? path->toString() : QString();
        if (d->writer->run(PICTURE_URL_BY_ID_SQL.toUtf8(), { url, path.key() }) != SQLITE_OK)
            return failWith(error, QStringLiteral("PICTURE_URL ") + d->writer->lastError());
    }

    if (!d->saveProgress(progress, creator, time, error))
        return false;
    if (!transaction.commit(error))
        return false;
    for (const qint64 id : qAsConst(ids))
        d->stored.insert(id);
    return true;
}

bool GoodsStore::bringsNewGoods(const QJsonArray &page) const
{
    for (const QJsonValue &good : page) {
        const qint64 id = goodsIdOf(good);
        if (id != 0 && !d->stored.contains(id))
            return true;
    }
    return false;
}

bool GoodsStore::storeCategories(
    const QJsonArray &categories, const QJsonArray &links, QString *error)
{
    const QString time = nowText();
    const qint64 creator = creatorId();
    if (!d->open(error))
        return false;
    // Both tables change in the same transaction, so they never disagree.
    Transaction transaction(d->db);
    if (!transaction.begin(error))
        return false;
    RowWriter &writer = *d->writer;
    if (writer.run("DELETE FROM POS_CATEGORY", {}) != SQLITE_OK)
        return failWith(error, QStringLiteral("POS_CATEGORY ") + writer.lastError());
    if (!insertAll(
            writer, "POS_CATEGORY", categories,
            [&](const QJsonObject &category) { return categoryRow(category, creator, time); },
            error))
        return false;
    if (writer.run("DELETE FROM POS_ITEM_CATEGORY", {}) != SQLITE_OK)
        return failWith(error, QStringLiteral("POS_ITEM_CATEGORY ") + writer.lastError());
    if (!insertAll(
            writer, "POS_ITEM_CATEGORY", links,
            [&](const QJsonObject &link) { return linkRow(link, creator, time); }, error))
        return false;
    return transaction.commit(error);
}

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

bool fetchReceiptQrPicture(const QString &url)
{
    POS_Http download(url);
    const int rc = download.download(true);
    // 0 and -1 both mean the transfer itself succeeded (a picture is simply not JSON).
    if (rc != 0 && rc != -1)
        return false;
    const QByteArray bytes = download.replyBytes();
    QImage picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes))
        return false;
    const QString path = receiptQrPicturePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside and then renamed, so a failed write keeps the old picture whole.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.commit();
}

void setConnectionHook(std::function<void(sqlite3 *)> hook)
{
    connectionHook = std::move(hook);
}

} // namespace GoodsSync

const QString PICTURE_URL_UPDATE_SQL = QStringLiteral(
    "UPDATE POS_ITEM SET PICTURE_URL = CASE PICTURE_ID #content# END WHERE PICTURE_ID IN "
    "(#condition#)");
const QString PICTURE_URL_BY_ID_SQL
    = QStringLiteral("UPDATE POS_ITEM SET PICTURE_URL = ? WHERE PICTURE_ID = ?");
