#include "config/POS_Dlg_Sync.h"

#include "api/APITest.h"
#include "api/POS_Http.h"
#include "config/GoodsSync.h"
#include "config/SyncItemWidget.h"
#include "core/logging.h"
#include "core/placement.h"
#include "session/POS_App.h"
#include "storage/PosSettingTable.h"
#include "storage/storagelinks.h"
#include "ui_POS_Dlg_Sync.h"

#include <QListWidgetItem>
#include <QNetworkReply>
#include <exception>

namespace {

const QString NAME_KEY = QStringLiteral("name");
const QString METHOD_KEY = QStringLiteral("method");
const QString PARAM_KEY = QStringLiteral("param");
const char *const ITEM_PROPERTY = "item";

PosDetail currentPosDetail()
{
    const POS_App *app = POS_App::instance();
    return app ? app->getPosDetail() : PosDetail();
}

} // namespace

POS_Dlg_Sync::POS_Dlg_Sync(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Sync_Class)
    , store(new GoodsSync::GoodsStore)
{
    const PosDetail detail = currentPosDetail();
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
        QString error;
        goodsBlocked = !store->clearGoods(&error);
        if (goodsBlocked)
            POS_LOG(QStringLiteral("清空商品失败:") + error);
    }

    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    centerWidget(nullptr, this);

    appendTask(QStringLiteral("与服务器通信状态检测中"), GoodsSync::NETWORK_TEST_METHOD);
    appendTask(QStringLiteral("零售类目数据同步"), GoodsSync::CATEGORY_METHOD);
    ++pageNumber;
    appendTask(QStringLiteral("零售物品数据同步"), GoodsSync::GOODS_METHOD,
        GoodsSync::goodsPageParams(detail.getPos().getShopId(), pageNumber));

    // The receipt's QR picture; a failure keeps the old one and is not reported.
    const PrintTemplate receipt = detail.getTemplate();
    if (receipt.hasQrcodeImageUrl() && !receipt.getQrcodeImageUrl().isEmpty())
        GoodsSync::fetchReceiptQrPicture(receipt.getQrcodeImageUrl());

    startNextTask();
    ui->btn_yes->hide();
}

