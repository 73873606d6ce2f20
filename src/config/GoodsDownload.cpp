#include "config/GoodsDownload.h"

#include "api/POS_Http.h"
#include "core/logging.h"

#include <QElapsedTimer>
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

// The storing stage: the run's store on the storing thread. Pages come in the order they are to be
// stored; each is reported back to the download once it is written (and, for the last page,
// committed). After a failed write or commit no later page of that run is written, so the saved
// progress never skips a page.
class GoodsDownload::PageStore : public QObject
{
public:
    struct Work
    {
        QJsonArray goods;
        QJsonObject paths;
        Progress progress;
        bool last = false;
    };

    explicit PageStore(GoodsDownload *download)
        : m_download(download)
        , m_commitTimer(new QTimer(this))
        , m_batchPages(batchPagesSetting > 0 ? batchPagesSetting.load() : BATCH_PAGES)
        , m_batchMs(batchMsSetting > 0 ? batchMsSetting.load() : BATCH_MS)
    {
        // A batch is not left open while the next page is slow to come.
        m_commitTimer->setSingleShot(true);
        connect(m_commitTimer, &QTimer::timeout, this, [this] {
            QString error;
            if (!commitBatch(&error)) {
                m_endedRun = m_batchRun;
                report(m_batchRun, false, false, false, error);
            }
        });
    }

    GoodsStore store;
    // Set by the download's stop: pages still queued are not written.
    std::atomic<bool> cancelled { false };

    void write(quint64 run, const Work &page)
    {
        if (cancelled || run <= m_endedRun)
            return;
        QString error;
        bool ok = store.writePage(page.goods, page.paths, page.progress, &error);
        if (ok && page.last) {
            ok = commitBatch(&error);
        } else if (ok) {
            if (store.pagesInBatch() == 1) {
                m_batchRun = run;
                m_batchAge.start();
                m_commitTimer->start(m_batchMs);
            }
            if (store.pagesInBatch() >= m_batchPages || m_batchAge.elapsed() >= m_batchMs)
                ok = commitBatch(&error);
        }
        if (!ok)
            m_endedRun = run;
        report(run, true, ok, page.last, error);
    }

    bool commitBatch(QString *error)
    {
        m_commitTimer->stop();
        return store.commit(error);
    }

    // No page of the run is written from now on.
    void endRun(quint64 run) { m_endedRun = qMax(m_endedRun, run); }

private:
    void report(quint64 run, bool pageDone, bool ok, bool last, const QString &error)
    {
        GoodsDownload *download = m_download;
        QMetaObject::invokeMethod(
            download,
            [download, run, pageDone, ok, last, error] {
                download->pageStored(run, pageDone, ok, last, error);
            },
            Qt::QueuedConnection);
    }

    GoodsDownload *m_download;
    QTimer *m_commitTimer;
    QElapsedTimer m_batchAge;
    quint64 m_batchRun = 0;
    quint64 m_endedRun = 0;
    int m_batchPages;
    int m_batchMs;
};

GoodsDownload::GoodsDownload(QObject *parent)
    : QObject(parent)
    , m_pageStore(new PageStore(this))
{
    m_storeThread.setObjectName(QStringLiteral("GoodsStore"));
    m_pageStore->moveToThread(&m_storeThread);
    m_storeThread.start();
}

GoodsDownload::~GoodsDownload()
{
    stopStore();
    delete m_pageStore;
}

void GoodsDownload::onStore(const std::function<void(PageStore &)> &work)
{
    PageStore *store = m_pageStore;
    QMetaObject::invokeMethod(
        store, [store, &work] { work(*store); }, Qt::BlockingQueuedConnection);
}

void GoodsDownload::stopStore()
{
    if (!m_storeThread.isRunning())
        return;
    m_pageStore->cancelled = true;
    onStore([](PageStore &store) {
        QString error;
        if (!store.commitBatch(&error))
            POS_LOG(GOODS_STORE_FAILED + error);
        store.store.close();
    });
    m_storeThread.quit();
    m_storeThread.wait();
}

void GoodsDownload::clearGoods()
{
    if (m_stopped)
        return;
    QString error;
    onStore([this, &error](PageStore &store) { m_goodsBlocked = !store.store.clearGoods(&error); });
    if (m_goodsBlocked)
        POS_LOG(QStringLiteral("清空商品失败:") + error);
}

