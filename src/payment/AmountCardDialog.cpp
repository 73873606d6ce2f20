/*
 * Implements the keypad dialog behind the bank-card and mall-card dialogs. A subclass constructor
 * hands its widgets to setUpForm, which prefills the amount with the amount due and routes keypad
 * keys to an AmountCardKeypad over the amount and card fields. The accessors then read those
 * fields back.
 */
#include "payment/AmountCardDialog.h"

#include "payment/PaymentFrame.h"
#include "payment/amountcardkeypad.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>

using namespace PaymentFrame;

AmountCardDialog::AmountCardDialog(Money due, QWidget *parent)
    : QDialog(parent)
    , due(due)
{ }

AmountCardDialog::~AmountCardDialog() = default;

void AmountCardDialog::setUpForm(const Form &form, const QString &refundTitle)
{
    this->form = form;
    this->refundTitle = refundTitle;
    setUpKeypadDialog(this, { form.amount, form.card });
    // The keypad is built before the keys are connected. The lambda below and the reset and
    // backspace slots reach it through this pointer, so none of them may run before setUpForm.
    keypad = std::make_unique<AmountCardKeypad>(this, form.amount, form.card);
    connectKeypadKeys(this, [this](const QString &key) { keypad->inputKey(key); });

    form.dueValue->setText(due.text());
    // The amount starts at the full amount due, so 确定 without typing books all of it.
    form.amount->setText(due.text());
    form.amount->setFocus();
}

void AmountCardDialog::setRefundMode()
{
    // This uses form's widgets, which stay null until setUpForm has run, so it must be called
    // after construction.
    refundMode = true;
    form.title->setText(refundTitle);
    form.dueCaption->setText(QStringLiteral("剩余退款金额："));
    form.amountCaption->setText(QStringLiteral("退款金额"));
}

Money AmountCardDialog::getPayAmount() const
{
    // The amount field is the keypad's entry; the amount due is the one this dialog was given.
    return capped(Money::parseOrZero(form.amount->text()), due);
}

QString AmountCardDialog::getBankCardText() const
{
    return form.card->text();
}

void AmountCardDialog::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void AmountCardDialog::on_btn_reset_clicked()
{
    keypad->reset();
}

void AmountCardDialog::on_btn_Backspace_clicked()
{
    keypad->backspace();
}

void AmountCardDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeypadKey(this, event, form.enter, form.cancel))
        QDialog::keyPressEvent(event);
}