POS_Dlg_Sync::~POS_Dlg_Sync()
{
    // The test thread is told to stop and waited for (its destructor waits), so it never
    // outlives the window; calls still running are children and go with it.
    if (apiTest) {
        apiTest->disconnect(this);
        apiTest->requestInterruption();
    }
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

SyncItemWidget *POS_Dlg_Sync::rowOfSender() const
{
    const QObject *from = sender();
    if (!from)
        return nullptr;
    auto *item = static_cast<QListWidgetItem *>(from->property(ITEM_PROPERTY).value<void *>());
    return item ? qobject_cast<SyncItemWidget *>(ui->listWidget->itemWidget(item)) : nullptr;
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
    if (method == GoodsSync::GOODS_METHOD && goodsBlocked) {
        tasks.removeFirst();
        row->setFailure();
        afterTask();
        return;
    }

    // A child of the window, so that a call still running when the window goes is cancelled.
    auto *http = new POS_Http(method, task.value(PARAM_KEY).toObject(), this);
    if (method == GoodsSync::GOODS_METHOD)
        connect(http, &POS_Http::signal_downloadProgress, this, &POS_Dlg_Sync::slot_download_state);
    http->setProperty(ITEM_PROPERTY, item);
    connect(http, QOverload<int, QString>::of(&POS_Http::signal_request_done), this,
        &POS_Dlg_Sync::slot_sync_return);
    runningCall = http;
    http->post(false);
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

void POS_Dlg_Sync::slot_sync_return(int iRet, QString)
{
    auto *http = qobject_cast<POS_Http *>(sender());
    if (!http)
        return;
    // Answered: no longer the call that closing the window cancels.
    runningCall = nullptr;
    if (!tasks.isEmpty())
        tasks.removeFirst();
    SyncItemWidget *row = rowOfSender();
    const QString method = http->getMethod();
    logCritical(method);

    // Storage failures end here: the task is marked failed, the window and the till go on.
    try {
        if (method == GoodsSync::CATEGORY_METHOD)
            storeCategoryReply(iRet, http, row);
        else if (method == GoodsSync::GOODS_METHOD)
            storeGoodsReply(iRet, http, row);
    } catch (const std::exception &e) {
        POS_LOG(method + QLatin1Char(':') + QString::fromUtf8(e.what()));
        if (row)
            row->setFailure();
    }
    http->deleteLater();
    afterTask();
}

void POS_Dlg_Sync::storeCategoryReply(int iRet, POS_Http *http, SyncItemWidget *row)
{
    if (iRet != 0) {
        POS_LOG(QStringLiteral("查询零售类别失败:") + http->errorMessage());
        if (row)
            row->setFailure();
        return;
    }
    const QJsonObject reply = http->response();
    QString error;
    const bool stored
        = saveSyncCategories(reply.value(QStringLiteral("categoryRetailList")).toArray(),
            reply.value(QStringLiteral("categoryRetailItemList")).toArray(), &error);
    if (!stored)
        POS_LOG(QStringLiteral("保存零售类别失败:") + error);
    if (row)
        stored ? row->setSuccess() : row->setFailure();
}

void POS_Dlg_Sync::storeGoodsReply(int iRet, POS_Http *http, SyncItemWidget *row)
{
    if (iRet != 0) {
        // Nothing stored, the progress stays at the last stored page, no further page.
        if (row)
            row->setFailure();
        return;
    }
    const QJsonObject reply = http->response();
    totalCount = GoodsSync::totalCountOf(reply);
    const QJsonArray page = reply.value(QStringLiteral("result")).toArray();
    const bool complete = GoodsSync::pagesComplete(pageNumber, pageSize, totalCount);
    // A page that would lead to another one must bring something: a reply that repeats a page
    // (or sends none) under a count it never reaches would otherwise ask for pages without end.
    // The run ends as failed; the progress stays at the last page that brought goods.
    if (!complete && !store->bringsNewGoods(page)) {
        POS_LOG(QStringLiteral("第%1页没有新的商品(共%2个商品, 本页%3条), 停止同步")
                    .arg(pageNumber)
                    .arg(totalCount)
                    .arg(page.size()));
        if (row)
            row->setFailure();
        return;
    }
    QString error;
    if (!saveSyncItems(page, &error)) {
        POS_LOG(QStringLiteral("保存零售物品失败:") + error);
        if (row)
            row->setFailure();
        return;
    }
    if (complete) {
        if (row)
            row->setSuccess();
        return;
    }
    ++pageNumber;
    QJsonObject task { { NAME_KEY, row ? row->getName() : QStringLiteral("零售物品数据同步") },
        { METHOD_KEY, GoodsSync::GOODS_METHOD },
        { PARAM_KEY,
            GoodsSync::goodsPageParams(currentPosDetail().getPos().getShopId(), pageNumber) } };
    tasks.prepend(task);
}

bool POS_Dlg_Sync::saveSyncItems(const QJsonArray &page, QString *error)
{
    QJsonObject paths;
    const QStringList pictureIds = GoodsSync::pictureIdsOf(page);
    if (!pictureIds.isEmpty()) {
        bool ok = false;
        paths = GoodsSync::fetchPicturePaths(pictureIds, &ok, &pictureLookup);
        // Closed while the lookup waited: the page is not stored, so the next run asks for it
        // again instead of keeping it without its pictures.
        if (ended) {
            *error = QStringLiteral("同步已关闭, 本页未保存");
            return false;
        }
    }
    GoodsSync::Progress progress;
    progress.totalCount = totalCount;
    progress.pageNumber = pageNumber;
    progress.pageSize = pageSize;
    progress.dataVersion = currentPosDetail().getPos().getDataVersion();
    return store->storePage(page, paths, progress, error);
}

bool POS_Dlg_Sync::saveSyncCategories(
    const QJsonArray &categories, const QJsonArray &links, QString *error)
{
    return store->storeCategories(categories, links, error);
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
    const PosDetail detail = currentPosDetail();
    if (!GoodsSync::isPosDetailComplete(detail))
        return;
    if (!PosSettingTable().setValue(
            QStringLiteral("posDetail"), detail.toJsonText(), loggedInUserId()))
        POS_LOG(QStringLiteral("保存POS信息失败"));
}

void POS_Dlg_Sync::slot_download_state(qlonglong, qlonglong)
{
    if (totalCount == 0)
        return;
    SyncItemWidget *row = rowOfSender();
    if (!row)
        return;
    const quint64 stored = pageNumber * quint64(pageSize);
    const int percent
        = stored > totalCount ? 100 : int(100.0 * double(stored) / double(totalCount));
    row->setStatusText(QStringLiteral("%1%").arg(percent));
}

void POS_Dlg_Sync::on_btn_yes_clicked()
{
    done(GoodsSync::isPosDetailComplete(currentPosDetail()) ? 1 : 0);
}

void POS_Dlg_Sync::on_btn_close_clicked()
{
    done(1);
}

void POS_Dlg_Sync::done(int result)
{
    ended = true;
    if (runningCall) {
        runningCall->disconnect(this);
        runningCall->deleteLater();
        runningCall = nullptr;
    }
    if (pictureLookup && pictureLookup->getReply())
        pictureLookup->getReply()->abort();
    if (apiTest) {
        apiTest->disconnect(this);
        apiTest->requestInterruption();
    }
    QDialog::done(result);
}
