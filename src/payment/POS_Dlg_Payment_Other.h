// Payment (or refund) against one of the shop's "OTHER" capital accounts: one checkable button per
// account, an amount and a remark. Hands back a finished "OTHER" payment line through
// createPaymentLine. exec() gives 1 for 确定, -1 for 返回 or the close button, 0 for Escape. The
// account choice, the check of 确定 and the closing buttons are AccountPaymentDialog's.
#pragma once

#include "payment/AccountPaymentDialog.h"

#include <memory>

namespace Ui {
class POS_Dlg_Payment_Other_Class;
}

class POS_Dlg_Payment_Other : public AccountPaymentDialog
{
    Q_OBJECT

public:
    // lineIn: the kind's existing line (its account, amount and remark are shown) or a new line
    // holding only the amount still due.
    explicit POS_Dlg_Payment_Other(PaymentLineCreateRequest lineIn, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Other() override;

    // A new line from what is shown now: with an account checked, "capitalAccountId", "amount"
    // (the amount field as a number, 0 when it is none), "type" and "paymentMethod" "OTHER" and
    // "summary" (the remark trimmed, also when empty); with none checked, no field at all.
    PaymentLineCreateRequest createPaymentLine() const override;

private:
    void addAccountButton(const CapitalAccount &account);

    std::unique_ptr<Ui::POS_Dlg_Payment_Other_Class> ui;
};
