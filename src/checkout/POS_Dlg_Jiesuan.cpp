/*
 * Sets up and runs the checkout dialog: the constructor styles the discount rows and payment-kind
 * buttons, lays transparent click overlays over them, places the offered kinds in the grid and
 * applies the shop's rounding. Each money or discount slot first refuses while an upload result is
 * unknown, then hands its work to CheckoutRules or CheckoutMoneyActions and redraws from the
 * payment view. Discount-like bookings drop the rounding and apply it again before the view is
 * redrawn. Finishing goes through SaleFinishing and closes the dialog only on a finished outcome.
 * The CheckoutView overrides near the end let the money actions dim the dialog, ask, notify and
 * redraw single fields.
 */
#include "checkout/POS_Dlg_Jiesuan.h"

#include "checkout/CashDrawer.h"
#include "checkout/DimmingLayer.h"
#include "checkout/FinishingScreen.h"
#include "checkout/POS_Dlg_Select_OrderChannel.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/placement.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Message.h"
#include "orders/PaymentKinds.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"

#include "ui_POS_Dlg_Jiesuan.h"

#include <QKeyEvent>

namespace {

// The chosen and unchosen looks of the number-slip and take-away pair; the two slots that choose
// always set both buttons together, one red and one grey.
const QString CHOSEN_STYLE
    = QStringLiteral("QPushButton{ color: rgb(255, 255, 255); border:none; border-radius: 46px; "
                     "background-color: rgb(166, 0, 0); }");
const QString NOT_CHOSEN_STYLE
    = QStringLiteral("QPushButton{ color: rgb(255, 255, 255); border:none; border-radius: 46px; "
                     "background-color: rgb(150, 150, 150); }");

// Transparent until pressed, when it only tints, so the kind button's picture and text stay
// visible beneath the overlay that takes its clicks.
const QString OVERLAY_STYLE
    = QStringLiteral("QPushButton\n{\n\tbackground-color: transparent;\n}\nQPushButton::pressed\n"
                     "{\n\tbackground-color: rgba(228, 227, 227, 100);\n}");

// Scoped to the button itself, so that the overlay laid inside it keeps its own look. The kind's
// pictures are named after it: "<name>1.png" unchosen, "<name>2.png" chosen.
QString kindButtonStyle(const QString &objectName)
{
    // Each rule is limited to the button's own object name, so it does not cascade to the overlay
    // child, whose own sheet sets its look.
    const QString selector = QStringLiteral("QPushButton#") + objectName;
    const PaymentKind *kind = PaymentKinds::ofButton(objectName);
    // For a kind named X the pictures are "url(:/POS/Resource/X1.png)" and "X2.png"; a name with
    // no kind gets no name part before "1.png" and "2.png".
    const QString picture = QStringLiteral("url(:/POS/Resource/") + (kind ? kind->name : QString());
    return selector
        + QStringLiteral("{background-color: white; color: rgb(150, 150, 150); "
                         "border:1px solid rgb(225, 225, 225); border-radius: 6px; "
                         "background-repeat: no-repeat; background-position: left center; "
                         "text-align: right; padding-right: 16px; background-image: ")
        + picture + QStringLiteral("1.png);}\n") + selector
        + QStringLiteral(":checked{color: red; background-image: ") + picture
        + QStringLiteral("2.png);}");
}

// A child button covering the whole of the given button at its size when called; the object name
// gets the suffix "_overlay", which layOrderChannelOverlay uses in its selector.
QPushButton *layOverlay(QPushButton *button, const QString &style)
{
    auto *overlay = new QPushButton(button);
    overlay->setObjectName(button->objectName() + QStringLiteral("_overlay"));
    overlay->setGeometry(0, 0, button->width(), button->height());
    overlay->setFlat(true);
    // No focus and never default, so the overlay does not take Enter or Space, which keyPressEvent
    // sends to btn_finish.
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setAutoDefault(false);
    overlay->setDefault(false);
    overlay->setStyleSheet(style);
    return overlay;
}

} // namespace

