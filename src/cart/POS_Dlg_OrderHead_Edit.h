// The whole-order edit dialog: the coupons that may go on the whole order as large buttons (the
// terminal's and the member's), one or none chosen by touch, or one found by its typed or scanned
// number. After OK getOrderHead hands the order head back with the chosen coupon written in as the
// order's promotion object, or without any coupon keys. What the coupon does to the lines is the
// caller's (OrderCoupon).
//
// exec() ends with 1 after OK (确定), -1 after the close button, 0 after Escape. Enter belongs to
// the number entry and never closes the dialog.
#pragma once

#include "cart/Coupons.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QDialog>
#include <QList>
#include <memory>

class QButtonGroup;
class QPushButton;
class QScrollArea;

namespace Ui {
class POS_Dlg_OrderHead_Edit_Class;
}

class POS_Dlg_OrderHead_Edit : public QDialog
{
    Q_OBJECT

public:
    // member: the sale's member, an empty record for none.
    POS_Dlg_OrderHead_Edit(
        OrderHeadCreateRequest head, NativeMember member, QWidget *parent = nullptr);
    ~POS_Dlg_OrderHead_Edit() override;

    OrderHeadCreateRequest getOrderHead() const;
    // One coupon button in the coupon grid, three to a row.
    void addCouponButton(const CouponDefinition &definition, bool checked);
    // The coupon of the first checked button; an empty definition when none is checked.
    CouponDefinition getSelectedCoupon() const;

protected slots:
    void on_btn_close_clicked();
    void on_btn_ok_clicked();
    void on_ledt_input_returnPressed();
    void slot_btnCheck_pressed();
    void slot_btnCheck_released();
    void slot_init();

private:
    QScrollArea *couponArea = nullptr; // child; made by slot_init
    OrderHeadCreateRequest orderHead;
    std::unique_ptr<Ui::POS_Dlg_OrderHead_Edit_Class> ui;
    QList<QPushButton *> couponButtons;
    NativeMember member;
    QButtonGroup *couponGroup = nullptr; // child
    int nextButtonNumber = 0;
};
