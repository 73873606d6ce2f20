// The network and storage work of one goods synchronisation run, on threads of their own, so that
// the synchronisation window only shows how far it got. The window moves one object to a thread
// (GoodsDownloadThread) and asks for its steps one after another:
//
//   clearGoods       a run that starts afresh empties the goods (and their progress) first;
//   fetchCategories  the category call; its reply replaces the category tree and the links;
//   fetchGoods       the goods, page by page, from a page number on.
//
// Each step ends with taskDone(code, failure): code 0 when it succeeded, else the failure text to
// log. The goods go as a pipeline of two stages: the object's thread asks for the pages and reads
// them, and a second thread, which owns the run's connection, builds and stores their rows. Up to
// PAGES_IN_FLIGHT page requests are on their way at once, so the run does not wait out one round
// trip per page; a page is asked for ahead only while the goods count known so far says it
// exists (a run that knows no count yet asks for its first page alone). Replies are read in the
// order the pages were asked, whatever order they come in: a page that comes early waits for the
// ones before it. Once a page has been read its picture paths are asked for, and the page goes to
// the storing thread while those are on their way; the pages are stored in their order, each once
// its picture paths are in (or their lookup failed, which a later page mends). No further page is
// asked for while more than PAGES_AHEAD pages are on their way or wait to be stored.
//
// A reply is read only in the shape the call expects: a goods page without its "result" list, or
// a category reply without both of its lists, fails (an object without them is no empty
// catalogue, and storing it as one would empty the local goods or categories).
// Several pages share one transaction, each with the progress row that records it: a batch is
// committed after BATCH_PAGES pages or BATCH_MS milliseconds, at the last page, and before the run
// ends for any reason. A till killed in the middle of a run resumes after the last committed page
// and asks for at most one batch (and the pages read ahead) again; goods are stored by id, so a
// page stored twice changes nothing.
//
// A failed page call ends the goods once the pages that came before it are stored (the requests
// for pages after it are given up, and nothing of them is stored); a page that
// would lead to another one but brings no good the run has not seen ends them too (a reply that
// never reaches its count would ask for pages without end). A failed write rolls its batch back,
// no later page of the run is written, and the goods end. When the goods end, the search texts of
// what is stored are read on the run's connection and handed to the sales screen's search.
//
// stop() gives up the calls still running and the pages not yet written (none of them is stored)
// and commits what is written; GoodsDownloadThread calls it and waits for the thread before the
// window goes.
#pragma once

#include "config/GoodsSync.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

class POS_Http;

class GoodsDownload : public QObject
{
    Q_OBJECT

public:
    // A batch is committed after this many pages, or once it has been open this long.
    static constexpr int BATCH_PAGES = 20;
    static constexpr int BATCH_MS = 1000;
    // Other limits for the downloads that start from now on; 0 restores the default. For tests.
    static void setBatchLimits(int pages, int milliseconds);
    // Pages asked for, read or waiting to be stored (or being stored) before the next page is
    // asked for.
    static constexpr int PAGES_AHEAD = 8;
    // Page requests on their way at once.
    static constexpr int PAGES_IN_FLIGHT = 3;

    // Rows record the logged-in user of this moment.
    explicit GoodsDownload(QObject *parent = nullptr);
    ~GoodsDownload() override;

public slots:
    void clearGoods();
    void fetchCategories();
    // The goods from page `firstPage` on; `totalCount` is the count known so far (0: none).
    void fetchGoods(const QString &shopId, const QString &dataVersion, qulonglong firstPage,
        qulonglong totalCount);
    // Keeps the terminal record of a finished run under 'posDetail' on the run's connection (the
    // window that asks for it then does not wait for the commit); a failure is logged. Then
    // posDetailSaved.
    void savePosDetail(const QString &recordJson, const QString &userId);
    void stop();

signals:
    // The step asked last is over: code 0 on success; otherwise failure is the text to log.
    void taskDone(int code, const QString &failure);
    // The goods page whose reply is read next (asked for, or about to be), with the goods count
    // known by then. Pages after it may be on their way already.
    void pageRequested(qulonglong pageNumber, qulonglong totalCount);
    // The reply of a page is arriving.
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    // The terminal record asked for with savePosDetail is written (or its failure logged).
    void posDetailSaved();

private:
    class PageStore;

