// The full-screen editor of one cart line: quantity with plus and minus, sale price or discount
// percent (held discount buttons repeat, the gift button makes it free), buying with money, points
// or both, preset and free-text remarks, and an on-screen number pad. It shows an OrderLineEditor
// (which does the arithmetic) and hands its result back through getOrderLines.
//
// exec() ends with 1 after OK (确定), -1 after 关闭, 0 after Escape. After OK getOrderLines holds
// the edited line (none when a line sold by count was left with no unit). The number pad's
// shown or hidden state is kept for the next dialog.
//
// The coupon column offers the terminal's and the member's coupons for the line, one at most
// chosen by touch, or found by its number; at OK the chosen coupon buys one unit as a coupon line
// of its own, which getOrderLines hands back after the edited line.
#pragma once

#include "cart/Coupons.h"
#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QDialog>
#include <QList>
#include <QVector>
#include <memory>

class OrderLineEditor;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QTimer;

namespace Ui {
class POS_Dlg_OrderLine_Edit_Class;
}

class POS_Dlg_OrderLine_Edit : public QDialog
{
    Q_OBJECT

public:
    // line: the touched cart line; cartLines: every line of the cart, the touched one among them;
    // member: the member logged in (an empty record for none). The dialog has no parent.
    POS_Dlg_OrderLine_Edit(OrderLineCreateRequest line, QVector<OrderLineCreateRequest> cartLines,
        NativeMember member);
    ~POS_Dlg_OrderLine_Edit() override;

    QVector<OrderLineCreateRequest> getOrderLines() const;

    // One coupon button in the coupon grid, three to a row.
    void addCouponButton(const CouponDefinition &definition, bool checked);
    // The coupon of the first checked button; an empty definition when none is checked.
    CouponDefinition getSelectedCoupon() const;

protected:
    bool event(QEvent *event) override;
    // The coupon buttons' tool tips.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void on_btn_free_clicked();
    void on_btn_close_clicked();
    void on_btn_ok_clicked();
    void on_ldt_discount_textChanged(QString text);
    void on_ldt_sale_price_textChanged(QString text);
    void on_ldt_sale_price_textEdited(QString text);
    void on_ldt_count_textChanged(QString text);
    void slot_btn_remark_clicked();
    void on_btn_keyboard_clicked();
    void slot_btn_number_clicked();
    void on_btn_dot_clicked();
    void on_btn_backspace_clicked();
    void on_btn_add_clicked();
    void on_btn_sub_clicked();
    void on_btn_discountAdd_pressed();
    void on_btn_discountAdd_released();
    void on_btn_discountSub_pressed();
    void on_btn_discountSub_released();
    void slot_discountTimerOut();
    void on_checkBox_amount_toggled(bool checked);
    void on_checkBox_point_toggled(bool checked);
    void slot_buttonGroup_buttonClicked(QAbstractButton *button);
    void on_ledt_input_returnPressed();

private:
    // Shows the editor's state in the widgets, without running their handlers again.
    void showState();
    void createRemarkButtons();
    void sendKey(int key, const QString &text);
    void startDiscountStepping(int direction);
    void stopDiscountStepping(bool up);

    std::unique_ptr<Ui::POS_Dlg_OrderLine_Edit_Class> ui;
    OrderLineEditor *editor = nullptr; // child
    QList<QPushButton *> remarkButtons;
    QList<QPushButton *> couponButtons;
    QButtonGroup *couponGroup = nullptr; // child, not exclusive
    QTimer *discountTimer = nullptr; // child; the discount buttons' repeat
    int discountDirection = 0; // 0 idle, 1 stepping up, 2 stepping down
    bool discountRepeated = false; // the timer stepped during the current press
    bool entryEnter = false; // the Enter being handled came from the coupon number entry
};