// The payment order id is made before rules, which gets it as a decimal string; member and setting
// are filled in the body, after rules and moneyActions were built with them.
POS_Dlg_Jiesuan::POS_Dlg_Jiesuan(QVector<OrderLineCreateRequest> lines, OrderHeadCreateRequest head,
    NativeMember member, QWidget *parent)
    : QDialog(parent)
    , POS_Order(std::move(head), std::move(lines))
    , ui(std::make_unique<Ui::POS_Dlg_Jiesuan_Class>())
    , paymentOrderId(idValue(newId()))
    , rules(payment, orderHead, this->member, setting, QString::number(paymentOrderId))
    , paymentDialogs(PaymentDialogs::create())
    , moneyActions(*this, payment, rules, *paymentDialogs, this->member)
    , finishingScreen(std::make_unique<FinishingScreen>(this))
    , finishing(std::make_unique<SaleFinishing>(paymentOrderId, *finishingScreen))
{
    // Setting is read from the current session's terminal record, so later changes to that record
    // do not reach this checkout.
    this->member = std::move(member);
    setting = PosSession::current().getPosDetail().getSetting();
    ui->setupUi(this);
    // Window, base and button all get the same light grey.
    QPalette colours = palette();
    for (QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::Button })
        colours.setColor(role, QColor(250, 250, 250));
    setPalette(colours);
    // The three discount rows start with their unchecked pictures; on_btn_revoke_clicked restores
    // these same three looks.
    ui->btn_discount->setStyleSheet(
        discountButtonStyle(QStringLiteral("discount_unchecked"), false));
    ui->btn_groupon->setStyleSheet(discountButtonStyle(QStringLiteral("ticket_unchecked"), false));
    ui->btn_point->setStyleSheet(discountButtonStyle(QStringLiteral("point_unchecked"), false));
    for (const QString &name : CheckoutRules::paymentButtonNames())
        paymentButton(name)->setStyleSheet(kindButtonStyle(name));

    // Letter keys are shortcuts here, never text for an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // A full-screen subwindow, laid over the sales screen rather than opened as a separate window.
    setWindowFlags(Qt::SubWindow);
    setWindowState(Qt::WindowFullScreen);

    // A refund head (for example a revenue of -12.50) stops here, after the styles and window
    // flags, so none of the payment set-up below runs.
    const Money revenue = orderHead.getRevenueAmount();
    if (revenue.isNegative())
        return;

    // What is still due and what is to be paid both start at the full revenue.
    ui->ldt_surplus->setText(revenue.text());
    ui->ldt_pay->setText(revenue.text());
    ui->lbl_discount->clear();
    ui->lbl_ticket->clear();
    ui->lbl_point->clear();

    // The overlay is laid even when the channel switch hides its button.
    ui->lbl_orderChannel->setVisible(setting.getEnableOrderChannel());
    ui->btn_orderChannel->setVisible(setting.getEnableOrderChannel());
    layOrderChannelOverlay();

    // Manual rounding starts hidden; setUpRounding, run after rules.setUpPayment, decides whether
    // to show it or to click it at once, so automatic rounding books on the payment just set up.
    ui->btn_wipe->hide();
    ui->lbl_round->clear();
    setUpMemberBar();
    rules.setUpPayment();
    setUpRounding();

    for (QWidget *button : { ui->btn_groupon, ui->btn_point, ui->btn_discount, ui->btn_bank,
             ui->btn_card, ui->btn_cash })
        button->installEventFilter(this);
    // layPaymentOverlays hides the kind buttons; placePaymentButtons then shows only the kinds
    // offered by the terminal record's capital accounts.
    layPaymentOverlays();
    const PosDetail detail = PosSession::current().getPosDetail();
    placePaymentButtons(CheckoutRules::offeredPaymentButtons(detail));

    if (!isMoneyBoxEnabled())
        ui->btn_open_box->hide();
    // Without the bill summary, which otherwise asks for them, the number slip and the print
    // choice are made here.
    const bool noSummary = isDisableOrderPriviewPage(getPosConfig());
    ui->widget_hd->hide();
    if (isNumberSlipEnabled() && noSummary) {
        ui->widget_hd->show();
        ui->cbx_print->setChecked(rules.isPrintReceipt());
    }
    ui->cbx_print->setVisible(noSummary);
}