    struct Page
    {
        quint64 number = 0;
        quint64 totalCount = 0;
        bool complete = false; // the last page of the goods
        QJsonArray goods;
        QJsonObject paths;
        bool picturesIn = false; // the picture lookup has answered (or there is none)
        QPointer<POS_Http> pictures; // the picture lookup while it runs
    };

    bool saveSyncCategories(const POS_Http &call, QString *error);
    void saveSyncItems(const Page &page);
    // Runs the work on the storing thread and waits for it.
    void onStore(const std::function<void(PageStore &)> &work);
    // The storing thread has written a page of the run (pageDone; the last one is committed too),
    // or a commit of its own failed.
    void pageStored(quint64 run, bool pageDone, bool ok, bool last, const QString &error);
    // Commits what is written, closes the run's connection and ends the storing thread.
    void stopStore();
    // Asks for the next pages while the limits and the count known so far allow.
    void requestPages();
    void requestPage(quint64 number);
    void pageArrived(POS_Http *call, quint64 number, int code);
    // Reads a page's reply, in page order; false when it ends the goods.
    bool readPage(POS_Http *call, quint64 number, int code);
    // Takes the requests on their way for the pages from `fromPage` on, and the replies of them
    // that came early, out of the run; the calls are the caller's to end.
    QList<POS_Http *> takePageCalls(quint64 fromPage);
    // Gives up the requests for the pages after `number` and the replies of them that came early.
    void dropPagesAfter(quint64 number);
    void picturesArrived(POS_Http *call, int code);
    // Stores the pages whose picture paths are in, in page order, and ends the goods when the
    // last one is stored or a failure leaves nothing more to store.
    void storeReadyPages();
    void endGoods(bool ok, const QString &failure);
    void dropCalls();

    PageStore *m_pageStore; // lives on m_storeThread
    QThread m_storeThread;
    bool m_goodsBlocked = false; // the fresh start could not empty the goods
    bool m_running = false; // the goods are being fetched
    bool m_stopped = false;
    QString m_shopId;
    QString m_dataVersion;
    quint64 m_totalCount = 0;
    quint64 m_lastAsked = 0; // the page asked last
    quint64 m_nextToRead = 0; // the page whose reply is read next
    bool m_haveLastPage = false; // no page after the ones asked is needed
    bool m_failed = false; // no further page is asked for; the goods end as failed
    QString m_failure; // what to log then
    QPointer<POS_Http> m_categoryCall;
    QMap<quint64, QPointer<POS_Http>> m_pageCalls; // on their way, by page number
    struct EarlyReply
    {
        QPointer<POS_Http> call;
        int code = 0;
    };
    QMap<quint64, EarlyReply> m_earlyReplies; // come before a page asked earlier
    QList<Page> m_pages; // read, waiting for their pictures or for a page before them
    int m_atStore = 0; // handed to the storing thread, not yet reported written
    quint64 m_run = 0; // counts the goods runs, so a late report of an ended one is ignored
    GoodsSync::SeenGoods m_seen;
};

// The thread of a GoodsDownload: started at once; ends (stopping the download and waiting for
// it) when the object goes.
class GoodsDownloadThread
{
public:
    GoodsDownloadThread();
    ~GoodsDownloadThread();
    GoodsDownloadThread(const GoodsDownloadThread &) = delete;
    GoodsDownloadThread &operator=(const GoodsDownloadThread &) = delete;

    GoodsDownload *download() const { return m_download; }
    // Stops the download and ends the thread; nothing runs on it afterwards.
    void stop();

private:
    QThread m_thread;
    GoodsDownload *m_download = nullptr;
};
