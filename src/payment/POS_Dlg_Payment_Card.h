// Stored-value payment: part of an order paid from the stored value of the order's member. Shows
// the member, the balance and the amount due, prefills the most that can be taken and accepts only
// an amount covered by the balance and not above the amount due. The dialog does not change the
// balance. exec() gives 1 for an accepted amount, -1 for 取消 or Escape.
#pragma once

#include "core/Money.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Payment_Card_Class;
}

class POS_Dlg_Payment_Card : public QDialog
{
    Q_OBJECT

public:
    // birthday as the checkout writes it ("1990 / 5 / 12").
    POS_Dlg_Payment_Card(Money balance, Money due, const QString &name, const QString &cardNumber,
        const QString &mobilePhone, const QString &birthday, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Card() override;

    // The amount to take from the balance, as typed (0 when the entry is no amount).
    Money getPayAmount() const;

private slots:
    void on_btn_Backspace_clicked();
    void on_btn_reset_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void inputKey(const QString &key);
    void placeBalance();

    Money balance;
    Money due;
    bool replaceOnNextKey = true;
    std::unique_ptr<Ui::POS_Dlg_Payment_Card_Class> ui;
};