POS_Dlg_Jiesuan::~POS_Dlg_Jiesuan() = default;

void POS_Dlg_Jiesuan::setPrintReceipt(bool on)
{
    rules.setPrintReceipt(on);
    // Only beside the number slips does the box show the switch; alone it keeps the form's state
    // until it is toggled.
    if (!ui->widget_hd->isHidden())
        ui->cbx_print->setChecked(on);
}

bool POS_Dlg_Jiesuan::isPrintReceipt() const
{
    return rules.isPrintReceipt();
}

// Only the pointer is kept, so the caller's sale state must outlive the dialog; clearing here
// means every checkout starts without a slip whatever the state held.
void POS_Dlg_Jiesuan::setSaleState(SaleState &sale)
{
    m_sale = &sale;
    m_sale->clearNumberSlip();
}

bool POS_Dlg_Jiesuan::isAutoRoundEnabled() const
{
    return rules.isAutoRoundEnabled();
}

QString POS_Dlg_Jiesuan::discountButtonStyle(const QString &imageName, bool checked)
{
    return QStringLiteral("QPushButton::pressed\n{\npadding:5px 0px 0px 0px;\n}\nQPushButton\n{\n"
                          "color: %1;\ntext-align:right;\nbackground-position: left center;\n"
                          "background-repeat: no-repeat;\nborder:none;\n"
                          "background-image: url(:/POS/Resource/%2.png);\n}\n")
        .arg(checked ? QStringLiteral("rgb(2,178,236);") : QStringLiteral("rgb(100,100,100)"),
            imageName);
}

// Every value comes from rules.paymentView(); the widgets keep no state of their own, so this can
// run after any booking.
void POS_Dlg_Jiesuan::refreshPaymentView()
{
    const CheckoutRules::PaymentView view = rules.paymentView();
    ui->lbl_get_point->setText(view.earnedPoints);
    ui->ldt_surplus->setText(view.remaining.text());
    for (const CheckoutRules::KindButton &kind : view.buttons) {
        QPushButton *button = paymentButton(kind.objectName);
        button->setChecked(kind.checked);
        button->setText(kind.text);
    }
    ui->btn_orderChannel->setChecked(view.channelChosen);
    ui->lbl_orderChannel->setText(view.channelText);
    activateWindow();
}

// Going through the button's click runs on_btn_exit_clicked, or a deriving dialog's override, with
// its guard and question; the dialog is never closed by the default reject.
void POS_Dlg_Jiesuan::reject()
{
    ui->btn_exit->click();
}

void POS_Dlg_Jiesuan::slot_confirm(QString str)
{
    Q_UNUSED(str)
}

// While the upload result is unknown, only this question is asked: yes closes as stored, no
// returns, and neither answer reaches the normal leave question.
void POS_Dlg_Jiesuan::on_btn_exit_clicked()
{
    if (finishing->isUploadResultUnknown()) {
        // The order is stored and may be in the cloud: leaving parks it for a person's decision.
        if (askYesNo(QStringLiteral("ESC返回"),
                QStringLiteral("订单上传结果未知, 返回后订单只能手动上传, 是否返回？"))) {
            // The order is stored and paid: the sale is over, not left.
            finishing->leaveWithUnknownResult();
            takeFinishedSale();
            done(StoredUploadUnknown);
        }
        return;
    }
    // The guard runs first; a refusal shows its message and skips the question.
    if (leavingAllowed() && askYesNo(QStringLiteral("ESC返回"), QStringLiteral("是否返回？")))
        done(Left);
}

