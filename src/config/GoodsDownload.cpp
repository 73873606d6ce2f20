#include "config/GoodsDownload.h"

#include "api/POS_Http.h"
#include "core/logging.h"

#include <QTimer>

#include <atomic>

using namespace GoodsSync;

namespace {

const QString GOODS_STORE_FAILED = QStringLiteral("保存零售物品失败:");

std::atomic<int> batchPagesSetting { 0 };
std::atomic<int> batchMsSetting { 0 };

} // namespace

void GoodsDownload::setBatchLimits(int pages, int milliseconds)
{
    batchPagesSetting = qMax(0, pages);
    batchMsSetting = qMax(0, milliseconds);
}

GoodsDownload::GoodsDownload(QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<GoodsStore>())
    , m_commitTimer(new QTimer(this))
    , m_batchPages(batchPagesSetting > 0 ? batchPagesSetting.load() : BATCH_PAGES)
    , m_batchMs(batchMsSetting > 0 ? batchMsSetting.load() : BATCH_MS)
{
    // A batch is not left open while the next page is slow to come.
    m_commitTimer->setSingleShot(true);
    connect(m_commitTimer, &QTimer::timeout, this, [this] {
        QString error;
        if (m_running && !commitBatch(&error))
            endGoods(false, GOODS_STORE_FAILED + error);
    });
}

GoodsDownload::~GoodsDownload() = default;

void GoodsDownload::clearGoods()
{
    QString error;
    m_goodsBlocked = !m_store->clearGoods(&error);
    if (m_goodsBlocked)
        POS_LOG(QStringLiteral("清空商品失败:") + error);
}

void GoodsDownload::fetchCategories()
{
    if (m_stopped)
        return;
    auto *call = new POS_Http(CATEGORY_METHOD, QJsonObject(), this);
    m_categoryCall = call;
    connect(call, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), this,
        [this, call](int code, const QByteArray &) {
            m_categoryCall = nullptr;
            call->deleteLater();
            logCritical(CATEGORY_METHOD);
            if (code != 0) {
                emit taskDone(code, QStringLiteral("查询零售类别失败:") + call->errorMessage());
                return;
            }
            QString error;
            if (!saveSyncCategories(*call, &error)) {
                emit taskDone(1, QStringLiteral("保存零售类别失败:") + error);
                return;
            }
            emit taskDone(0, QString());
        });
    call->post(false);
}

bool GoodsDownload::saveSyncCategories(const POS_Http &call, QString *error)
{
    // The arrays share the parsed reply; it goes with the call.
    const QJsonObject reply = call.response();
    return m_store->storeCategories(reply.value(QStringLiteral("categoryRetailList")).toArray(),
        reply.value(QStringLiteral("categoryRetailItemList")).toArray(), error);
}

void GoodsDownload::fetchGoods(
    const QString &shopId, const QString &dataVersion, qulonglong firstPage, qulonglong totalCount)
{
    if (m_stopped)
        return;
    if (m_goodsBlocked) {
        // The goods of the old catalogue could not be removed: none of the new one is written.
        emit taskDone(1, QString());
        return;
    }
    m_shopId = shopId;
    m_dataVersion = dataVersion;
    m_totalCount = totalCount;
    m_haveLastPage = false;
    m_failed = false;
    m_failure.clear();
    m_running = true;
    requestPage(firstPage);
}

void GoodsDownload::requestPage(quint64 number)
{
    m_lastAsked = number;
    emit pageRequested(number, m_totalCount);
    auto *call = new POS_Http(GOODS_METHOD, goodsPageParams(m_shopId, number), this);
    m_pageCall = call;
    connect(call, &POS_Http::signal_downloadProgress, this, &GoodsDownload::downloadProgress);
    connect(call, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), this,
        [this, call, number](int code, const QByteArray &) { pageArrived(call, number, code); });
    call->post(false);
}

void GoodsDownload::pageArrived(POS_Http *call, quint64 number, int code)
{
    m_pageCall = nullptr;
    call->deleteLater();
    logCritical(GOODS_METHOD);
    if (!m_running)
        return;
    if (code != 0) {
        // Nothing of this page is stored, and no further page is asked for; the pages before it
        // are stored first.
        m_failed = true;
        storeReadyPages();
        return;
    }

    const QJsonObject reply = call->response();
    m_totalCount = totalCountOf(reply);
    Page page;
    page.number = number;
    page.totalCount = m_totalCount;
    page.goods = reply.value(QStringLiteral("result")).toArray();
    page.complete = pagesComplete(number, PAGE_SIZE, m_totalCount);
    if (!page.complete && !m_seen.takeNew(page.goods)) {
        m_failed = true;
        m_failure = QStringLiteral("第%1页没有新的商品(共%2个商品, 本页%3条), 停止同步")
                        .arg(number)
                        .arg(m_totalCount)
                        .arg(page.goods.size());
        storeReadyPages();
        return;
    }
    m_haveLastPage = page.complete;
    const QStringList pictureIds = pictureIdsOf(page.goods);
    page.picturesIn = pictureIds.isEmpty();
    m_pages.append(page);
    // The next page is on its way while this one's pictures are looked up and it is stored.
    if (!m_haveLastPage && m_pages.size() <= PAGES_AHEAD)
        requestPage(number + 1);
    if (!pictureIds.isEmpty()) {
        POS_Http *pictures = picturePathsCall(pictureIds, this);
        m_pages.last().pictures = pictures;
        connect(pictures, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), this,
            [this, pictures](int code, const QByteArray &) { picturesArrived(pictures, code); });
        pictures->post(false);
    }
    storeReadyPages();
}

