#include "devices/POS_Dlg_Bank_Universal.h"

#include "config/DeviceConfig.h"
#include "core/logging.h"
#include "devices/BankAmount.h"
#include "devices/DeviceWaitLook.h"
#include "devices/NewLandApi.h"
#include "devices/TlApi.h"
#include "storage/PosBankTable.h"
#include "ui_POS_Dlg_Bank_Universal.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QTextCodec>

namespace {

const QString TL_TYPE = QStringLiteral("通联支付");
const QString NEWLAND_TYPE = QStringLiteral("新大陆");

// Set once a sale, refund or settlement has found the terminal; never reset during a run.
QAtomicInt portChecked(0);

QString outcomeText(int operation, bool success, const QString &payType)
{
    switch (operation) {
    case 1:
        if (success)
            return QStringLiteral("设置串口号成功~");
        return payType == TL_TYPE
            ? QStringLiteral("设置串口号失败\n 硬件驱动程序错误，请联系POS客服~")
            : QStringLiteral("串口设置错误~");
    case 2:
        return success ? QStringLiteral("收款成功~") : QStringLiteral("收款失败~");
    case 3:
        return success ? QStringLiteral("退款成功~") : QStringLiteral("退款失败~");
    case 4:
        return success ? QStringLiteral("结算成功~") : QStringLiteral("结算失败~");
    default:
        return QString();
    }
}

// The terminal writes its texts in the Chinese code page of the Windows tills it was made for,
// whatever this system's own code page is.
QString terminalText(const QByteArray &bytes)
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// Only the last four digits of a card number are kept.
QString maskedCardNumber(const QString &number)
{
    if (number.size() <= 4)
        return number;
    return QString(number.size() - 4, QLatin1Char('*')) + number.right(4);
}

} // namespace

POS_Dlg_Bank_Universal::POS_Dlg_Bank_Universal(
    const QString &bankPayType, bool autoCloseDialog, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Bank_Universal)
    , autoClose(autoCloseDialog)
{
    ui->setupUi(this);
    waitMovie = setUpDeviceWait(this, ui->lbl_wait);

    payType = bankPayType.isEmpty() ? ::bankPayType() : bankPayType;
    ui->lbl_msg->setText(QStringLiteral("正在等待操作命令..."));
    if (!hasTerminal()) {
        ui->lbl_msg->setText(QStringLiteral("未设置银行卡支付方式, 请在设置页面中进行配置..."));
    } else {
        ui->btn_close->hide();
        ui->btn_close->setEnabled(false);
        ui->btn_ok->hide();
    }
    activateWindow();
}