// Returns while hidden, so a key press reaching a hidden dialog finishes nothing.
void POS_Dlg_Jiesuan::on_btn_finish_clicked()
{
    if (!isVisible())
        return;
    // Without the bill summary, slips must be chosen here: with slips enabled and neither a slip
    // nor take-away chosen, finishing does not start.
    if (isDisableOrderPriviewPage(getPosConfig()) && isNumberSlipEnabled()
        && !m_sale->numberSlip()) {
        POS_Dlg_Message(SaleFinishing::TITLE, QStringLiteral("请选择号码牌或者外带!"))
            .show(POS_Dlg_Message::Ok, true);
        return;
    }
    // Disabled while finishing runs, so that a second press cannot start a second one.
    ui->btn_finish->setEnabled(false);
    const SaleFinishing::Outcome outcome = finishing->finish(saleForFinishing());
    // Copied back whatever the outcome, because finishing may change the print switch; any outcome
    // but Finished leaves the dialog open for another try.
    rules.setPrintReceipt(finishing->isPrintReceipt());
    ui->btn_finish->setEnabled(true);
    if (outcome != SaleFinishing::Outcome::Finished)
        return;
    takeFinishedSale();
    done(Finished);
}

// Only a printed sale replaces the dialog's order, payment head, payment lines and member with the
// stored ones; otherwise the getters keep returning what the dialog built.
void POS_Dlg_Jiesuan::takeFinishedSale()
{
    const SaleFinishing::Finished &sale = finishing->finished();
    if (!sale.print)
        return;
    member = sale.member;
    paymentHead = sale.paymentHead;
    paymentLines = sale.paymentLines;
    orderHead = sale.head;
    orderLines = sale.lines;
}

// Every payment slot follows this pattern; btn_card reaches the stored-value payment, and the two
// wallet slots differ only in the kind whose walletPayWay they pass.
void POS_Dlg_Jiesuan::slot_btn_cash_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.cash();
}

void POS_Dlg_Jiesuan::slot_btn_alipay_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.wallet(PaymentKinds::get(PaymentKind::Id::Alipay).walletPayWay);
}

void POS_Dlg_Jiesuan::slot_btn_wechat_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.wallet(PaymentKinds::get(PaymentKind::Id::Wechat).walletPayWay);
}

void POS_Dlg_Jiesuan::slot_btn_takeout_pay_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.accountPayment(PaymentKind::Id::Takeout);
}

void POS_Dlg_Jiesuan::slot_btn_other_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.accountPayment(PaymentKind::Id::Other);
}

void POS_Dlg_Jiesuan::slot_btn_bank_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.bank();
}

void POS_Dlg_Jiesuan::slot_btn_mall_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.mall();
}

void POS_Dlg_Jiesuan::slot_btn_card_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    moneyActions.storedValue();
}

// The refusal is shown before the dialog is dimmed. The voucher dialog is offered what is due
// without rounding, because rounding is worked out again after the booking; a cancelled dialog
// books nothing.
void POS_Dlg_Jiesuan::on_btn_groupon_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    if (const auto refusal = rules.voucherRefusal()) {
        showRefusal(*refusal);
        return;
    }
    DimmedWhile dimming(*this);
    dimming.cover();
    const auto vouchers = paymentDialogs->payGroup(rules.remainingWithoutRounding());
    if (!vouchers)
        return;
    // The label is sized to its text before being centred beside the button.
    ui->lbl_ticket->setText(rules.bookVouchers(vouchers->groupAmount, vouchers->groupCodes));
    ui->lbl_ticket->adjustSize();
    alignVCenter(ui->btn_groupon, ui->lbl_ticket);
    ui->btn_groupon->setStyleSheet(discountButtonStyle(QStringLiteral("ticket_checked"), true));
    reapplyRounding();
    refreshPaymentView();
}

// btn_point is checkable, so the click that brought a refusal for want of a member is unchecked
// again; other refusals leave its state.
void POS_Dlg_Jiesuan::on_btn_point_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    if (const auto refusal = rules.pointRefusal()) {
        if (!rules.hasMember())
            ui->btn_point->setChecked(false);
        showRefusal(*refusal);
        return;
    }
    DimmedWhile dimming(*this);
    dimming.cover();
    const CheckoutRules::PointOffer offer = rules.pointOffer();
    const auto points = paymentDialogs->payPoint(
        offer.freePoints, offer.amountDue, offer.ruleAmount, offer.rulePoints, offer.maxPercent);
    // A cancelled points dialog still redraws the view.
    if (!points) {
        refreshPaymentView();
        return;
    }
    ui->lbl_point->setText(rules.bookPoints(points->usedPoints, points->pointAmount));
    ui->lbl_point->adjustSize();
    alignVCenter(ui->btn_point, ui->lbl_point);
    ui->btn_point->setStyleSheet(discountButtonStyle(QStringLiteral("point_checked"), true));
    reapplyRounding();
    refreshPaymentView();
}