void GoodsDownload::picturesArrived(POS_Http *call, int code)
{
    call->deleteLater();
    for (Page &page : m_pages) {
        if (page.pictures != call)
            continue;
        page.pictures = nullptr;
        page.picturesIn = true;
        // A failed lookup stores the page without them; a later page that shows the same
        // pictures fills them in.
        if (code == 0)
            page.paths = picturePathsOf(*call);
        break;
    }
    storeReadyPages();
}

bool GoodsDownload::saveSyncItems(const Page &page, QString *error)
{
    Progress progress;
    progress.totalCount = page.totalCount;
    progress.pageNumber = page.number;
    progress.pageSize = PAGE_SIZE;
    progress.dataVersion = m_dataVersion;
    return m_store->writePage(page.goods, page.paths, progress, error);
}

void GoodsDownload::storeReadyPages()
{
    while (m_running && !m_pages.isEmpty() && m_pages.first().picturesIn) {
        const Page page = m_pages.takeFirst();
        QString error;
        if (!saveSyncItems(page, &error)) {
            endGoods(false, GOODS_STORE_FAILED + error);
            return;
        }
        if (page.complete) {
            endGoods(true, QString());
            return;
        }
        if (m_store->pagesInBatch() == 1) {
            m_batchAge.start();
            m_commitTimer->start(m_batchMs);
        }
        if (m_store->pagesInBatch() >= m_batchPages || m_batchAge.elapsed() >= m_batchMs) {
            if (!commitBatch(&error)) {
                endGoods(false, GOODS_STORE_FAILED + error);
                return;
            }
        }
    }
    if (!m_running)
        return;
    if (m_failed) {
        if (m_pages.isEmpty())
            endGoods(false, m_failure);
        return;
    }
    if (!m_haveLastPage && !m_pageCall && m_pages.size() <= PAGES_AHEAD)
        requestPage(m_lastAsked + 1);
}

bool GoodsDownload::commitBatch(QString *error)
{
    m_commitTimer->stop();
    m_batchAge.invalidate();
    return m_store->commit(error);
}

void GoodsDownload::endGoods(bool ok, const QString &failure)
{
    m_running = false;
    dropCalls();
    QString error;
    QString text = failure;
    if (!commitBatch(&error)) {
        ok = false;
        text = GOODS_STORE_FAILED + error;
    }
    // Read here, on the connection that has just written them, the texts cost the sales screen
    // nothing when its first search comes.
    m_store->handOverSearchTexts();
    emit taskDone(ok ? 0 : 1, text);
}

void GoodsDownload::dropCalls()
{
    QList<POS_Http *> calls { m_pageCall.data(), m_categoryCall.data() };
    for (const Page &page : qAsConst(m_pages))
        calls.append(page.pictures.data());
    m_pages.clear();
    m_pageCall = nullptr;
    m_categoryCall = nullptr;
    // Their replies are not awaited: a call deleted here aborts its own.
    for (POS_Http *call : qAsConst(calls)) {
        if (!call)
            continue;
        call->disconnect(this);
        delete call;
    }
}

void GoodsDownload::savePosDetail(const QString &recordJson, const QString &userId)
{
    QString error;
    if (!m_store->saveSetting(QStringLiteral("posDetail"), recordJson, userId, &error))
        POS_LOG(QStringLiteral("保存POS信息失败: ") + error);
}

void GoodsDownload::stop()
{
    m_stopped = true;
    m_running = false;
    dropCalls();
    QString error;
    if (!commitBatch(&error))
        POS_LOG(GOODS_STORE_FAILED + error);
    m_store->close();
    // The ids of a large run take tens of milliseconds to free; freed here, on the download's
    // thread, they do not stall the window that deletes this object once the thread has ended.
    m_seen = SeenGoods();
}

GoodsDownloadThread::GoodsDownloadThread()
    : m_download(new GoodsDownload)
{
    m_thread.setObjectName(QStringLiteral("GoodsDownload"));
    m_download->moveToThread(&m_thread);
    m_thread.start();
}

GoodsDownloadThread::~GoodsDownloadThread()
{
    stop();
}

void GoodsDownloadThread::stop()
{
    if (!m_download)
        return;
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(m_download, &GoodsDownload::stop, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // The thread has ended: nothing of the object runs any more.
    delete m_download;
    m_download = nullptr;
}
