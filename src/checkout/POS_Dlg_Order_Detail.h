// The bill summary: the last screen of a sale, full screen, before anything is stored or sent. It
// shows the order lines, the figures per payment kind, the change, the points earned and the
// member's remainders; the cashier may still move the order time by up to a year, choose a number
// slip or take-away and switch the main receipt on or off, then finish (1) or go back (0).
//
// The order time cannot be moved while stored orders wait for upload: the editor is disabled, the
// pointer entering it shows why, and finishing refuses a changed time.
//
// The figures and checks come from BillSummary; the dialog only shows them. It writes no rows and
// talks to no server; the print switch is saved to "pos2.config" at once.
#pragma once

#include "records/OrderRecords.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Order_Detail_Class;
}

class POS_Dlg_Order_Detail : public QDialog, public POS_Order
{
    Q_OBJECT

public:
    POS_Dlg_Order_Detail(OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines,
        PaymentHeadRecord paymentHead, QVector<PaymentLineCreateRequest> paymentLines,
        NativeMember member);
    ~POS_Dlg_Order_Detail() override;

    QString getNumberSlip() const { return numberSlip; }

    static const QString PENDING_LOCK_TEXT; // "当前有未同步订单, 不能更改订单时间!"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_ckbx_print_toggled(bool checked);
    void on_btn_return_clicked();
    void on_btn_finish_clicked();
    void on_verticalSlider_valueChanged(int value);
    void on_btn_number_slip_clicked();
    void on_btn_takeout_clicked();

private:
    void showFigures(const NativeMember &member);
    void fillLines();
    void showLockMessage();

    QString numberSlip;
    bool noPendingOrders = true;
    std::unique_ptr<Ui::POS_Dlg_Order_Detail_Class> ui;
};
