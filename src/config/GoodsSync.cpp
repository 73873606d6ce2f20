#include "config/GoodsSync.h"

#include "api/POS_Http.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/pinyin.h"
#include "platform/platform.h"
#include "storage/PosSettingTable.h"
#include "storage/PosTables.h"
#include "storage/SqlTransaction.h"
#include "storage/storagelinks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QVariant>
#include <QVector>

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

// Inserts rows on a table object's connection (so they belong to its transaction), keeping one
// prepared statement per column set: the goods of a page nearly always share theirs.
class RowWriter
{
public:
    explicit RowWriter(SqlTable &table)
        : m_db(table.connection())
    { }
    ~RowWriter()
    {
        for (sqlite3_stmt *statement : qAsConst(m_statements))
            sqlite3_finalize(statement);
    }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // SQLite's result code: 0 when the row was inserted.
    int insert(const QByteArray &table, const Row &row)
    {
        if (!m_db)
            return SQLITE_CANTOPEN;
        const QByteArray key = table + ':' + row.columns;
        sqlite3_stmt *statement = m_statements.value(key);
        if (!statement) {
            QByteArray placeholders = "?";
            for (int i = 1; i < row.values.size(); ++i)
                placeholders += ", ?";
            const QByteArray sql
                = "INSERT INTO " + table + " (" + row.columns + ") VALUES (" + placeholders + ")";
            const int rc
                = sqlite3_prepare_v2(m_db, sql.constData(), sql.size(), &statement, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(statement);
                return fail(rc);
            }
            m_statements.insert(key, statement);
        }
        for (int i = 0; i < row.values.size(); ++i) {
            const int rc = bind(statement, i + 1, row.values.at(i));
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

    QString lastError() const { return m_lastError; }

private:
    static int bind(sqlite3_stmt *statement, int index, const QVariant &value)
    {
        switch (value.userType()) {
        case QMetaType::LongLong:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index, value.toDouble());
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

// A transaction on a table object's connection; the test hook sees the connection first.
class Transaction : public SqlTransaction
{
public:
    explicit Transaction(SqlTable &table)
        : SqlTransaction(table.connection())
    {
        if (connectionHook && table.connection())
            connectionHook(table.connection());
    }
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

Row goodsRow(const QJsonObject &good, qint64 creator, const QString &time, const QJsonObject &paths)
{
    const auto has = [&good](const QString &key) { return jsonHasValue(good, key); };
    const auto number = [&good](const QString &key) { return JsonField::number(good, key); };
    Row row;
    if (has(QStringLiteral("mixBuyAmount")))
        row.add("MIX_BUY_AMOUNT", number(QStringLiteral("mixBuyAmount")));
    if (has(QStringLiteral("specCode")))
        row.add("SPEC_CODE", textOf(good, QStringLiteral("specCode")));
    if (has(QStringLiteral("specName")))
        row.add("SPEC_NAME", textOf(good, QStringLiteral("specName")));
    if (has(QStringLiteral("mixBuyPoint")))
        row.add("MIX_BUY_POINT", wholeOf(good, QStringLiteral("mixBuyPoint")));
    if (has(QStringLiteral("enableAmountBuy")))
        row.add("ENABLE_AMOUNT_BUY", flagOf(good, QStringLiteral("enableAmountBuy")));
    if (has(QStringLiteral("enablePointBuy")))
        row.add("ENABLE_POINT_BUY", flagOf(good, QStringLiteral("enablePointBuy")));
    if (has(QStringLiteral("bottomDiscount")))
        row.add("BOTTOM_DISCOUNT", number(QStringLiteral("bottomDiscount")));
    if (has(QStringLiteral("enableMixBuy")))
        row.add("ENABLE_MIX_BUY", flagOf(good, QStringLiteral("enableMixBuy")));
    if (has(QStringLiteral("pointBuyValue")))
        row.add("POINT_BUY_VALUE", wholeOf(good, QStringLiteral("pointBuyValue")));
    if (has(QStringLiteral("placeOfOrigin")))
        row.add("PLACE_OF_ORIGIN", textOf(good, QStringLiteral("placeOfOrigin")));
    if (has(QStringLiteral("brandName")))
        row.add("BRAND_NAME", textOf(good, QStringLiteral("brandName")));
    const QString pricingMethod = textOf(good, QStringLiteral("pricingMethod"));
    if (!pricingMethod.isEmpty())
        row.add("PRICING_METHOD", pricingMethod);
    if (has(QStringLiteral("pricingQom")))
        row.add("PRICING_QOM", number(QStringLiteral("pricingQom")));
    const QString pricingUom = textOf(good, QStringLiteral("pricingUom"));
    if (!pricingUom.isEmpty())
        row.add("PRICING_UOM", pricingUom);

    const QString name = textOf(good, QStringLiteral("name"));
    row.add("ID", idOf(good, QStringLiteral("id")));
    row.add("NAME", name);
    row.add("UNIT_PRICE", number(QStringLiteral("retailPrice")));
    row.add("PRODUCT_ID", idOf(good, QStringLiteral("productId")));
    row.add("IS_ACTIVE", flagOf(good, QStringLiteral("isActive")));
    row.add("CREATED_BY", creator);
    row.add("CREATION_TIME", time);
    row.add("NUMBER", textOf(good, QStringLiteral("number")));
    row.add("SHORT_NAME", textOf(good, QStringLiteral("shortName")));
    row.add("UOM", textOf(good, QStringLiteral("uom")));

    const QString pictureId = textOf(good, QStringLiteral("pictureId"));
    if (!pictureId.isEmpty() && pictureId != QLatin1String("0")) {
        row.add("PICTURE_ID", pictureId);
        // The path goes in as a bound value, whatever characters it holds.
        const auto path = paths.constFind(pictureId);
        if (path != paths.constEnd())
            row.add("PICTURE_URL", path->isString() ? path->toString() : QString());
    }
    static const QPair<const char *, QString> memberPrices[] = {
        { "MEMBER_PRICE1", QStringLiteral("memberPrice1") },
        { "MEMBER_PRICE2", QStringLiteral("memberPrice2") },
        { "MEMBER_PRICE3", QStringLiteral("memberPrice3") },
        { "MEMBER_PRICE4", QStringLiteral("memberPrice4") },
        { "MEMBER_PRICE5", QStringLiteral("memberPrice5") },
    };
    for (const auto &price : memberPrices) {
        if (has(price.second))
            row.add(price.first, number(price.second));
    }

    QString pinyin = textOf(good, QStringLiteral("pinyin"));
    if (pinyin.isEmpty())
        pinyin = QString::fromUtf8(getPinyin(name));
    QString py = textOf(good, QStringLiteral("py"));
    if (py.isEmpty())
        py = QString::fromUtf8(getPinyinInitials(name));
    row.add("PINYIN", pinyin);
    row.add("PY", py);
    row.add("TAGCOLOR", textOf(good, QStringLiteral("tagColor")));
    row.add("TAGWORD", textOf(good, QStringLiteral("tagWord")));
    row.add("TAGWORDBACKCOLOR", textOf(good, QStringLiteral("tagWordBackColor")));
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
        logCritical(logPrefix("GoodsSync", __LINE__) + QString::fromLatin1(table)
            + QStringLiteral(" 行被拒绝: ") + writer.lastError());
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

QStringList pictureIdsOf(const QJsonArray &page)
{
    QStringList ids;
    for (const QJsonValue &good : page) {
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

bool clearGoods(QString *error)
{
    PosItemTable table;
    Transaction transaction(table);
    if (!transaction.begin(error))
        return false;
    if (table.deleteWhere(QString()) < 0)
        return failWith(error, QStringLiteral("POS_ITEM ") + table.lastErrorMessage());
    // The progress of the goods just deleted must not outlive them.
    if (table.exec(QStringLiteral("DELETE FROM POS_SETTING WHERE KEY = ?"),
            { QStringLiteral("sync_item") })
        < 0)
        return failWith(error, QStringLiteral("POS_SETTING ") + table.lastErrorMessage());
    return transaction.commit(error);
}

bool storeGoodsPage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error)
{
    const QString time = nowText();
    const qint64 creator = creatorId();
    // A plain table object: the goods columns were brought up to date at start, and a page must
    // not pay for a second connection and the column checks.
    SqlTable table(QStringLiteral("POS_ITEM"));
    Transaction transaction(table);
    if (!transaction.begin(error))
        return false;
    {
        RowWriter writer(table);
        const auto toRow
            = [&](const QJsonObject &good) { return goodsRow(good, creator, time, paths); };
        if (!insertAll(writer, "POS_ITEM", page, toRow, error))
            return false;

        Row saved;
        saved.add("KEY", QStringLiteral("sync_item"));
        saved.add("VALUE", jsonToString(progressObject(progress)));
        saved.add("ID", qint64(idValue(newId())));
        saved.add("CREATED_BY", creator);
        saved.add("CREATION_TIME", time);
        if (table.exec(QStringLiteral("DELETE FROM POS_SETTING WHERE KEY = ?"),
                { QStringLiteral("sync_item") })
                < 0
            || writer.insert("POS_SETTING", saved) != SQLITE_OK)
            return failWith(error,
                QStringLiteral("POS_SETTING ") + table.lastErrorMessage() + writer.lastError());
    }
    return transaction.commit(error);
}

bool storeCategories(const QJsonArray &categories, const QJsonArray &links, QString *error)
{
    // Each table object adds the columns its table lacks; the links are written on the category
    // table's connection so that both tables change in the same transaction.
    {
        PosItemCategoryTable upgrade;
    }
    const QString time = nowText();
    const qint64 creator = creatorId();
    PosCategoryTable table;
    Transaction transaction(table);
    if (!transaction.begin(error))
        return false;
    {
        RowWriter writer(table);
        if (table.deleteWhere(QString()) < 0)
            return failWith(error, QStringLiteral("POS_CATEGORY ") + table.lastErrorMessage());
        if (!insertAll(
                writer, "POS_CATEGORY", categories,
                [&](const QJsonObject &category) { return categoryRow(category, creator, time); },
                error))
            return false;
        if (table.exec(QStringLiteral("DELETE FROM POS_ITEM_CATEGORY")) < 0)
            return failWith(error, QStringLiteral("POS_ITEM_CATEGORY ") + table.lastErrorMessage());
        if (!insertAll(
                writer, "POS_ITEM_CATEGORY", links,
                [&](const QJsonObject &link) { return linkRow(link, creator, time); }, error))
            return false;
    }
    return transaction.commit(error);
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
