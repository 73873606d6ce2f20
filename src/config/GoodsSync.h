// The goods synchronisation without its window: where a run starts, the cloud calls' parameters
// and replies, and the writers that put a page of goods, the category tree and the receipt QR
// picture into local storage. The download itself (GoodsDownload.h) runs them on a thread of its
// own.
//
// The rows are written by the storage's goods writers (storage/GoodsWriter.h). Every write joins a
// transaction on the run's connection (GoodsStore) that either stores everything it was given or
// nothing: a failed "begin;", a failed statement (other than a row the table refuses, which is
// skipped as before) or a failed "commit;" rolls back and reports the failure. A goods page and
// the progress row that records it are written in the same transaction, so the saved progress
// never names a page that was not stored, nor misses one that was.
#pragma once

#include "records/ApiObject.h"
#include "records/GoodsRecords.h"
#include "records/TerminalRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class POS_Http;
class SqlConnection;

namespace GoodsSync {

// The queue's markers and methods. The network test is run by APITest; no call of that name is
// sent.
extern const QString NETWORK_TEST_METHOD; // "api.pos.retail.echo.test"
extern const QString CATEGORY_METHOD; // "api.pos.inventory.categoryRetailDetail.get"
extern const QString GOODS_METHOD; // "api.pos.inventory.itemForRetail.find"

constexpr qint64 PAGE_SIZE = 200;

// How far the goods download got.
struct Progress
{
    quint64 totalCount = 0;
    quint64 pageNumber = 0; // the last page requested or stored
    qint64 pageSize = PAGE_SIZE;
    QString dataVersion;
};

// The 'sync_item' object for a progress: four JSON strings.
QJsonObject progressObject(const Progress &progress);

// True when the saved progress ('sync_item') belongs to this data version and names a page, so
// the run goes on after that page; *progress then holds the saved counts (unreadable text: 0).
bool resumesFrom(const QJsonObject &saved, const QString &dataVersion, Progress *progress);

// pageNumber x pageSize >= totalCount, in 64 bits.
bool pagesComplete(quint64 pageNumber, qint64 pageSize, quint64 totalCount);

// The saved progress is not empty and all its pages are stored.
bool isItemSyncComplete(const QJsonObject &saved);

// The login's test: the synchronisation may be skipped for the freshly fetched terminal record
// only when its data version is present, equals the cached record's, and the saved progress is
// complete FOR THAT SAME VERSION. The second form reads the cached record ('posDetail') and the
// progress ('sync_item') itself; a storage failure answers false (the synchronisation runs).
bool canSkipItemSync(const PosDetail &fresh, const PosDetail &cached, const QJsonObject &saved);
bool canSkipItemSync(const PosDetail &fresh);

// The terminal record holds what the till cannot work without: non-zero "pos", "shop" and
// "template" ids and at least one shop account.
bool isPosDetailComplete(const PosDetail &detail);

// The network test's grade as rich text, from its mean round trip in ms (0 or less: no answer).
QString networkGradeText(int ms);

// The business parameters of one goods page: "shopId", "pageSize" and "pageNumber", as texts.
QJsonObject goodsPageParams(const QString &shopId, quint64 pageNumber);

// "totalCount" of a goods reply: a whole JSON number from 0 to 2^31 - 1; anything else is 0.
quint64 totalCountOf(const QJsonObject &reply);

// The goods id of a cloud good: its "id" as a decimal text of a non-zero id that fits 63 bits;
// 0 for anything else (a number, letters, a missing key, an element that is not an object). A good
// without a usable id is never stored.
qint64 goodsIdOf(const QJsonValue &good);

// The picture ids of the goods of a page that are stored, in array order, duplicates kept; goods
// without a usable "pictureId" (missing, null, not a text, empty or "0") give none.
QStringList pictureIdsOf(const QJsonArray &page);

// The call that asks the cloud for the paths of the pictures, not yet sent.
POS_Http *picturePathsCall(const QStringList &ids, QObject *parent = nullptr);
// The "filePathMap" of its successful reply (empty when it has none).
QJsonObject picturePathsOf(const POS_Http &call);
// Asks and waits (a nested event loop): the paths; *ok is false when the call failed.
QJsonObject fetchPicturePaths(const QStringList &ids, bool *ok);

// The storage of one synchronisation run: one connection, opened at the first write and kept with
// its prepared statements until the object goes, so a page costs no connection, key derivation or
// prepare of its own. It may be made on one thread and used on another, one at a time.
//
// Goods are stored by id: a good whose id is already stored replaces that row, so no page, resumed
// run or repeated reply can store a good twice. Goods without a usable id, and entries that are
// not objects, are skipped and logged.
//
// Pages go into a batch: one transaction that takes several pages, each with the progress row
// that records it, until commit(). A failed page, or a failed commit, rolls the whole batch back,
// so the saved progress always names the last page of the last committed batch.
class GoodsStore
{
public:
    // Rows record the logged-in user of this moment as their creator.
    GoodsStore();
    ~GoodsStore();
    GoodsStore(const GoodsStore &) = delete;
    GoodsStore &operator=(const GoodsStore &) = delete;

