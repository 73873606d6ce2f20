/*
 * Runs the checkout dialog in reverse, to pay a return's money back. The constructor reuses the
 * sale dialog, relabels its amounts for refunding, hides the controls a sale needs and switches
 * payment to refund mode. Each refund-kind slot follows the same order: dim the window, refuse
 * when that kind has nothing left, open a payment dialog for the amount still owed, book any
 * result in refundRules, then redraw with refreshRefundView. Finishing closes with 1 only when
 * refundRules reports the refund settled. The sale-only slots are overridden with empty bodies so
 * their buttons do nothing.
 */
#include "checkout/POS_Dlg_Jiesuan_Refund.h"

#include "checkout/CheckoutMoneyActions.h"
#include "checkout/MoneyPayments.h"
#include "config/DeviceConfig.h"
#include "dialogs/POS_Dlg_Message.h"

#include "ui_POS_Dlg_Jiesuan.h"

#include <QPushButton>

namespace {

using Id = PaymentKind::Id;

// Shorthand so each slot can name a kind by its id alone.
const PaymentKind &kind(Id id)
{
    return PaymentKinds::get(id);
}

} // namespace

// refundRules is built from the base dialog's payment, rules and setting. The base constructor has
// already set these up, because a base class is constructed before the members of the derived
// class.
POS_Dlg_Jiesuan_Refund::POS_Dlg_Jiesuan_Refund(QVector<OrderLineCreateRequest> lines,
    OrderHeadCreateRequest head, NativeMember member,
    QVector<PaymentLineCreateRequest> paymentLines, QWidget *parent)
    : POS_Dlg_Jiesuan(std::move(lines), std::move(head), std::move(member), parent)
    , refundRules(payment, rules, setting)
{
    Q_UNUSED(paymentLines)
    const QString revenue = orderHead.getRevenueAmount().text();
    // Nothing has been paid back yet, so the amount still owed starts at the whole revenue amount.
    ui->ldt_surplus->setText(revenue);
    ui->ldt_pay->setText(revenue);
    ui->lbl_pay_amount->setText(QStringLiteral("应退合计金额"));
    ui->lbl_surplus_pay->setText(QStringLiteral("还需退款"));
    ui->lbl_pay_type->setText(QStringLiteral("选择退款方式"));

    for (QWidget *widget : { static_cast<QWidget *>(ui->btn_orderChannel),
             static_cast<QWidget *>(ui->lbl_orderChannel), ui->wg_discount,
             static_cast<QWidget *>(ui->btn_wipe), static_cast<QWidget *>(ui->lbl_round),
             static_cast<QWidget *>(ui->btn_revoke), static_cast<QWidget *>(ui->btn_order_cancel) })
        widget->hide();
    // Rounding is offered by hand only, never applied by itself.
    ui->btn_wipe->setVisible(rules.isRoundEnabled());

    layOrderChannelOverlay();
    ui->lbl_round->clear();
    setUpMemberBar();
    rules.setUpPayment();

    layPaymentOverlays();
    placePaymentButtons(
        CheckoutRules::offeredPaymentButtons(CheckoutMoneyActions::terminalDetail(), false));
    // This is hidden after the buttons are placed, so the card button stays off whatever the
    // placement did.
    ui->btn_card->hide();

    if (!isMoneyBoxEnabled())
        ui->btn_open_box->hide();
    ui->widget_hd->hide();
    ui->cbx_print->hide();
    // This comes last, after every label and button is set up, and turns the shared payment state
    // to refunding.
    payment.setRefund();
}

POS_Dlg_Jiesuan_Refund::~POS_Dlg_Jiesuan_Refund() = default;

// Takes a single snapshot from refundRules and applies it. It sets the remaining amount, then
// looks up each kind button by its object name and sets its check state and text. It activates the
// window again, because a payment dialog has just held the focus.
void POS_Dlg_Jiesuan_Refund::refreshRefundView()
{
    const CheckoutRules::PaymentView view = refundRules.view();
    ui->ldt_surplus->setText(view.remaining.text());
    for (const CheckoutRules::KindButton &kind : view.buttons) {
        QPushButton *button = paymentButton(kind.objectName);
        button->setChecked(kind.checked);
        button->setText(kind.text);
    }
    activateWindow();
}

// Returns true when refundRules has nothing left to refund with this kind, after showing the
// refusal. Callers return at once in that case, so the dimming ends with their DimmedWhile.
bool POS_Dlg_Jiesuan_Refund::nothingLeft(const PaymentKind &refundKind, const QString &text)
{
    if (!refundRules.toRefund(refundKind).isZero())
        return false;
    showRefusal(text, true);
    return true;
}

void POS_Dlg_Jiesuan_Refund::on_btn_exit_clicked()
{
    // Leaves with 0 only after the cashier confirms. Any lines booked so far are not passed out
    // this way.
    if (askYesNo(QStringLiteral("ESC返回"), QStringLiteral("是否返回？")))
        done(0);
}

