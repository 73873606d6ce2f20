// The checkout turned round for returns: the money of a return (a negative revenue amount) goes
// back by cash, bank card, mall card, delivery platform or another account, each one negative
// line, until the refund lines add up to the amount to refund. Alipay, WeChat and the stored
// value are never offered; discounts, paying again, cancelling, the number slip and the order
// channel do nothing here.
//
// Built with the return's lines, head and member; run with exec(): 1 when the refund lines add up
// (then getPaymentLines holds them), 0 when the cashier left. Nothing is numbered, stored,
// uploaded or printed here: the caller completes the return.
#pragma once

#include "checkout/POS_Dlg_Jiesuan.h"
#include "checkout/RefundRules.h"

class POS_Dlg_Jiesuan_Refund : public POS_Dlg_Jiesuan
{
    Q_OBJECT

public:
    // paymentLines is not used: the refund lines are made here.
    POS_Dlg_Jiesuan_Refund(QVector<OrderLineCreateRequest> lines, OrderHeadCreateRequest head,
        NativeMember member, QVector<PaymentLineCreateRequest> paymentLines,
        QWidget *parent = nullptr);
    ~POS_Dlg_Jiesuan_Refund() override;

    // Redraws what is still to be paid back and the kind buttons, then activates the window.
    void refreshRefundView();

public slots:
    void slot_confirm(QString str) override;
    void on_btn_exit_clicked() override;
    void on_btn_finish_clicked() override;
    void slot_btn_cash_clicked() override;
    void slot_btn_alipay_clicked() override;
    void slot_btn_wechat_clicked() override;
    void slot_btn_takeout_pay_clicked() override;
    void slot_btn_other_clicked() override;
    void slot_btn_bank_clicked() override;
    void slot_btn_mall_clicked() override;
    void slot_btn_card_clicked() override;
    void on_btn_groupon_clicked() override;
    void on_btn_point_clicked() override;
    void on_btn_discount_clicked() override;
    void on_btn_revoke_clicked() override;
    void on_btn_order_cancel_clicked() override;
    void on_btn_wipe_clicked() override;
    void on_btn_open_box_clicked() override;
    void on_btn_number_slip_clicked() override;
    void on_btn_takeout_clicked() override;
    void on_cbx_print_toggled(bool checked) override;
    void slot_btn_orderChannel_clicked() override;

private:
    // The other-account and delivery-platform refunds.
    void refundToAccount(PaymentKind::Id kind);
    // The refusal when nothing is left to pay back with the kind, under the dimming layer.
    bool nothingLeft(const PaymentKind &kind, const QString &text);

    RefundRules refundRules;
};