void POS_Dlg_Jiesuan::on_btn_discount_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    DimmedWhile dimming(*this);
    dimming.cover();
    // Unlike vouchers and points, the refusal is shown while the dialog is already dimmed.
    if (const auto refusal = rules.discountRefusal()) {
        showRefusal(*refusal);
        return;
    }
    POS_Dlg_Keyboard2 pad(3, nullptr, QStringLiteral("请输入折让金额"));
    // Only an accepted pad goes on.
    if (pad.exec() != 1)
        return;
    Money booked;
    switch (rules.bookDiscount(pad.text(), &booked)) {
    // Cleared empties the label and returns without redrawing; Ignored changes nothing; only
    // Booked restyles the row, shows "优惠" with the booked amount and redraws after rounding is
    // applied again.
    case CheckoutRules::DiscountEntry::Cleared:
        ui->lbl_discount->clear();
        return;
    case CheckoutRules::DiscountEntry::Ignored:
        return;
    case CheckoutRules::DiscountEntry::Booked:
        break;
    }
    reapplyRounding();
    ui->btn_discount->setStyleSheet(discountButtonStyle(QStringLiteral("discount_checked"), true));
    ui->lbl_discount->setText(QStringLiteral("优惠%1").arg(booked.text()));
    refreshPaymentView();
}

void POS_Dlg_Jiesuan::on_btn_revoke_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    // Same guard and question as leaving; on yes every booking is dropped by rules.payAgain and
    // every widget returns to its constructor look.
    if (!leavingAllowed()
        || !askYesNo(QStringLiteral("重新付款"), QStringLiteral("是否重新付款？")))
        return;
    const QString revenue = orderHead.getRevenueAmount().text();
    ui->ldt_surplus->setText(revenue);
    ui->ldt_pay->setText(revenue);
    rules.payAgain();
    ui->lbl_round->clear();
    ui->lbl_get_point->clear();
    ui->lbl_discount->clear();
    ui->btn_discount->setStyleSheet(
        discountButtonStyle(QStringLiteral("discount_unchecked"), false));
    ui->btn_groupon->setStyleSheet(discountButtonStyle(QStringLiteral("ticket_unchecked"), false));
    ui->btn_point->setStyleSheet(discountButtonStyle(QStringLiteral("point_unchecked"), false));
    for (const QString &name : CheckoutRules::paymentButtonNames()) {
        paymentButton(name)->setChecked(false);
        paymentButton(name)->setText(QString());
    }
    ui->lbl_ticket->clear();
    ui->lbl_point->clear();
    // Run again, so automatic rounding books on the fresh payment at once.
    setUpRounding();
}

void POS_Dlg_Jiesuan::on_btn_order_cancel_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    if (leavingAllowed() && askYesNo(QStringLiteral("整单取消"), QStringLiteral("是否整单取消？")))
        done(OrderCancelled);
}

// The label shows only when rounding gives one; what is due is rewritten only when a rounding was
// booked, else the earlier text stays.
void POS_Dlg_Jiesuan::on_btn_wipe_clicked()
{
    if (refusedWhileUploadUnknown())
        return;
    const CheckoutRules::Rounding rounding = rules.applyRounding();
    ui->lbl_round->setText(rounding.label);
    ui->lbl_round->setVisible(!rounding.label.isEmpty());
    if (rounding.booked)
        ui->ldt_surplus->setText(rounding.payAmount.text());
}

void POS_Dlg_Jiesuan::on_btn_open_box_clicked()
{
    CashDrawer::open();
}

