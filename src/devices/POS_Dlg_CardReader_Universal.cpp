#include "devices/POS_Dlg_CardReader_Universal.h"

#include "devices/DeviceWaitLook.h"
#include "devices/MifareReader.h"
#include "devices/POS_CardReader_Universal.h"
#include "ui_POS_Dlg_CardReader_Universal.h"

#include <QCoreApplication>

namespace {

// The card reader's port number on the till.
const int CARD_READER_PORT = 1;
// How long the dialog waits for its worker to end. The worker sees the stop at its next card
// poll; one stuck in the device is left to end by itself (POS_CardReader::stop).
const int WORKER_STOP_WAIT_MS = 2000;

} // namespace

POS_Dlg_CardReader_Universal::POS_Dlg_CardReader_Universal(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_CardReader_Universal)
{
    ui->setupUi(this);
    waitMovie = setUpDeviceWait(this, ui->lbl_wait);
}

POS_Dlg_CardReader_Universal::~POS_Dlg_CardReader_Universal()
{
    if (worker) {
        releaseWorker();
        worker->stop(WORKER_STOP_WAIT_MS);
    }
}

void POS_Dlg_CardReader_Universal::setTimeOut(int msecs)
{
    POS_CardReader_Universal::setTimeOut(msecs);
}

bool POS_Dlg_CardReader_Universal::writeCard(
    const QString &cardData, const QString &key, const QString &newKey)
{
    if (!MifareReader::fitsBlock(cardData))
        return false;
    success = false;
    ui->lbl_msg->setText(QStringLiteral("请将卡放到读卡器上..."));
    worker = new POS_CardReader_Universal(this);
    connect(worker, &POS_CardReader::returnResult, this,
        &POS_Dlg_CardReader_Universal::slot_returnResult, Qt::BlockingQueuedConnection);
    worker->setWriteMode(CARD_READER_PORT, cardData, key, newKey);
    worker->start(QThread::InheritPriority);
    exec();
    if (worker) {
        releaseWorker();
        worker->stop(WORKER_STOP_WAIT_MS);
    }
    return success;
}

void POS_Dlg_CardReader_Universal::releaseWorker()
{
    worker->requestStop();
    worker->disconnect(this);
    // An attempt waiting to be shown is dropped, which lets the worker go on to its end.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void POS_Dlg_CardReader_Universal::reject() { }

void POS_Dlg_CardReader_Universal::on_btn_close_clicked()
{
    if (worker)
        releaseWorker();
    done(success ? 1 : 0);
}

void POS_Dlg_CardReader_Universal::slot_returnResult(bool result, QString resultStr, QString data)
{
    Q_UNUSED(data)
    ui->lbl_msg->setText(resultStr);
    if (result) {
        success = true;
        ui->btn_close->click();
    }
}
