// The goods synchronisation window that the online login runs before the sales screen: a network
// test, the retail categories with their goods links, then the goods page by page (200 a page),
// each task one row of a list that ends with a tick or a cross. The calls and the storing run on
// a thread of their own (GoodsDownload.h); the window only starts the tasks and shows how far they
// got. The goods download resumes after the last stored page when the data version is unchanged;
// a new data version starts again from an empty goods table. When the run is over the confirm
// button shows, the terminal record is cached under 'posDetail' when it is complete, and the
// goods search is made ready for the new goods.
//
// The login decides whether to run it (GoodsSync::canSkipItemSync), then builds it without a
// parent and runs exec():
//   1  the close button or Enter, at any time; or the confirm button with a complete record;
//   0  the confirm button with an incomplete terminal record, or Escape.
//
// Closing it while a request or the network test runs is safe: the requests are cancelled, the
// pages already stored are kept (a page is stored whole or not at all), and the download's and the
// test's threads are stopped and waited for before the window goes. The memory the run freed is
// handed back to the system when the window goes.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>

class APITest;
class GoodsDownloadThread;
class QListWidgetItem;
class SyncItemWidget;

namespace Ui {
class POS_Dlg_Sync_Class;
}

class POS_Dlg_Sync : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Sync(QWidget *parent = nullptr);
    ~POS_Dlg_Sync() override;

    // Runs the head task of the queue; nothing when the queue is empty or the window has ended.
    void startNextTask();

    // The row of a task, by its caption; null when there is none yet.
    SyncItemWidget *rowOf(const QString &name) const;

    quint64 getTotalCount() const { return totalCount; }
    quint64 getPageNumber() const { return pageNumber; }
    qint64 getPageSize() const { return pageSize; }
    // Tasks still queued, the running one first.
    int queuedTasks() const { return tasks.size(); }

public slots:
    void done(int result) override;

protected slots:
    // The download's answer to the head task: iRet 0 on success; otherwise the failure to log.
    void slot_sync_return(int iRet, QString failure);
    void on_btn_close_clicked();
    void on_btn_yes_clicked();
    void slot_download_state(qlonglong bytesReceived, qlonglong bytesTotal);
    void slot_api_test_result(int);
    // The download asked for a goods page; the goods count known by then.
    void slot_page_requested(qulonglong pageNumber, qulonglong totalCount);

private:
    void appendTask(const QString &name, const QString &method, const QJsonObject &param = {});
    SyncItemWidget *rowFor(const QString &name);
    // After a task's answer: the next task, or the end of the run.
    void afterTask();
    void finishRun();
    // Ends the download's work and its thread.
    void stopDownload();

    std::unique_ptr<Ui::POS_Dlg_Sync_Class> ui;
    QList<QJsonObject> tasks;
    quint64 totalCount = 0;
    qint64 pageSize = 200;
    quint64 pageNumber = 0;
    // The goods must not be written: the saved progress could not be read.
    bool goodsBlocked = false;
    // done() was called: no further task starts and running ones are cancelled.
    bool ended = false;
    // The calls and the storing, with the run's one connection.
    std::unique_ptr<GoodsDownloadThread> download;
    std::unique_ptr<APITest> apiTest;
};