// A cancelled input gives an empty text, which chooseNumberSlip refuses, so cancelling keeps the
// earlier slip or take-away.
void POS_Dlg_Jiesuan::on_btn_number_slip_clicked()
{
    POS_Dlg_Input input(QStringLiteral("请输入号码牌"), QStringLiteral("输入牌号"), false, nullptr);
    const QString text = input.exec() == 1 ? input.text() : QString();
    // A blank entry keeps the earlier choice.
    if (!m_sale->chooseNumberSlip(text))
        return;
    // arg fills the lowest placeholder, here %2: slip "12" gives "号码牌", a line break, then "12".
    ui->btn_number_slip->setText(QStringLiteral("号码牌%2").arg(QLatin1Char('\n') + text));
    ui->btn_number_slip->setStyleSheet(CHOSEN_STYLE);
    ui->btn_takeout->setStyleSheet(NOT_CHOSEN_STYLE);
}

void POS_Dlg_Jiesuan::on_btn_takeout_clicked()
{
    // Choosing take-away drops the slip number from the button's text.
    ui->btn_number_slip->setText(QStringLiteral("号码牌"));
    m_sale->chooseTakeAway();
    ui->btn_number_slip->setStyleSheet(NOT_CHOSEN_STYLE);
    ui->btn_takeout->setStyleSheet(CHOSEN_STYLE);
}

void POS_Dlg_Jiesuan::on_cbx_print_toggled(bool checked)
{
    rules.setPrintReceipt(checked);
}

void POS_Dlg_Jiesuan::slot_btn_orderChannel_clicked()
{
    // The shade lives until the slot returns, so it covers the dialog while the chooser is open;
    // the view is redrawn whether or not a channel was chosen.
    DimmingLayer shade(this);
    POS_Dlg_Select_OrderChannel chooser(rules.currentChannel(), nullptr);
    if (chooser.exec() == QDialog::Accepted)
        rules.chooseChannel(chooser.getCheckedOrderChannel());
    refreshPaymentView();
}

void POS_Dlg_Jiesuan::keyPressEvent(QKeyEvent *event)
{
    // Y, X and C run their actions whatever their buttons show; the other letters go through
    // their buttons, so a disabled button keeps its key from acting.
    switch (event->key()) {
    case Qt::Key_Y:
        slot_btn_bank_clicked();
        return;
    case Qt::Key_X:
        slot_btn_cash_clicked();
        return;
    case Qt::Key_C:
        slot_btn_card_clicked();
        return;
    // Alipay wins when both it and the mall button are shown; visibility is taken relative to this
    // dialog, so hidden kinds ignore the key, and with neither shown the key goes to QDialog.
    case Qt::Key_A:
        if (ui->btn_alipay->isVisibleTo(this)) {
            slot_btn_alipay_clicked();
            return;
        }
        if (ui->btn_mall->isVisibleTo(this)) {
            slot_btn_mall_clicked();
            return;
        }
        break;
    case Qt::Key_W:
        if (ui->btn_wechat->isVisibleTo(this)) {
            slot_btn_wechat_clicked();
            return;
        }
        break;
    case Qt::Key_Z:
        ui->btn_discount->click();
        return;
    case Qt::Key_T:
        ui->btn_groupon->click();
        return;
    case Qt::Key_J:
        ui->btn_point->click();
        return;
    case Qt::Key_R:
        ui->btn_revoke->click();
        return;
    case Qt::Key_Q:
        ui->btn_order_cancel->click();
        return;
    case Qt::Key_F12:
        ui->btn_open_box->click();
        return;
    // Enter, Return and Space all finish, through the button, so a disabled btn_finish keeps them
    // from finishing twice.
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        ui->btn_finish->click();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

bool POS_Dlg_Jiesuan::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    Q_UNUSED(event)
    return false;
}

void POS_Dlg_Jiesuan::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
}

void POS_Dlg_Jiesuan::layOrderChannelOverlay()
{
    QPushButton *overlay = layOverlay(ui->btn_orderChannel, QString());
    // The empty sheet from layOverlay is replaced by a borderless one limited to the overlay,
    // whose name is "btn_orderChannel_overlay".
    overlay->setStyleSheet(
        QStringLiteral("QPushButton#%1{border:none;}").arg(overlay->objectName()));
    connect(overlay, &QPushButton::clicked, this, &POS_Dlg_Jiesuan::slot_btn_orderChannel_clicked);
}

