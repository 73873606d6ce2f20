#include "payment/POS_Dlg_Payment_Card.h"

#include "core/placement.h"
#include "payment/PaymentFrame.h"
#include "ui_POS_Dlg_Payment_Card.h"

#include <QKeyEvent>

using namespace PaymentFrame;

namespace {

// What the dialog prefills: the amount due when the balance covers it with more than a fen to
// spare, else the balance, but never a negative balance: an amount below zero would raise the
// amount due instead of paying it.
Money prefillAmount(Money balance, Money due)
{
    if (balance.isNegative())
        return Money();
    return balance - due > Money::oneFen() ? due : balance;
}

} // namespace

POS_Dlg_Payment_Card::POS_Dlg_Payment_Card(Money balance, Money due, const QString &name,
    const QString &cardNumber, const QString &mobilePhone, const QString &birthday, QWidget *parent)
    : QDialog(parent)
    , balance(balance)
    , due(due)
    , ui(new Ui::POS_Dlg_Payment_Card_Class)
{
    ui->setupUi(this);
    setUpKeypadDialog(this, { ui->ledt_amount });
    connectKeypadKeys(this, [this](const QString &key) { inputKey(key); });
    ui->label->setPixmap(QPixmap(QStringLiteral(":/POS/Resource/card_prompt.png")));
    setFocus();

    ui->lbl_pay->setText(due.text());
    ui->lbl_card_value->setText(balance.text());
    placeBalance();
    ui->ledt_amount->setText(prefillAmount(balance, due).text());

    ui->lbl_member_name->setText(QStringLiteral("%1 [%2]").arg(name, cardNumber));
    ui->lbl_member_phone->setText(QStringLiteral("手机：") + mobilePhone);
    ui->lbl_member_birth->setText(QStringLiteral("生日：") + birthday);
}

POS_Dlg_Payment_Card::~POS_Dlg_Payment_Card() = default;

Money POS_Dlg_Payment_Card::getPayAmount() const
{
    // The amount field is the keypad's entry.
    return Money::parseOrZero(ui->ledt_amount->text());
}

void POS_Dlg_Payment_Card::placeBalance()
{
    // The balance ends where the amount field ends, on the line of its caption, which sits 10
    // pixels to its left.
    QLabel *value = ui->lbl_card_value;
    value->adjustSize();
    const QRect field = ui->ledt_amount->geometry();
    value->move(field.x() + field.width() - value->width(), value->y());
    alignVCenter(ui->lbl_amount, value);
    ui->lbl_amount->adjustSize();
    ui->lbl_amount->move(value->x() - 10 - ui->lbl_amount->width(), ui->lbl_amount->y());
}

void POS_Dlg_Payment_Card::inputKey(const QString &key)
{
    // The first key stands as typed, so "." alone can replace the prefill.
    const KeyResult result = PaymentFrame::inputKey(
        ui->ledt_amount->text(), key, replaceOnNextKey, EntryPattern::Money, FirstKey::AsTyped);
    replaceOnNextKey = result.replaceOnNextKey;
    ui->ledt_amount->setText(result.text);
}

void POS_Dlg_Payment_Card::on_btn_Backspace_clicked()
{
    ui->ledt_amount->setText(backspaceText(ui->ledt_amount->text()));
}

void POS_Dlg_Payment_Card::on_btn_reset_clicked()
{
    ui->ledt_amount->setText(resetText());
}

void POS_Dlg_Payment_Card::on_btn_cancel_clicked()
{
    done(Cancelled);
}

void POS_Dlg_Payment_Card::on_btn_enter_clicked()
{
    const Money amount = getPayAmount();
    if (balance < amount) {
        showNotice(QStringLiteral("储值金额不够,请重新输入!"));
        return;
    }
    if (due < amount) {
        showNotice(QStringLiteral("使用的储值金额大于剩余应付金额，请重新输入!"));
        return;
    }
    done(Accepted);
}

void POS_Dlg_Payment_Card::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeypadKey(this, event, ui->btn_enter, ui->btn_cancel))
        QDialog::keyPressEvent(event);
}