POS_Dlg_Bank_Universal::~POS_Dlg_Bank_Universal()
{
    if (worker) {
        // A worker still handing over its answer is released; the answer is dropped.
        worker->disconnect(this);
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
}

bool POS_Dlg_Bank_Universal::isPortChecked()
{
    return portChecked.loadRelaxed() != 0;
}

void POS_Dlg_Bank_Universal::resetPortChecked()
{
    portChecked.storeRelaxed(0);
}

bool POS_Dlg_Bank_Universal::hasTerminal() const
{
    return payType == TL_TYPE || payType == NEWLAND_TYPE;
}

void POS_Dlg_Bank_Universal::readPortInfo(const QString &port)
{
    startOperation(1, port);
}

void POS_Dlg_Bank_Universal::pay(const QString &payOrderId, const QString &payAmount)
{
    if (!hasTerminal())
        return;
    orderId = payOrderId;
    amount = payAmount;
    if (!isBankAmount(amount)) {
        refuse(2);
        return;
    }
    if (checkPortFirst())
        startOperation(2, bankPayPort());
}

void POS_Dlg_Bank_Universal::refund(
    const QString &payOrderId, const QString &refundAmount, const QString &traceNumber)
{
    if (!hasTerminal())
        return;
    orderId = payOrderId;
    amount = refundAmount;
    oldTraceNumber = traceNumber;
    if (!isBankAmount(amount)) {
        refuse(3);
        return;
    }
    if (checkPortFirst())
        startOperation(3, bankPayPort());
}

void POS_Dlg_Bank_Universal::settle()
{
    if (!hasTerminal())
        return;
    if (checkPortFirst())
        startOperation(4, bankPayPort());
}

bool POS_Dlg_Bank_Universal::checkPortFirst()
{
    if (isPortChecked())
        return true;
    const bool keepAutoClose = autoClose;
    autoClose = true;
    readPortInfo(bankPayPort());
    const int result = exec();
    autoClose = keepAutoClose;
    if (result == 0)
        return false; // the failure text and the OK button stay for the caller's own run
    portChecked.storeRelaxed(1);
    ui->btn_close->hide();
    ui->btn_close->setEnabled(false);
    ui->btn_ok->hide();
    return true;
}

void POS_Dlg_Bank_Universal::refuse(int refusedOperation)
{
    operation = refusedOperation;
    success = false;
    message = outcomeText(operation, false, payType);
    showOutcome();
}

void POS_Dlg_Bank_Universal::startOperation(int newOperation, const QString &port)
{
    if (!hasTerminal())
        return;
    operation = newOperation;
    success = false;
    static const char *const waitingTexts[] = { "", "正在读取串口号...", "正在处理收款, 请刷卡...",
        "正在处理退款, 请刷卡...", "正在处理结算..." };
    ui->lbl_msg->setText(QString::fromUtf8(waitingTexts[operation]));

    QThread *thread = nullptr;
    if (payType == TL_TYPE) {
        auto *tl = new TL_API_Thread(nullptr);
        if (operation == 1)
            tl->setReadPortMode();
        else if (operation == 2)
            tl->setSaleMode(amount);
        else if (operation == 3)
            tl->setRefundMode(amount, oldTraceNumber);
        else
            tl->setSettleMode();
        connect(tl, &TL_API_Thread::returnRequestResult, this,
            &POS_Dlg_Bank_Universal::on_returnRequestResult, Qt::BlockingQueuedConnection);
        thread = tl;
    } else {
        auto *newLand = new NewLand_API_Thread(nullptr);
        if (operation == 1)
            newLand->setReadPortMode(port);
        else if (operation == 2)
            newLand->setSaleMode(port, amount);
        else if (operation == 3)
            newLand->setVoidMode(port, oldTraceNumber); // the terminal voids by trace number only
        else
            newLand->setSettleMode(port);
        connect(newLand, &NewLand_API_Thread::returnRequestResult, this,
            &POS_Dlg_Bank_Universal::on_returnRequestResult, Qt::BlockingQueuedConnection);
        thread = newLand;
    }
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    worker = thread;
    thread->start(QThread::InheritPriority);
}

void POS_Dlg_Bank_Universal::on_returnRequestResult(void *responseData)
{
    message.clear();
    if (payType == TL_TYPE) {
        const TL_ResponseData response(static_cast<const char *>(responseData));
        message = terminalText(response.value("RejCodeExplain"));
        success = response.value("RejCode") == "00";
        posTraceNumber = terminalText(response.value("PosTraceNumber"));
        cardNumber = terminalText(response.value("CardNumber"));
    } else if (payType == NEWLAND_TYPE) {
        const NewLandResponse response = *static_cast<const NewLandResponse *>(responseData);
        success = response.success;
        posTraceNumber = QString::fromLatin1(response.traceNumber);
        cardNumber = QString::fromLatin1(response.cardNumber);
    }
    if (message.isEmpty())
        message = outcomeText(operation, success, payType);
    if (operation == 2 || operation == 3)
        writeJournal();
    showOutcome();
    if (autoClose)
        done(success ? 1 : 0);
}

void POS_Dlg_Bank_Universal::writeJournal()
{
    // The terminal has already charged or refunded the card: a journal that cannot be written
    // must not hide that outcome from the cashier.
    PosBankTable table;
    SqlResult result = table.insertPayment(orderId.toStdString(), posTraceNumber.toStdString(),
        maskedCardNumber(cardNumber).toStdString(),
        operation == 2 ? std::string("Pay") : std::string("Refund"), amount.toStdString(), success,
        false, payType.toStdString(), message.toStdString(), std::string());
    if (result && operation == 3 && success && !oldTraceNumber.isEmpty())
        result = table.setRefunded(oldTraceNumber.toStdString());
    if (!result)
        POS_LOG(QStringLiteral("银行卡交易记录保存失败:") + result.text());
}

void POS_Dlg_Bank_Universal::showOutcome()
{
    ui->lbl_msg->setText(message);
    ui->btn_close->setEnabled(true);
    ui->btn_ok->show();
    activateWindow();
}

void POS_Dlg_Bank_Universal::reject() { }

void POS_Dlg_Bank_Universal::on_btn_close_clicked()
{
    done(success ? 1 : 0);
}

void POS_Dlg_Bank_Universal::on_btn_ok_clicked()
{
    done(success ? 1 : 0);
}