    // Deletes every goods row and the saved progress together, for a run that starts afresh.
    bool clearGoods(QString *error);

    // Writes one page of goods ("result" of a goods reply) into the batch (begun when none is
    // open), sets the picture address of every goods row whose picture id is in `paths` (a map
    // from picture id to path; rows of earlier pages and runs included, so a picture whose lookup
    // failed then is filled in now), and records the progress. On failure the batch is rolled
    // back.
    bool writePage(
        const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error);
    // Commits the batch; true when none is open. On failure it is rolled back.
    bool commit(QString *error);
    // Pages written into the open batch.
    int pagesInBatch() const;
    // writePage and commit: one page in a transaction of its own.
    bool storePage(
        const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error);

    // Replaces the category tree and the goods-category links together, in one transaction (the
    // open batch is committed first).
    bool storeCategories(const QJsonArray &categories, const QJsonArray &links, QString *error);

    // Reads the search texts of the goods as committed on the run's connection and hands them to
    // the sales screen's search (storage/goodsqueries.h), so that the first search after the run
    // needs no reading of its own. The texts of each batch are read right after its commit, so
    // this reads only what the last one brought. False while a batch is open, when the connection
    // is not open or when the reading failed.
    bool handOverSearchTexts();

    // Replaces a POS_SETTING row on the run's connection (the open batch is committed first).
    bool saveSetting(
        const QString &key, const QString &value, const QString &createdBy, QString *error);

    // Rolls back an open batch and closes the connection.
    void close();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The goods ids a run has taken so far. A page that would lead to another one must bring a good
// of its own: a reply that repeats a page (or sends none) under a count it never reaches would
// otherwise ask for pages without end.
class SeenGoods
{
public:
    // True when the page holds a good with a usable id not seen before; its ids count as seen
    // from now on.
    bool takeNew(const QJsonArray &page);

private:
    QSet<qint64> m_ids;
};

// A GoodsStore of their own for one write each.
bool clearGoods(QString *error);
bool storeGoodsPage(
    const QJsonArray &page, const QJsonObject &paths, const Progress &progress, QString *error);
bool storeCategories(const QJsonArray &categories, const QJsonArray &links, QString *error);

// "temp/template_qrcode.bmp" under the application directory: the receipt's QR picture.
QString receiptQrPicturePath();
// Replaces the receipt QR picture with the picture of these bytes. False, with the old picture
// left as it was, when they are no picture or it could not be written.
bool storeReceiptQrPicture(const QByteArray &bytes);
// Downloads the picture without waiting for it and stores it (storeReceiptQrPicture); done (may be
// empty) gets whether it was stored, from the event loop. The download is a child of context: a
// context that goes first ends it, and done is not called then.
void fetchReceiptQrPicture(
    const QString &url, QObject *context, std::function<void(bool)> done = {});

// Called with each connection a GoodsStore opens, before it writes. For tests, which may put a
// commit hook on it to make the commit fail the way a full disk would. Empty: none.
void setConnectionHook(std::function<void(SqlConnection &)> hook);

} // namespace GoodsSync
