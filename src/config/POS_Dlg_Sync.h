// The goods synchronisation window that the online login runs before the sales screen: a network
// test, the retail categories with their goods links, then the goods page by page (200 a page,
// one request at a time), each task one row of a list that ends with a tick or a cross. The goods
// download resumes after the last stored page when the data version is unchanged; a new data
// version starts again from an empty goods table. When the run is over the confirm button shows,
// and the terminal record is cached under 'posDetail' when it is complete.
//
// The login decides whether to run it (GoodsSync::canSkipItemSync), then builds it without a
// parent and runs exec():
//   1  the close button or Enter, at any time; or the confirm button with a complete record;
//   0  the confirm button with an incomplete terminal record, or Escape.
//
// Closing it while a request or the network test runs is safe: the request is cancelled and the
// test thread is stopped and waited for before the window goes; a page whose answer is being
// stored is stored whole or not at all.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>

namespace GoodsSync {
class GoodsStore;
}

class APITest;
class POS_Http;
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

    // The page writers the goods and category steps use.
    bool saveSyncItems(const QJsonArray &page, QString *error);
    bool saveSyncCategories(const QJsonArray &categories, const QJsonArray &links, QString *error);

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
    void slot_sync_return(int iRet, QString);
    void on_btn_close_clicked();
    void on_btn_yes_clicked();
    void slot_download_state(qlonglong bytesReceived, qlonglong bytesTotal);
    void slot_api_test_result(int);

private:
    void appendTask(const QString &name, const QString &method, const QJsonObject &param = {});
    SyncItemWidget *rowFor(const QString &name);
    SyncItemWidget *rowOfSender() const;
    void storeCategoryReply(int iRet, POS_Http *http, SyncItemWidget *row);
    void storeGoodsReply(int iRet, POS_Http *http, SyncItemWidget *row);
    // After a task's answer: the next task, or the end of the run.
    void afterTask();
    void finishRun();

    std::unique_ptr<Ui::POS_Dlg_Sync_Class> ui;
    QList<QJsonObject> tasks;
    quint64 totalCount = 0;
    qint64 pageSize = 200;
    quint64 pageNumber = 0;
    // The goods must not be written: the fresh start could not empty the table.
    bool goodsBlocked = false;
    // done() was called: no further task starts and running ones are cancelled.
    bool ended = false;
    // The run's storage: one connection for every write of the run.
    std::unique_ptr<GoodsSync::GoodsStore> store;
    std::unique_ptr<APITest> apiTest;
    QPointer<POS_Http> runningCall;
    QPointer<POS_Http> pictureLookup;
};
