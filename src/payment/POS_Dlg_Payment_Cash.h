// Cash payment (and cash refund): the cashier types or picks the amount received and sees the
// change. Built on the caller's stack with the amount due; exec() gives 1 for 确定, -1 for 取消 or
// Escape. After 1, getPayAmount is the amount to book (received minus change), never negative.
// The dialog keeps the amounts it computed whenever the received field changed; none is read back
// from a label.
#pragma once

#include "core/Money.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace Ui {
class POS_Dlg_Payment_Cash_Class;
}

class POS_Dlg_Payment_Cash : public QDialog
{
    Q_OBJECT

public:
    // due: the amount due, positive also for a refund.
    explicit POS_Dlg_Payment_Cash(Money due, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Cash() override;

    // Refund captions; the change row is hidden. Call before exec().
    void setRefundMode();

    // The amount received; 0 for an empty field.
    Money getReceivedAmount() const { return received; }
    // The change shown; 0 when there is none.
    Money getChangeAmount() const { return change; }
    // Received minus change: the amount to book.
    Money getPayAmount() const { return received - change; }

private slots:
    void on_btn_Backspace_clicked();
    void on_btn_reset_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();
    void on_ldt_pay_textChanged(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void inputKey(const QString &key);
    void fillQuickAmounts();
    void on_btn_intelligent_clicked(QPushButton *button);
    void showChange(Money amount);

    Money due;
    Money received;
    Money change;
    bool replaceOnNextKey = true;
    std::unique_ptr<Ui::POS_Dlg_Payment_Cash_Class> ui;
};