void POS_Dlg_Jiesuan_Refund::on_btn_finish_clicked()
{
    // The booked lines are copied on every press, before the check. The dialog therefore holds
    // them even when the refund is not settled.
    paymentLines = payment.getPaymentLines();
    if (refundRules.settled()) {
        done(1);
        return;
    }
    POS_Dlg_Message(CheckoutRules::NOTICE_TITLE, RefundRules::NOT_SETTLED)
        .show(POS_Dlg_Message::Ok, true);
}

void POS_Dlg_Jiesuan_Refund::slot_btn_cash_clicked()
{
    // The dialog stays dimmed while the child payment dialog runs. It comes back when dimming goes
    // out of scope, on early returns too.
    DimmedWhile dimming(*this);
    dimming.cover();
    if (nothingLeft(kind(Id::Cash), RefundRules::NOTHING_TO_REFUND))
        return;
    // The cash dialog is offered only what is still owed in cash. An empty result (cancelled)
    // books nothing, but the view is still redrawn.
    if (const auto paid = paymentDialogs->refundCash(refundRules.toRefund(kind(Id::Cash))))
        refundRules.bookCash(*paid, CheckoutMoneyActions::terminalDetail());
    refreshRefundView();
}

void POS_Dlg_Jiesuan_Refund::slot_btn_bank_clicked()
{
    DimmedWhile dimming(*this);
    dimming.cover();
    if (nothingLeft(kind(Id::Bank), RefundRules::NOTHING_TO_REFUND))
        return;
    // A bank refund also needs the payment order id from rules, alongside the amount still owed by
    // bank.
    if (const auto paid
        = paymentDialogs->refundBank(rules.paymentOrderId(), refundRules.toRefund(kind(Id::Bank))))
        refundRules.bookBank(*paid, CheckoutMoneyActions::terminalDetail());
    refreshRefundView();
    // Only the bank and account refunds call this after redrawing; the cash and mall refunds do
    // not.
    activateSalesScreen();
}

void POS_Dlg_Jiesuan_Refund::slot_btn_mall_clicked()
{
    DimmedWhile dimming(*this);
    dimming.cover();
    // The mall refund keeps the sale's wording.
    if (nothingLeft(kind(Id::Mall), MoneyPayments::NOTHING_DUE))
        return;
    if (const auto paid = paymentDialogs->refundMall(refundRules.toRefund(kind(Id::Mall))))
        refundRules.bookMall(*paid);
    refreshRefundView();
}

void POS_Dlg_Jiesuan_Refund::slot_btn_other_clicked()
{
    refundToAccount(Id::Other);
}

void POS_Dlg_Jiesuan_Refund::slot_btn_takeout_pay_clicked()
{
    refundToAccount(Id::Takeout);
}

// Shared by the other-account and delivery-platform slots. It starts from a template line that
// refundRules fills for the kind. Other opens payOther; any other id opens payTakeout.
void POS_Dlg_Jiesuan_Refund::refundToAccount(PaymentKind::Id id)
{
    const PaymentKind &accountKind = kind(id);
    DimmedWhile dimming(*this);
    dimming.cover();
    if (nothingLeft(accountKind, RefundRules::NOTHING_TO_REFUND))
        return;
    const PaymentLineCreateRequest offered = refundRules.templateLine(accountKind);
    const auto line
        = id == Id::Other ? paymentDialogs->payOther(offered) : paymentDialogs->payTakeout(offered);
    if (line)
        refundRules.bookAccountLine(accountKind, *line);
    refreshRefundView();
    activateSalesScreen();
}

// The rounding is booked in refundRules. An empty label hides lbl_round. The remaining amount is
// replaced only when booked is true, and refreshRefundView is not called here.
void POS_Dlg_Jiesuan_Refund::on_btn_wipe_clicked()
{
    const CheckoutRules::Rounding rounding = refundRules.applyRounding();
    ui->lbl_round->setText(rounding.label);
    ui->lbl_round->setVisible(!rounding.label.isEmpty());
    if (rounding.booked)
        ui->ldt_surplus->setText(rounding.payAmount.text());
}

// Nothing of these belongs to a refund.
void POS_Dlg_Jiesuan_Refund::slot_confirm(QString str)
{
    Q_UNUSED(str)
}
void POS_Dlg_Jiesuan_Refund::slot_btn_alipay_clicked() { }
void POS_Dlg_Jiesuan_Refund::slot_btn_wechat_clicked() { }
void POS_Dlg_Jiesuan_Refund::slot_btn_card_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_groupon_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_point_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_discount_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_revoke_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_order_cancel_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_open_box_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_number_slip_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_btn_takeout_clicked() { }
void POS_Dlg_Jiesuan_Refund::on_cbx_print_toggled(bool checked)
{
    Q_UNUSED(checked)
}
void POS_Dlg_Jiesuan_Refund::slot_btn_orderChannel_clicked() { }
