// The popup of whole-order operations on the sales screen: a dark veil over the whole screen with
// a small panel of six buttons and a close button. It holds no order data and changes nothing: its
// exec() says which operation the cashier chose, and the sales screen carries it out.
//
// exec(): 1 整单折扣, 2 挂单 (hold or take back), 3 清空, 4 部分退货, 5 整单退货, 6 优惠券, -1 the
// close button, 0 Escape. Enter does nothing: no button is a default button.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Order_Operate_Class;
}

class POS_Dlg_Order_Operate : public QDialog
{
    Q_OBJECT

public:
    enum Code {
        Nothing = 0,
        Discount = 1,
        Hold = 2,
        Clear = 3,
        ReturnPart = 4,
        ReturnAll = 5,
        Coupon = 6,
        Closed = -1,
    };

    // The parent is not used: the popup is a window of its own, shown full screen.
    explicit POS_Dlg_Order_Operate(QWidget *parent = nullptr);
    ~POS_Dlg_Order_Operate() override;

protected slots:
    void on_btn_discount_clicked();
    void on_btn_guadan_clicked();
    void on_btn_clear_clicked();
    void on_btn_return_clicked();
    void on_btn_return_all_clicked();
    void on_btn_close_clicked();
    void on_btn_coupon_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Order_Operate_Class> ui;
};
