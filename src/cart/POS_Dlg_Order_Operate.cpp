/*
 * Each button ends the popup through done() with its own Code, so exec() returns the operation the
 * cashier chose and the sales screen carries it out; the popup keeps no state between presses.
 */
#include "cart/POS_Dlg_Order_Operate.h"

#include "ui_POS_Dlg_Order_Operate.h"

POS_Dlg_Order_Operate::POS_Dlg_Order_Operate(QWidget *)
    : QDialog(nullptr)
    , ui(new Ui::POS_Dlg_Order_Operate_Class())
{
    ui->setupUi(this);
    // A frameless sub-window with a translucent background, so the dark veil of the form is laid
    // over the sales screen.
    setWindowFlags(windowFlags() | Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
}

POS_Dlg_Order_Operate::~POS_Dlg_Order_Operate() = default;

void POS_Dlg_Order_Operate::on_btn_discount_clicked()
{
    done(Discount);
}

void POS_Dlg_Order_Operate::on_btn_guadan_clicked()
{
    done(Hold);
}

void POS_Dlg_Order_Operate::on_btn_clear_clicked()
{
    done(Clear);
}

void POS_Dlg_Order_Operate::on_btn_return_clicked()
{
    done(ReturnPart);
}

void POS_Dlg_Order_Operate::on_btn_return_all_clicked()
{
    done(ReturnAll);
}

void POS_Dlg_Order_Operate::on_btn_close_clicked()
{
    done(Closed);
}

void POS_Dlg_Order_Operate::on_btn_coupon_clicked()
{
    done(Coupon);
}
