#include "payment/POS_Dlg_Payment_Mall.h"

#include "payment/PaymentFrame.h"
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
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });

    ui->lbl_pay->setText(dueText);
    ui->ledt_amount->setText(dueText);
    ui->ledt_amount->setFocus();

    const QVector<CapitalAccount> accounts = shopAccountsOfType(QStringLiteral("MALL"));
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

void POS_Dlg_Payment_Mall::inputKey(const QString &key)
{
    // The keypad types into whichever field has the focus, and nowhere when neither has it.
    const QWidget *focused = focusWidget();
    if (focused == ui->ledt_amount) {
        const KeyResult result = PaymentFrame::inputKey(
            ui->ledt_amount->text(), key, amountReplaceOnNextKey, EntryPattern::Money);
        amountReplaceOnNextKey = result.replaceOnNextKey;
        ui->ledt_amount->setText(result.text);
    } else if (focused == ui->ledt_bank_card) {
        const KeyResult result = PaymentFrame::inputKey(
            ui->ledt_bank_card->text(), key, cardReplaceOnNextKey, EntryPattern::CardNumber);
        cardReplaceOnNextKey = result.replaceOnNextKey;
        ui->ledt_bank_card->setText(result.text);
    }
}

void POS_Dlg_Payment_Mall::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Mall::on_btn_reset_clicked()
{
    const QWidget *focused = focusWidget();
    if (focused == ui->ledt_amount)
        ui->ledt_amount->setText(resetText());
    else if (focused == ui->ledt_bank_card)
        ui->ledt_bank_card->setText(resetText());
    cardReplaceOnNextKey = true;
}

void POS_Dlg_Payment_Mall::on_btn_Backspace_clicked()
{
    const QWidget *focused = focusWidget();
    if (focused == ui->ledt_amount) {
        if (ui->ledt_amount->text().size() <= 1) // it empties and shows "0"
            cardReplaceOnNextKey = true;
        ui->ledt_amount->setText(backspaceText(ui->ledt_amount->text()));
    } else if (focused == ui->ledt_bank_card) {
        ui->ledt_bank_card->setText(backspaceText(ui->ledt_bank_card->text()));
    }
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