void POS_Dlg_Jiesuan::setUpMemberBar()
{
    if (rules.hasMember()) {
        ui->lbl_member->setText(rules.memberBarText());
        return;
    }
    // Without a member, the top bar's sheet is cleared before it and the member bar are hidden.
    ui->wg_top->setStyleSheet(QString());
    ui->wg_top->hide();
    ui->wg_member->hide();
}

void POS_Dlg_Jiesuan::layPaymentOverlays()
{
    // btn_card is not in this list: it gets an overlay below, but its visibility stays as the form
    // set it.
    for (QPushButton *button : { ui->btn_alipay, ui->btn_bank, ui->btn_cash, ui->btn_wechat,
             ui->btn_mall, ui->btn_takeout_pay, ui->btn_other })
        button->hide();

    using Slot = void (POS_Dlg_Jiesuan::*)();
    const QList<QPair<QPushButton *, Slot>> targets {
        { ui->btn_cash, &POS_Dlg_Jiesuan::slot_btn_cash_clicked },
        { ui->btn_alipay, &POS_Dlg_Jiesuan::slot_btn_alipay_clicked },
        { ui->btn_bank, &POS_Dlg_Jiesuan::slot_btn_bank_clicked },
        { ui->btn_mall, &POS_Dlg_Jiesuan::slot_btn_mall_clicked },
        { ui->btn_wechat, &POS_Dlg_Jiesuan::slot_btn_wechat_clicked },
        { ui->btn_takeout_pay, &POS_Dlg_Jiesuan::slot_btn_takeout_pay_clicked },
        { ui->btn_other, &POS_Dlg_Jiesuan::slot_btn_other_clicked },
        { ui->btn_card, &POS_Dlg_Jiesuan::slot_btn_card_clicked },
    };
    // A member-function pointer to a virtual slot calls the override of a deriving dialog.
    for (const auto &target : targets)
        connect(
            layOverlay(target.first, OVERLAY_STYLE), &QPushButton::clicked, this, target.second);
}

// Columns come from the grid's column count, at least one; with 3 columns the fifth named button
// (cell 4) goes to row 1, column 1.
void POS_Dlg_Jiesuan::placePaymentButtons(const QStringList &objectNames)
{
    const int columns = qMax(1, ui->gl_layout->columnCount());
    // Every kind button leaves the grid first, so kinds no longer offered drop out; they stay
    // hidden from layPaymentOverlays.
    for (const QString &name : CheckoutRules::paymentButtonNames())
        ui->gl_layout->removeWidget(paymentButton(name));
    int cell = 0;
    for (const QString &name : objectNames) {
        QPushButton *button = paymentButton(name);
        ui->gl_layout->addWidget(button, cell / columns, cell % columns);
        ++cell;
        if (button != ui->btn_card)
            button->show();
    }
}

QPushButton *POS_Dlg_Jiesuan::paymentButton(const QString &objectName) const
{
    // Searches the descendants of ui->widget; gives null for a name not found there, which
    // clearKindButton checks for.
    return ui->widget->findChild<QPushButton *>(objectName);
}

void POS_Dlg_Jiesuan::showRefusal(const CheckoutRules::Refusal &refusal)
{
    showRefusal(refusal.text, refusal.dimmed);
}

// The shade lives until this returns; it covers only when the refusal asks for dimming and no
// action has dimmed already, so layers are never stacked.
void POS_Dlg_Jiesuan::showRefusal(const QString &text, bool dimmed)
{
    // Under the action's own layer when it has one; else under one of its own while it is open.
    DimmingLayer shade;
    if (dimmed && !m_dimming)
        shade.cover(this);
    POS_Dlg_Message(CheckoutRules::NOTICE_TITLE, text).show(POS_Dlg_Message::Ok, true);
}

bool POS_Dlg_Jiesuan::askYesNo(const QString &title, const QString &text)
{
    return POS_Dlg_Message(title, text).show(POS_Dlg_Message::YesNo, true) == POS_Dlg_Message::Yes;
}