void GoodsDownload::fetchCategories()
{
    if (m_stopped)
        return;
    auto *call = new POS_Http(CATEGORY_METHOD, QJsonObject(), this);
    call->setQuery(true);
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
    const QJsonValue categoryList = reply.value(QStringLiteral("categoryRetailList"));
    const QJsonValue linkList = reply.value(QStringLiteral("categoryRetailItemList"));
    // A reply without its lists is no empty catalogue: the stored one stays as it is.
    if (!categoryList.isArray() || !linkList.isArray()) {
        *error = QStringLiteral("回复没有类别列表(categoryRetailList, categoryRetailItemList), "
                                "本地类别未改动");
        return false;
    }
    const QJsonArray categories = categoryList.toArray();
    const QJsonArray links = linkList.toArray();
    bool stored = false;
    onStore(
        [&](PageStore &store) { stored = store.store.storeCategories(categories, links, error); });
    return stored;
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
    m_atStore = 0;
    ++m_run;
    m_running = true;
    m_nextToRead = firstPage;
    m_lastAsked = firstPage - 1;
    emit pageRequested(firstPage, m_totalCount);
    requestPages();
}

void GoodsDownload::requestPages()
{
    while (m_running && !m_failed && !m_haveLastPage) {
        const int onTheirWay = m_pageCalls.size() + m_earlyReplies.size();
        if (onTheirWay >= PAGES_IN_FLIGHT || onTheirWay + m_pages.size() + m_atStore > PAGES_AHEAD)
            return;
        // A page after one still on its way is asked for only when the count says it exists.
        if (onTheirWay > 0 && pagesComplete(m_lastAsked, PAGE_SIZE, m_totalCount))
            return;
        requestPage(m_lastAsked + 1);
    }
}

void GoodsDownload::requestPage(quint64 number)
{
    m_lastAsked = number;
    auto *call = new POS_Http(GOODS_METHOD, goodsPageParams(m_shopId, number), this);
    call->setQuery(true);
    m_pageCalls.insert(number, call);
    connect(call, &POS_Http::signal_downloadProgress, this, &GoodsDownload::downloadProgress);
    connect(call, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), this,
        [this, call, number](int code, const QByteArray &) { pageArrived(call, number, code); });
    call->post(false);
}

void GoodsDownload::pageArrived(POS_Http *call, quint64 number, int code)
{
    m_pageCalls.remove(number);
    logCritical(GOODS_METHOD);
    if (!m_running) {
        call->deleteLater();
        return;
    }
    m_earlyReplies.insert(number, { call, code });
    const quint64 awaited = m_nextToRead;
    // The replies are read in page order: one that came early waits for those before it.
    while (m_running && !m_failed && !m_haveLastPage && m_earlyReplies.contains(m_nextToRead)) {
        const quint64 next = m_nextToRead++;
        const EarlyReply reply = m_earlyReplies.take(next);
        const bool goOn = reply.call && readPage(reply.call, next, reply.code);
        if (reply.call)
            reply.call->deleteLater();
        if (!goOn)
            dropPagesAfter(next);
    }
    if (m_running && !m_failed && !m_haveLastPage && m_nextToRead != awaited)
        emit pageRequested(m_nextToRead, m_totalCount);
    storeReadyPages();
}

bool GoodsDownload::readPage(POS_Http *call, quint64 number, int code)
{
    if (code != 0) {
        // Nothing of this page is stored, and no further page is asked for; the pages before it
        // are stored first.
        m_failed = true;
        return false;
    }

    const QJsonObject reply = call->response();
    const QJsonValue goods = reply.value(QStringLiteral("result"));
    if (!goods.isArray()) {
        // An answer without the list is no empty page: taking it for one could end the run as
        // complete with the goods it should have brought missing.
        m_failed = true;
        m_failure = QStringLiteral("第%1页的回复没有商品列表(result), 停止同步").arg(number);
        return false;
    }
    m_totalCount = totalCountOf(reply);
    Page page;
    page.number = number;
    page.totalCount = m_totalCount;
    page.goods = goods.toArray();
    page.complete = pagesComplete(number, PAGE_SIZE, m_totalCount);
    if (!page.complete && !m_seen.takeNew(page.goods)) {
        m_failed = true;
        m_failure = QStringLiteral("第%1页没有新的商品(共%2个商品, 本页%3条), 停止同步")
                        .arg(number)
                        .arg(m_totalCount)
                        .arg(page.goods.size());
        return false;
    }
    m_haveLastPage = page.complete;
    const QStringList pictureIds = pictureIdsOf(page.goods);
    page.picturesIn = pictureIds.isEmpty();
    m_pages.append(page);
    if (!pictureIds.isEmpty()) {
        POS_Http *pictures = picturePathsCall(pictureIds, this);
        m_pages.last().pictures = pictures;
        connect(pictures, QOverload<int, QByteArray>::of(&POS_Http::signal_request_done), this,
            [this, pictures](int code, const QByteArray &) { picturesArrived(pictures, code); });
        pictures->post(false);
    }
    // The last page leaves nothing after it to wait for.
    return !m_haveLastPage;
}

