// The return of the cart, confirmed: the negated lines and the amount to refund, the sale's date
// and amount when the whole order is returned, and a remark. "确认\n退货" stores the return and
// prints its receipt (CartReturn, widget-free) and closes with 1; the sales screen then empties
// the cart and starts the upload. "返回" closes with -1, "取消\n退货" with 2 and Esc with 0: the
// cart stays as it was. A refused confirmation (its message) keeps the dialog open with its inputs.
#pragma once

#include "records/OrderRecords.h"

#include <QDialog>
#include <QVector>
#include <memory>

namespace Ui {
class POS_Dlg_Return_Order_Class;
}

class POS_Dlg_Return_Order : public QDialog
{
    Q_OBJECT

public:
    // payments: the refund lines collected in the refund checkout; empty when it was not shown.
    POS_Dlg_Return_Order(const OrderHeadCreateRequest &head,
        const QVector<OrderLineCreateRequest> &lines,
        const QVector<PaymentLineCreateRequest> &payments, QWidget *parent = nullptr);
    ~POS_Dlg_Return_Order() override;

protected slots:
    void on_btn_wipe_clicked();
    void on_btn_return_clicked();
    void on_btn_cancel_clicked();
    void on_btn_ok_clicked();
    void on_verticalSlider_valueChanged(int value);

private:
    void fillLines();

    const OrderHeadCreateRequest head;
    const QVector<OrderLineCreateRequest> lines;
    const QVector<PaymentLineCreateRequest> payments;
    std::unique_ptr<Ui::POS_Dlg_Return_Order_Class> ui;
};