// A second dim keeps the first layer; undim removes it whatever the number of dims before.
void POS_Dlg_Jiesuan::dim()
{
    if (!m_dimming)
        m_dimming = std::make_unique<DimmingLayer>(this);
}

void POS_Dlg_Jiesuan::undim()
{
    m_dimming.reset();
}

void POS_Dlg_Jiesuan::notice(const QString &title, const QString &text, const QString &picture)
{
    // An empty picture path gives a null pixmap.
    POS_Dlg_Message(title, text, picture.isEmpty() ? QPixmap() : QPixmap(picture))
        .show(POS_Dlg_Message::Ok, true);
}

bool POS_Dlg_Jiesuan::ask(const QString &title, const QString &text, const QString &picture)
{
    return POS_Dlg_Message(title, text, picture.isEmpty() ? QPixmap() : QPixmap(picture))
               .show(POS_Dlg_Message::YesNo, true)
        == POS_Dlg_Message::Yes;
}

void POS_Dlg_Jiesuan::showRemaining(Money remaining)
{
    ui->ldt_surplus->setText(remaining.text());
}

void POS_Dlg_Jiesuan::clearKindButton(const QString &button)
{
    if (QPushButton *kindButton = paymentButton(button)) {
        kindButton->setChecked(false);
        kindButton->setText(QString());
    }
}

void POS_Dlg_Jiesuan::hideManualRounding()
{
    ui->btn_wipe->hide();
}

void POS_Dlg_Jiesuan::activateSalesScreen()
{
    ::activateSalesScreen();
}

bool POS_Dlg_Jiesuan::leavingAllowed()
{
    const auto refusal = rules.leavingRefusal(bankPayType());
    if (!refusal)
        return true;
    // Asked with yes and no, as the till always has; either answer leaves the sale open.
    POS_Dlg_Message(refusal->title, refusal->text).show(POS_Dlg_Message::YesNo, true);
    return false;
}

bool POS_Dlg_Jiesuan::refusedWhileUploadUnknown()
{
    if (!finishing->isUploadResultUnknown())
        return false;
    POS_Dlg_Message(SaleFinishing::TITLE, SaleFinishing::ORDER_FIXED_TEXT)
        .show(POS_Dlg_Message::Ok, true);
    return true;
}

// Finishing gets the live payment aggregate by pointer, while the order, lines and member are
// copies taken at the time of the call.
SaleFinishing::Sale POS_Dlg_Jiesuan::saleForFinishing() const
{
    SaleFinishing::Sale sale;
    sale.head = orderHead;
    sale.lines = orderLines;
    sale.member = member;
    sale.payment = &payment;
    sale.remaining = payment.getRemainingFen(true, QString(), QString());
    sale.numberSlip = m_sale->numberSlip();
    sale.printReceipt = rules.isPrintReceipt();
    return sale;
}

int POS_Dlg_Jiesuan::validateOrderRequest(const QJsonObject &request)
{
    // A fresh sale is built on each call, so the checks see the number slip and print switch as
    // they stand at that moment.
    return finishing->validateOrderRequest(request, saleForFinishing());
}

void POS_Dlg_Jiesuan::reapplyRounding()
{
    rules.dropRounding();
    ui->lbl_round->clear();
    // Shown before rounding so that, without automatic rounding, what is due stays at its
    // unrounded amount until btn_wipe is pressed.
    ui->ldt_surplus->setText(rules.remainingWithoutRounding().text());
    if (isAutoRoundEnabled())
        ui->btn_wipe->click();
}

// Automatic rounding hides the button and books at once through its click; manual rounding only
// shows it; with rounding off both the button and its label are hidden.
void POS_Dlg_Jiesuan::setUpRounding()
{
    if (rules.isRoundEnabled()) {
        if (isAutoRoundEnabled()) {
            ui->btn_wipe->hide();
            ui->btn_wipe->click();
        } else {
            ui->btn_wipe->show();
        }
    } else {
        ui->btn_wipe->hide();
        ui->lbl_round->hide();
    }
}
