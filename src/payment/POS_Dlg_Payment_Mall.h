// Mall-card payment (and refund): one of the shop's "MALL" capital accounts chosen in a drop-down
// list and an amount typed on the keypad. exec() gives 1 for 确定 (no checks), -1 for 取消 or
// Escape; the caller books getPayAmount against getCapitalAccountId. The amount, the keypad and
// the refund captions are AmountCardDialog's.
#pragma once

#include "payment/AmountCardDialog.h"

#include <memory>

namespace Ui {
class POS_Dlg_Payment_Mall_Class;
}

class POS_Dlg_Payment_Mall : public AmountCardDialog
{
    Q_OBJECT

public:
    // due: the amount due, positive also for a refund. The accounts come from the application
    // object's terminal record.
    explicit POS_Dlg_Payment_Mall(Money due, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Mall() override;

    // "capitalAccountId" of the chosen account; empty when the shop has no mall account.
    QString getCapitalAccountId() const;

private slots:
    void on_btn_enter_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Payment_Mall_Class> ui;
};