QList<POS_Http *> GoodsDownload::takePageCalls(quint64 fromPage)
{
    QList<POS_Http *> calls;
    for (auto it = m_pageCalls.lowerBound(fromPage); it != m_pageCalls.end();) {
        calls.append(it.value().data());
        it = m_pageCalls.erase(it);
    }
    for (auto it = m_earlyReplies.lowerBound(fromPage); it != m_earlyReplies.end();) {
        calls.append(it.value().call.data());
        it = m_earlyReplies.erase(it);
    }
    return calls;
}

void GoodsDownload::dropPagesAfter(quint64 number)
{
    // A call deleted here aborts its reply, which then reaches nothing.
    const QList<POS_Http *> calls = takePageCalls(number + 1);
    for (POS_Http *call : calls) {
        if (!call)
            continue;
        call->disconnect(this);
        call->deleteLater();
    }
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

void GoodsDownload::saveSyncItems(const Page &page)
{
    PageStore::Work work;
    work.goods = page.goods;
    work.paths = page.paths;
    work.progress.totalCount = page.totalCount;
    work.progress.pageNumber = page.number;
    work.progress.pageSize = PAGE_SIZE;
    work.progress.dataVersion = m_dataVersion;
    work.last = page.complete;
    PageStore *store = m_pageStore;
    const quint64 run = m_run;
    ++m_atStore;
    QMetaObject::invokeMethod(
        store, [store, run, work] { store->write(run, work); }, Qt::QueuedConnection);
}

void GoodsDownload::storeReadyPages()
{
    while (m_running && !m_pages.isEmpty() && m_pages.first().picturesIn)
        saveSyncItems(m_pages.takeFirst());
    if (!m_running)
        return;
    if (m_failed) {
        // The pages before the failure are stored first.
        if (m_pages.isEmpty() && m_atStore == 0)
            endGoods(false, m_failure);
        return;
    }
    requestPages();
}

void GoodsDownload::pageStored(quint64 run, bool pageDone, bool ok, bool last, const QString &error)
{
    if (run != m_run || !m_running)
        return;
    if (pageDone)
        --m_atStore;
    if (!ok)
        endGoods(false, GOODS_STORE_FAILED + error);
    else if (last)
        endGoods(true, QString());
    else
        storeReadyPages();
}

void GoodsDownload::endGoods(bool ok, const QString &failure)
{
    m_running = false;
    dropCalls();
    QString error;
    QString text = failure;
    bool committed = false;
    const quint64 run = m_run;
    onStore([&](PageStore &store) {
        store.endRun(run);
        committed = store.commitBatch(&error);
        // Read here, on the connection that has just written them, the texts cost the sales
        // screen nothing when its first search comes.
        store.store.handOverSearchTexts();
    });
    if (!committed) {
        ok = false;
        text = GOODS_STORE_FAILED + error;
    }
    emit taskDone(ok ? 0 : 1, text);
}

void GoodsDownload::dropCalls()
{
    QList<POS_Http *> calls = takePageCalls(0);
    calls.append(m_categoryCall.data());
    for (const Page &page : qAsConst(m_pages))
        calls.append(page.pictures.data());
    m_pages.clear();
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
    if (m_stopped)
        return;
    // Queued behind nothing the window waits for; stop() waits for it.
    PageStore *store = m_pageStore;
    QMetaObject::invokeMethod(
        store,
        [this, store, recordJson, userId] {
            QString error;
            if (!store->store.saveSetting(QStringLiteral("posDetail"), recordJson, userId, &error))
                POS_LOG(QStringLiteral("保存POS信息失败: ") + error);
            QMetaObject::invokeMethod(
                this, [this] { emit posDetailSaved(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void GoodsDownload::stop()
{
    m_stopped = true;
    m_running = false;
    dropCalls();
    stopStore();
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
