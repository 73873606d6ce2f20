/*
 * Implements the bank-card dialog. It fills AmountCardDialog's form from its own UI. On 确定 it
 * either accepts at once or runs a sale on the configured terminal, accepting only when the
 * terminal reports success.
 */
#include "payment/POS_Dlg_Payment_Bank.h"

#include "config/DeviceConfig.h"
#include "devices/POS_Dlg_Bank_Universal.h"
#include "payment/PaymentFrame.h"
#include "ui_POS_Dlg_Payment_Bank.h"

POS_Dlg_Payment_Bank::POS_Dlg_Payment_Bank(
    const QString &orderReference, Money due, QWidget *parent)
    : AmountCardDialog(due, parent)
    , orderReference(orderReference)
    , ui(new Ui::POS_Dlg_Payment_Bank_Class)
{
    ui->setupUi(this);
    setUpForm({ ui->label_8, ui->label_4, ui->lbl_odd_2, ui->lbl_pay, ui->ledt_amount,
                  ui->ledt_bank_card, ui->btn_enter, ui->btn_cancel },
        QStringLiteral("银行卡退款"));
}

POS_Dlg_Payment_Bank::~POS_Dlg_Payment_Bank() = default;

void POS_Dlg_Payment_Bank::on_btn_enter_clicked()
{
    // Without a configured bank pay type, and for every refund, no terminal is driven.
    if (isRefund() || ::bankPayType().isEmpty()) {
        done(PaymentFrame::Accepted);
        return;
    }
    bool sold = false;
    {
        POS_Dlg_Bank_Universal terminal;
        terminal.pay(orderReference, getPayAmount().text());
        sold = terminal.exec() == 1;
        referenceNumber = terminal.getPosTraceNumber();
        terminalType = terminal.getBankPayType();
    }
    activateWindow();
    done(sold ? PaymentFrame::Accepted : PaymentFrame::NotCompleted);
}
