// Payment (or refund) against one of the shop's "OTHER" capital accounts: one checkable button per
// account, an amount and a remark. Hands back a finished "OTHER" payment line through
// createPaymentLine. exec() gives 1 for 确定, -1 for 返回 or the close button, 0 for Escape.
#pragma once

#include "records/PaymentRecords.h"

#include <QDialog>
#include <memory>

class QButtonGroup;

namespace Ui {
class POS_Dlg_Payment_Other_Class;
}

class POS_Dlg_Payment_Other : public QDialog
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
    PaymentLineCreateRequest createPaymentLine() const;

private slots:
    void on_btn_close_clicked();
    void on_btn_cancel_clicked();
    void on_btn_enter_clicked();
    void slot_btn_item_pressed();
    void slot_btn_item_released();

private:
    void addAccountButton(const QString &name, const QJsonObject &account, bool checked);

    PaymentLineCreateRequest lineIn;
    QButtonGroup *buttonGroup = nullptr;
    std::unique_ptr<Ui::POS_Dlg_Payment_Other_Class> ui;
};
