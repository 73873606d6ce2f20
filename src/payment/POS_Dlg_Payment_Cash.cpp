#include "payment/POS_Dlg_Payment_Cash.h"

#include "payment/PaymentFrame.h"
#include "payment/cashamounts.h"
#include "ui_POS_Dlg_Payment_Cash.h"

#include <QKeyEvent>

using namespace PaymentFrame;

POS_Dlg_Payment_Cash::POS_Dlg_Payment_Cash(const QString &dueText, QWidget *parent)
    : QDialog(parent)
    , m_due(dueText)
    , ui(new Ui::POS_Dlg_Payment_Cash_Class)
{
    ui->setupUi(this);
    setUpKeypadDialog(this, { ui->ldt_pay, ui->ldt_odd });
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });

    ui->lbl_pay->setText(dueText);
    ui->ldt_pay->setText(dueText);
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

QString POS_Dlg_Payment_Cash::getReceivedAmount() const
{
    return Money::parseOrZero(ui->ldt_pay->text()).text();
}

QString POS_Dlg_Payment_Cash::getChangeAmount() const
{
    return ui->ldt_odd->text();
}

QString POS_Dlg_Payment_Cash::getPayAmount() const
{
    return (Money::parseOrZero(ui->ldt_pay->text()) - Money::parseOrZero(ui->ldt_odd->text()))
        .text();
}

void POS_Dlg_Payment_Cash::fillQuickAmounts()
{
    const QList<QPushButton *> buttons { ui->btn_intelligent_1, ui->btn_intelligent_2,
        ui->btn_intelligent_3, ui->btn_intelligent_4, ui->btn_intelligent_5, ui->btn_intelligent_6,
        ui->btn_intelligent_7, ui->btn_intelligent_8 };
    const QStringList amounts = suggestCashAmounts(m_due);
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
    // Right after a quick amount the change shows with two decimals, 0.00 included.
    const Money change = Money::parseOrZero(button->text()) - Money::parseOrZero(m_due);
    ui->ldt_odd->setText(qMax(change, Money()).text());
}

void POS_Dlg_Payment_Cash::on_ldt_pay_textChanged(const QString &text)
{
    // The change always follows the received field, also when a first "." or "00" emptied it, so
    // the amount booked is never below zero.
    const Money change = excess(text, m_due);
    ui->ldt_odd->setText(change.isPositive() ? change.text() : resetText());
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
