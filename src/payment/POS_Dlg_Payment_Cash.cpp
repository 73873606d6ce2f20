#include "payment/POS_Dlg_Payment_Cash.h"

#include "payment/PaymentFrame.h"
#include "payment/cashamounts.h"
#include "ui_POS_Dlg_Payment_Cash.h"

#include <QKeyEvent>

using namespace PaymentFrame;

POS_Dlg_Payment_Cash::POS_Dlg_Payment_Cash(Money due, QWidget *parent)
    : QDialog(parent)
    , due(due)
    , ui(new Ui::POS_Dlg_Payment_Cash_Class)
{
    ui->setupUi(this);
    setUpKeypadDialog(this, { ui->ldt_pay, ui->ldt_odd });
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });

    ui->lbl_pay->setText(due.text());
    ui->ldt_pay->setText(due.text());
    fillQuickAmounts();
}

POS_Dlg_Payment_Cash::~POS_Dlg_Payment_Cash() = default;

void POS_Dlg_Payment_Cash::setRefundMode()
{
    ui->label_8->setText(QStringLiteral("现金退款"));
    ui->label->setText(QStringLiteral("剩余应退金额"));
    ui->lbl_odd_2->setText(QStringLiteral("退款金额"));
    ui->lbl_odd_3->hide();
    ui->ldt_odd->hide();
}

void POS_Dlg_Payment_Cash::showChange(Money amount)
{
    change = amount;
    ui->ldt_odd->setText(amount.text());
}

void POS_Dlg_Payment_Cash::fillQuickAmounts()
{
    const QList<QPushButton *> buttons { ui->btn_intelligent_1, ui->btn_intelligent_2,
        ui->btn_intelligent_3, ui->btn_intelligent_4, ui->btn_intelligent_5, ui->btn_intelligent_6,
        ui->btn_intelligent_7, ui->btn_intelligent_8 };
    const QStringList amounts = suggestCashAmounts(due.text());
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = buttons.at(i);
        const bool used = i < amounts.size();
        button->setText(used ? amounts.at(i) : QString());
        button->setEnabled(used);
        connect(button, &QPushButton::clicked, this,
            [this, button] { on_btn_intelligent_clicked(button); });
    }
}

void POS_Dlg_Payment_Cash::on_btn_intelligent_clicked(QPushButton *button)
{
    ui->ldt_pay->setText(button->text());
    // Right after a quick amount the change shows with two decimals, 0.00 included, and counts
    // from the first fen over the amount due.
    showChange(qMax(received - due, Money()));
}

void POS_Dlg_Payment_Cash::on_ldt_pay_textChanged(const QString &text)
{
    // The received field is the keypad's entry: read once here, where it changes. The change
    // always follows it, also when a first "." or "00" emptied it, so the amount booked is never
    // below zero.
    received = Money::parseOrZero(text);
    const Money over = excess(received, due);
    change = over;
    ui->ldt_odd->setText(over.isPositive() ? over.text() : resetText());
}

void POS_Dlg_Payment_Cash::inputKey(const QString &key)
{
    const KeyResult result
        = PaymentFrame::inputKey(ui->ldt_pay->text(), key, replaceOnNextKey, EntryPattern::Money);
    replaceOnNextKey = result.replaceOnNextKey;
    ui->ldt_pay->setText(result.text);
}

void POS_Dlg_Payment_Cash::on_btn_Backspace_clicked()
{
    ui->ldt_pay->setText(backspaceText(ui->ldt_pay->text()));
}

void POS_Dlg_Payment_Cash::on_btn_reset_clicked()
{
    change = Money();
    ui->ldt_odd->setText(resetText());
    ui->ldt_pay->setText(resetText());
}

void POS_Dlg_Payment_Cash::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Cash::on_btn_enter_clicked()
{
    // A received amount below the amount due is a partial payment; the rest is paid otherwise.
    done(Accepted);
}

void POS_Dlg_Payment_Cash::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel))
        QDialog::keyPressEvent(event);
}
