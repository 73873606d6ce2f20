// What the bank-card and mall-card dialogs share: the amount due they were built with, the two
// keypad fields (amount and card number), the amount they book, the refund captions and the
// keypad's buttons and keys. Each dialog sets up its own form and then hands its widgets here; the
// slots below are connected by name to its btn_cancel, btn_reset and btn_Backspace. Only 确定
// differs between them, so each dialog keeps its own on_btn_enter_clicked. GUI thread.
#pragma once

#include "core/Money.h"

#include <QDialog>
#include <memory>

class AmountCardKeypad;
class QAbstractButton;
class QLabel;

class AmountCardDialog : public QDialog
{
    Q_OBJECT

public:
    ~AmountCardDialog() override;

    // Refund captions: the window's title, "剩余退款金额：" and "退款金额". Call before exec().
    void setRefundMode();
    bool isRefund() const { return refundMode; }

    Money amountDue() const { return due; }
    // The amount typed, or the amount due when the entry lies more than one fen above it.
    Money getPayAmount() const;
    // The card number typed on the keypad.
    QString getBankCardText() const;

protected:
    // The widgets of the dialog's own form, after its setupUi.
    struct Form
    {
        QLabel *title;
        QLabel *dueCaption;
        QLabel *amountCaption;
        QLabel *dueValue;
        QLabel *amount;
        QLabel *card;
        QAbstractButton *enter;
        QAbstractButton *cancel;
    };

    AmountCardDialog(Money due, QWidget *parent);
    // Shows the amount due, prefills the amount field with it and wires the keypad. refundTitle is
    // the window's title in refund mode.
    void setUpForm(const Form &form, const QString &refundTitle);

    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();

private:
    Money due;
    Form form {};
    QString refundTitle;
    bool refundMode = false;
    std::unique_ptr<AmountCardKeypad> keypad;
};
