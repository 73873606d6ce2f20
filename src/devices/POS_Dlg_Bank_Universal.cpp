/*
 * Each operation goes out through startOperation to the BankTerminal, whose finished signal comes
 * back to on_returnRequestResult. That slot records the result, journals sales and refunds, shows
 * the outcome and, with autoClose, ends exec() with 1 or 0. Before the first sale, refund or
 * settlement, checkPortFirst runs a read-port operation inside a nested exec() of the same dialog
 * with autoClose forced on. Its success sets the process-wide portChecked flag, so later dialogs
 * skip the check. refuse shows a failure without asking the terminal.
 */
#include "devices/POS_Dlg_Bank_Universal.h"

#include "config/DeviceConfig.h"
#include "core/logging.h"
#include "devices/BankAmount.h"
#include "devices/DeviceWaitLook.h"
#include "storage/PosBankTable.h"
#include "ui_POS_Dlg_Bank_Universal.h"

#include <QAtomicInt>

namespace {

// Set once a sale, refund or settlement has found the terminal; never reset during a run.
QAtomicInt portChecked(0);

// The port failure text depends on the terminal make; the other operations have fixed texts, and
// an unknown operation gives empty text.
QString outcomeText(int operation, bool success, const BankTerminal &terminal)
{
    switch (operation) {
    case BankTerminalRequest::ReadPort:
        return success ? QStringLiteral("设置串口号成功~") : terminal.portFailureText();
    case BankTerminalRequest::Sale:
        return success ? QStringLiteral("收款成功~") : QStringLiteral("收款失败~");
    case BankTerminalRequest::Refund:
        return success ? QStringLiteral("退款成功~") : QStringLiteral("退款失败~");
    case BankTerminalRequest::Settle:
        return success ? QStringLiteral("结算成功~") : QStringLiteral("结算失败~");
    default:
        return QString();
    }
}

// Only the last four digits of a card number are kept.
QString maskedCardNumber(const QString &number)
{
    // "1234567890123456" becomes twelve '*' followed by "3456".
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

    // The global function is qualified because the parameter shadows its name.
    payType = bankPayType.isEmpty() ? ::bankPayType() : bankPayType;
    terminal = BankTerminal::create(payType);
    if (terminal)
        connect(terminal.get(), &BankTerminal::finished, this,
            &POS_Dlg_Bank_Universal::on_returnRequestResult);
    ui->lbl_msg->setText(QStringLiteral("正在等待操作命令..."));
    // With no terminal the buttons stay so the cashier can leave; with one they are hidden until
    // showOutcome.
    if (!hasTerminal()) {
        ui->lbl_msg->setText(QStringLiteral("未设置银行卡支付方式, 请在设置页面中进行配置..."));
    } else {
        ui->btn_close->hide();
        ui->btn_close->setEnabled(false);
        ui->btn_ok->hide();
    }
    activateWindow();
}

// A terminal still at work is let go with the dialog; its answer is dropped.
POS_Dlg_Bank_Universal::~POS_Dlg_Bank_Universal() = default;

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
    return terminal != nullptr;
}

void POS_Dlg_Bank_Universal::readPortInfo(const QString &port)
{
    startOperation(BankTerminalRequest::ReadPort, port);
}

void POS_Dlg_Bank_Universal::pay(const QString &payOrderId, const QString &payAmount)
{
    if (!hasTerminal())
        return;
    orderId = payOrderId;
    amount = payAmount;
    // The amount is checked before the port check, so a bad amount never starts the nested run.
    if (!isBankAmount(amount)) {
        refuse(BankTerminalRequest::Sale);
        return;
    }
    if (checkPortFirst())
        startOperation(BankTerminalRequest::Sale, bankPayPort());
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
        refuse(BankTerminalRequest::Refund);
        return;
    }
    if (checkPortFirst())
        startOperation(BankTerminalRequest::Refund, bankPayPort());
}

void POS_Dlg_Bank_Universal::settle()
{
    if (!hasTerminal())
        return;
    if (checkPortFirst())
        startOperation(BankTerminalRequest::Settle, bankPayPort());
}

bool POS_Dlg_Bank_Universal::checkPortFirst()
{
    if (isPortChecked())
        return true;
    // Forcing autoClose makes the nested exec() return as soon as the terminal answers; the
    // caller's setting is restored afterwards.
    const bool keepAutoClose = autoClose;
    autoClose = true;
    readPortInfo(bankPayPort());
    const int result = exec();
    autoClose = keepAutoClose;
    // The outer exec() the caller runs next still shows the failure the nested run left.
    if (result == 0)
        return false; // the failure text and the OK button stay for the caller's own run
    portChecked.storeRelaxed(1);
    // The nested run's showOutcome revealed the buttons, so they are hidden again for the real
    // operation.
    ui->btn_close->hide();
    ui->btn_close->setEnabled(false);
    ui->btn_ok->hide();
    return true;
}

void POS_Dlg_Bank_Universal::refuse(int refusedOperation)
{
    operation = refusedOperation;
    success = false;
    message = outcomeText(operation, false, *terminal);
    showOutcome();
}

void POS_Dlg_Bank_Universal::startOperation(
    BankTerminalRequest::Operation newOperation, const QString &port)
{
    if (!hasTerminal())
        return;
    operation = newOperation;
    success = false;
    // The index is the operation's value, and entry 0 is blank.
    static const char *const waitingTexts[] = { "", "正在读取串口号...", "正在处理收款, 请刷卡...",
        "正在处理退款, 请刷卡...", "正在处理结算..." };
    ui->lbl_msg->setText(QString::fromUtf8(waitingTexts[operation]));

    BankTerminalRequest request;
    request.operation = newOperation;
    request.port = port;
    // The amount and trace number are forwarded only to the operations that use them.
    if (newOperation == BankTerminalRequest::Sale || newOperation == BankTerminalRequest::Refund)
        request.amount = amount;
    if (newOperation == BankTerminalRequest::Refund)
        request.oldTraceNumber = oldTraceNumber;
    terminal->start(request);
}

void POS_Dlg_Bank_Universal::on_returnRequestResult(const BankTerminalResult &result)
{
    message = result.message;
    success = result.success;
    posTraceNumber = result.traceNumber;
    cardNumber = result.cardNumber;
    // The terminal's own message wins, such as its time-out text.
    if (message.isEmpty())
        message = outcomeText(operation, success, *terminal);
    if (operation == BankTerminalRequest::Sale || operation == BankTerminalRequest::Refund)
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
        operation == BankTerminalRequest::Sale ? std::string("Pay") : std::string("Refund"),
        amount.toStdString(), success, false, payType.toStdString(), message.toStdString(),
        std::string());
    // The original payment is marked refunded only when the refund row was written and the refund
    // succeeded.
    if (result && operation == BankTerminalRequest::Refund && success && !oldTraceNumber.isEmpty())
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

// Left empty so that Esc and the close request are ignored.
void POS_Dlg_Bank_Universal::reject() { }

void POS_Dlg_Bank_Universal::on_btn_close_clicked()
{
    // Both buttons end the dialog the same way: 1 on success, else 0.
    done(success ? 1 : 0);
}

void POS_Dlg_Bank_Universal::on_btn_ok_clicked()
{
    done(success ? 1 : 0);
}
