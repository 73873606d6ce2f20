#include "config/POS_Dlg_Sync.h"

#include "api/APITest.h"
#include "config/GoodsDownload.h"
#include "config/GoodsSync.h"
#include "config/SyncItemWidget.h"
#include "core/logging.h"
#include "core/placement.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "storage/PosSettingTable.h"
#include "storage/goodsqueries.h"
#include "storage/storagelinks.h"
#include "ui_POS_Dlg_Sync.h"

#include <QListWidgetItem>
#include <QThreadPool>

namespace {

const QString NAME_KEY = QStringLiteral("name");
const QString METHOD_KEY = QStringLiteral("method");
const QString PARAM_KEY = QStringLiteral("param");
const char *const ITEM_PROPERTY = "item";
const QString GOODS_ROW = QStringLiteral("零售物品数据同步");

} // namespace

POS_Dlg_Sync::POS_Dlg_Sync(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Sync_Class)
    , download(new GoodsDownloadThread)
{
    GoodsDownload *worker = download->download();
    connect(worker, &GoodsDownload::taskDone, this, &POS_Dlg_Sync::slot_sync_return);
    connect(worker, &GoodsDownload::pageRequested, this, &POS_Dlg_Sync::slot_page_requested);
    connect(worker, &GoodsDownload::downloadProgress, this, &POS_Dlg_Sync::slot_download_state);

    const PosDetail detail = PosSession::current().getPosDetail();
    const QString dataVersion = detail.getPos().getDataVersion();
    QJsonObject progress;
    const SqlResult loaded = loadItemSyncProgress(&progress);
    GoodsSync::Progress saved;
    if (!loaded) {
        // Without the saved progress the goods can be neither resumed nor safely restarted.
        goodsBlocked = true;
        POS_LOG(QStringLiteral("读取商品同步进度失败:") + loaded.text());
    } else if (GoodsSync::resumesFrom(progress, dataVersion, &saved)) {
        pageNumber = saved.pageNumber;
        totalCount = saved.totalCount;
    } else {
        // A fresh start: the download empties the goods before it does anything else.
        QMetaObject::invokeMethod(worker, &GoodsDownload::clearGoods, Qt::QueuedConnection);
    }

    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    centerWidget(nullptr, this);

    appendTask(QStringLiteral("与服务器通信状态检测中"), GoodsSync::NETWORK_TEST_METHOD);
    appendTask(QStringLiteral("零售类目数据同步"), GoodsSync::CATEGORY_METHOD);
    ++pageNumber;
    appendTask(GOODS_ROW, GoodsSync::GOODS_METHOD,
        GoodsSync::goodsPageParams(detail.getPos().getShopId(), pageNumber));

    // The receipt's QR picture; a failure keeps the old one and is not reported.
    const PrintTemplate receipt = detail.getTemplate();
    if (receipt.hasQrcodeImageUrl() && !receipt.getQrcodeImageUrl().isEmpty())
        GoodsSync::fetchReceiptQrPicture(receipt.getQrcodeImageUrl(), this);

    startNextTask();
    ui->btn_yes->hide();
}

POS_Dlg_Sync::~POS_Dlg_Sync()
{
    // The test thread is told to stop and waited for (its destructor waits), so it never
    // outlives the window; so is the download's.
    if (apiTest) {
        apiTest->disconnect(this);
        apiTest->requestInterruption();
    }
    stopDownload();
    // The pages and replies of the run are freed by now; the allocator keeps such memory for
    // itself unless asked to give it back. Giving back a large heap takes more than a hundred
    // milliseconds, so a worker does it rather than the GUI thread.
    QThreadPool::globalInstance()->start([] { Platform::releaseFreedMemory(); });
}

void POS_Dlg_Sync::stopDownload()
{
    if (download)
        download->stop();
}

void POS_Dlg_Sync::appendTask(const QString &name, const QString &method, const QJsonObject &param)
{
    QJsonObject task { { NAME_KEY, name }, { METHOD_KEY, method } };
    if (!param.isEmpty())
        task.insert(PARAM_KEY, param);
    tasks.append(task);
}

SyncItemWidget *POS_Dlg_Sync::rowOf(const QString &name) const
{
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        auto *row
            = qobject_cast<SyncItemWidget *>(ui->listWidget->itemWidget(ui->listWidget->item(i)));
        if (row && row->getName() == name)
            return row;
    }
    return nullptr;
}

SyncItemWidget *POS_Dlg_Sync::rowFor(const QString &name)
{
    if (SyncItemWidget *row = rowOf(name))
        return row;
    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(400, 50));
    auto *row = new SyncItemWidget(item, name);
    ui->listWidget->addItem(item);
    ui->listWidget->setItemWidget(item, row);
    row->start();
    return row;
}

