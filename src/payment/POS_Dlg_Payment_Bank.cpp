#include "payment/POS_Dlg_Payment_Bank.h"

#include "config/DeviceConfig.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "payment/PaymentFrame.h"
#include "payment/amountcardkeypad.h"
#include "ui_POS_Dlg_Payment_Bank.h"

#include <QKeyEvent>

using namespace PaymentFrame;

POS_Dlg_Payment_Bank::POS_Dlg_Payment_Bank(
    const QString &orderReference, const QString &dueText, QWidget *parent)
    : QDialog(parent)
    , orderReference(orderReference)
    , ui(new Ui::POS_Dlg_Payment_Bank_Class)
{
    ui->setupUi(this);
    setUpKeypadDialog(this, { ui->ledt_amount, ui->ledt_bank_card });
    keypad = std::make_unique<AmountCardKeypad>(this, ui->ledt_amount, ui->ledt_bank_card);
    connectKeypadKeys(this, [this](const QString &key) { keypad->inputKey(key); });

    ui->lbl_pay->setText(dueText);
    ui->ledt_amount->setText(dueText);
    ui->ledt_amount->setFocus();
}

POS_Dlg_Payment_Bank::~POS_Dlg_Payment_Bank() = default;

void POS_Dlg_Payment_Bank::setRefundMode()
{
    refundMode = true;
    ui->label_8->setText(QStringLiteral("银行卡退款"));
    ui->label_4->setText(QStringLiteral("剩余退款金额："));
    ui->lbl_odd_2->setText(QStringLiteral("退款金额"));
}

QString POS_Dlg_Payment_Bank::getPayAmount() const
{
    return cappedAmount(ui->ledt_amount->text(), ui->lbl_pay->text());
}

QString POS_Dlg_Payment_Bank::getBankCardText() const
{
    return ui->ledt_bank_card->text();
}

void POS_Dlg_Payment_Bank::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Bank::on_btn_reset_clicked()
{
    keypad->reset();
}

void POS_Dlg_Payment_Bank::on_btn_Backspace_clicked()
{
    keypad->backspace();
}

void POS_Dlg_Payment_Bank::on_btn_enter_clicked()
{
    if (refundMode || ::bankPayType().isEmpty()) {
        done(Accepted);
        return;
    }
    bool sold = false;
    {
        POS_Dlg_Bank_Universal terminal;
        terminal.pay(orderReference, getPayAmount());
        sold = terminal.exec() == 1;
        referenceNumber = terminal.getPosTraceNumber();
        terminalType = terminal.getBankPayType();
    }
    activateWindow();
    done(sold ? PaymentFrame::Accepted : PaymentFrame::NotCompleted);
}

void POS_Dlg_Payment_Bank::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel))
        QDialog::keyPressEvent(event);
}
