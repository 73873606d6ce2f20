/*
 * Implements the mall-card dialog. AmountCardDialog handles the amount and card fields, and the
 * constructor fills a drop-down with the shop's mall capital accounts, each carrying its id as
 * item data.
 */
#include "payment/POS_Dlg_Payment_Mall.h"

#include "orders/PaymentKinds.h"
#include "payment/PaymentFrame.h"
#include "payment/paymentaccounts.h"
#include "ui_POS_Dlg_Payment_Mall.h"

POS_Dlg_Payment_Mall::POS_Dlg_Payment_Mall(Money due, QWidget *parent)
    : AmountCardDialog(due, parent)
    , ui(new Ui::POS_Dlg_Payment_Mall_Class)
{
    ui->setupUi(this);
    setUpForm({ ui->label_8, ui->label_4, ui->lbl_odd_2, ui->lbl_pay, ui->ledt_amount,
                  ui->ledt_bank_card, ui->btn_enter, ui->btn_cancel },
        QStringLiteral("商城卡退款"));

    const QVector<CapitalAccount> accounts
        = shopAccountsOfType(PaymentKinds::get(PaymentKind::Id::Mall).type);
    for (const CapitalAccount &account : accounts)
        ui->comboBox_capitalAccount->addItem(
            account.getCapitalAccountName(), account.getCapitalAccountId());
}

POS_Dlg_Payment_Mall::~POS_Dlg_Payment_Mall() = default;

QString POS_Dlg_Payment_Mall::getCapitalAccountId() const
{
    // Reads the id stored as user-role data when the account was added. With no accounts, the
    // combo box has no current item and the result is an empty string.
    return ui->comboBox_capitalAccount->currentData(Qt::UserRole).toString();
}

void POS_Dlg_Payment_Mall::on_btn_enter_clicked()
{
    done(PaymentFrame::Accepted);
}
