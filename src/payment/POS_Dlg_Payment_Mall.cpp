#include "payment/POS_Dlg_Payment_Mall.h"

#include "orders/PaymentKinds.h"
#include "payment/PaymentFrame.h"
#include "payment/amountcardkeypad.h"
#include "payment/paymentaccounts.h"
#include "ui_POS_Dlg_Payment_Mall.h"

#include <QKeyEvent>

using namespace PaymentFrame;

POS_Dlg_Payment_Mall::POS_Dlg_Payment_Mall(const QString &dueText, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Payment_Mall_Class)
{
    ui->setupUi(this);
    setUpKeypadDialog(this, { ui->ledt_amount, ui->ledt_bank_card });
    keypad = std::make_unique<AmountCardKeypad>(this, ui->ledt_amount, ui->ledt_bank_card);
    connectKeypadKeys(this, [this](const QString &key) { keypad->inputKey(key); });

    ui->lbl_pay->setText(dueText);
    ui->ledt_amount->setText(dueText);
    ui->ledt_amount->setFocus();

    const QVector<CapitalAccount> accounts
        = shopAccountsOfType(PaymentKinds::get(PaymentKind::Id::Mall).type);
    for (const CapitalAccount &account : accounts)
        ui->comboBox_capitalAccount->addItem(
            account.getCapitalAccountName(), account.getCapitalAccountId());
}

POS_Dlg_Payment_Mall::~POS_Dlg_Payment_Mall() = default;

void POS_Dlg_Payment_Mall::setRefundMode()
{
    ui->label_8->setText(QStringLiteral("商城卡退款"));
    ui->label_4->setText(QStringLiteral("剩余退款金额："));
    ui->lbl_odd_2->setText(QStringLiteral("退款金额"));
}

QString POS_Dlg_Payment_Mall::getCapitalAccountId() const
{
    return ui->comboBox_capitalAccount->currentData(Qt::UserRole).toString();
}

QString POS_Dlg_Payment_Mall::getPayAmount() const
{
    return cappedAmount(ui->ledt_amount->text(), ui->lbl_pay->text());
}

void POS_Dlg_Payment_Mall::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Mall::on_btn_reset_clicked()
{
    keypad->reset();
}

void POS_Dlg_Payment_Mall::on_btn_Backspace_clicked()
{
    keypad->backspace();
}

void POS_Dlg_Payment_Mall::on_btn_enter_clicked()
{
    done(Accepted);
}

void POS_Dlg_Payment_Mall::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel))
        QDialog::keyPressEvent(event);
}