void POS_Dlg_Sync::startNextTask()
{
    if (tasks.isEmpty() || ended)
        return;
    const QJsonObject task = tasks.first();
    const QString name = task.value(NAME_KEY).toString();
    const QString method = task.value(METHOD_KEY).toString();
    SyncItemWidget *row = rowFor(name);
    const QVariant item = QVariant::fromValue(static_cast<void *>(row->listItem()));

    if (method == GoodsSync::NETWORK_TEST_METHOD) {
        apiTest.reset(new APITest);
        apiTest->setProperty(ITEM_PROPERTY, item);
        connect(
            apiTest.get(), &APITest::sign_test_result, this, &POS_Dlg_Sync::slot_api_test_result);
        apiTest->start(QThread::InheritPriority);
        return;
    }
    GoodsDownload *worker = download->download();
    if (method == GoodsSync::CATEGORY_METHOD) {
        QMetaObject::invokeMethod(worker, &GoodsDownload::fetchCategories, Qt::QueuedConnection);
        return;
    }
    if (method == GoodsSync::GOODS_METHOD) {
        if (goodsBlocked) {
            tasks.removeFirst();
            row->setFailure();
            afterTask();
            return;
        }
        const QString shopId = PosSession::current().getPosDetail().getPos().getShopId();
        const QString dataVersion = PosSession::current().getPosDetail().getPos().getDataVersion();
        const qulonglong firstPage = pageNumber;
        const qulonglong known = totalCount;
        QMetaObject::invokeMethod(
            worker,
            [worker, shopId, dataVersion, firstPage, known] {
                worker->fetchGoods(shopId, dataVersion, firstPage, known);
            },
            Qt::QueuedConnection);
    }
}

void POS_Dlg_Sync::slot_api_test_result(int)
{
    if (!apiTest)
        return;
    if (!tasks.isEmpty())
        tasks.removeFirst();
    auto *item = static_cast<QListWidgetItem *>(apiTest->property(ITEM_PROPERTY).value<void *>());
    const int ms = apiTest->result();
    // The thread has sent its last signal; its destructor waits for it to end.
    apiTest.reset();
    if (auto *row = qobject_cast<SyncItemWidget *>(ui->listWidget->itemWidget(item))) {
        row->setSuccess();
        row->setNameText(GoodsSync::networkGradeText(ms));
    }
    afterTask();
}

void POS_Dlg_Sync::slot_sync_return(int iRet, QString failure)
{
    if (tasks.isEmpty() || ended)
        return;
    const QJsonObject task = tasks.takeFirst();
    SyncItemWidget *row = rowOf(task.value(NAME_KEY).toString());
    // Storage failures end here: the task is marked failed, the window and the till go on.
    if (!failure.isEmpty())
        POS_LOG(failure);
    if (row)
        iRet == 0 ? row->setSuccess() : row->setFailure();
    afterTask();
}

void POS_Dlg_Sync::slot_page_requested(qulonglong requested, qulonglong known)
{
    pageNumber = requested;
    totalCount = known;
}

void POS_Dlg_Sync::afterTask()
{
    if (ended)
        return;
    if (tasks.isEmpty())
        finishRun();
    else
        startNextTask();
}

void POS_Dlg_Sync::finishRun()
{
    ui->btn_yes->show();
    // The search takes over the texts the download read after its last commit (or has a worker
    // read them), so the cashier's first search does not wait for them. It does so once the
    // terminal record is written: texts taken over before that write, which is another
    // connection's, would be read all over again at the first search.
    const PosDetail detail = PosSession::current().getPosDetail();
    if (!GoodsSync::isPosDetailComplete(detail) || !download) {
        prepareGoodsSearch();
        return;
    }
    connect(
        download->download(), &GoodsDownload::posDetailSaved, this, [] { prepareGoodsSearch(); });
    // Written by the download's thread, so the window does not wait for the commit; the stop
    // that ends the window comes after it there, so the record is saved before the login reads it.
    QMetaObject::invokeMethod(
        download->download(),
        [worker = download->download(), json = detail.toJsonText(), user = loggedInUserId()] {
            worker->savePosDetail(json, user);
        },
        Qt::QueuedConnection);
}

void POS_Dlg_Sync::slot_download_state(qlonglong, qlonglong)
{
    if (totalCount == 0)
        return;
    SyncItemWidget *row = rowOf(GOODS_ROW);
    if (!row)
        return;
    const quint64 stored = pageNumber * quint64(pageSize);
    const int percent
        = stored > totalCount ? 100 : int(100.0 * double(stored) / double(totalCount));
    row->setStatusText(QStringLiteral("%1%").arg(percent));
}

void POS_Dlg_Sync::on_btn_yes_clicked()
{
    done(GoodsSync::isPosDetailComplete(PosSession::current().getPosDetail()) ? 1 : 0);
}

void POS_Dlg_Sync::on_btn_close_clicked()
{
    done(1);
}

void POS_Dlg_Sync::done(int result)
{
    ended = true;
    // The network test is told first, so it starts no further try while the download stops.
    if (apiTest) {
        apiTest->disconnect(this);
        apiTest->requestInterruption();
    }
    stopDownload();
    QDialog::done(result);
}
