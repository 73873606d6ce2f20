/*
 * Shows the bill summary of a finished sale before it is completed, and lets the cashier adjust
 * the order time and the number slip. The constructor fills the figures and member texts from
 * BillSummary and puts the order lines in the tree. It sets the time editor from the order head
 * and reads the main-print switch from the POS config. noPendingOrders is read once, at
 * construction, and gates the time three ways: the editor's enabled state, the event filter on
 * pointer entry and the finish check. Finishing validates the edited time and writes it back into
 * orderHead before done(1). The number-slip pair of buttons set numberSlip, where "-1" marks
 * take-away.
 */
#include "checkout/POS_Dlg_Order_Detail.h"

#include "checkout/BillSummary.h"
#include "checkout/SaleFinishing.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Message.h"

#include "ui_POS_Dlg_Order_Detail.h"

#include <QEvent>
#include <QScrollBar>

namespace {

// Red background for whichever of the number-slip and take-away buttons is chosen; the other gets
// the grey style below.
const QString CHOSEN_STYLE
    = QStringLiteral("QPushButton{ color: rgb(255, 255, 255); border:none; border-radius: 39px; "
                     "background-color: rgb(166, 0, 0); }");
const QString NOT_CHOSEN_STYLE
    = QStringLiteral("QPushButton{ color: rgb(255, 255, 255); border:none; border-radius: 39px; "
                     "background-color: rgb(150, 150, 150); }");
const QString TITLE = QStringLiteral("提示");

} // namespace

const QString POS_Dlg_Order_Detail::PENDING_LOCK_TEXT
    = QStringLiteral("当前有未同步订单, 不能更改订单时间!");

// The dialog has no parent widget. The POS_Order base takes ownership of the head, the order
// lines, the payment head and the payment lines.
POS_Dlg_Order_Detail::POS_Dlg_Order_Detail(OrderHeadCreateRequest head,
    QVector<OrderLineCreateRequest> lines, PaymentHeadRecord paymentHead,
    QVector<PaymentLineCreateRequest> paymentLines, NativeMember member)
    : QDialog(nullptr)
    , POS_Order(std::move(head), std::move(lines), std::move(paymentHead), std::move(paymentLines))
    , ui(std::make_unique<Ui::POS_Dlg_Order_Detail_Class>())
{
    ui->setupUi(this);
    // The number-slip and take-away buttons are shown or hidden together.
    const bool slips = isNumberSlipEnabled();
    ui->btn_number_slip->setVisible(slips);
    ui->btn_takeout->setVisible(slips);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);

    // This is read only once. An upload that completes while the dialog is open does not unlock
    // the time.
    noPendingOrders = !SaleFinishing::hasOrdersAwaitingUpload();
    ui->dateTimeEdit_orderTime->installEventFilter(this);
    // The time may not move while earlier orders wait: the queue would upload them, and the day
    // reports count them, by the time they were stored with.
    ui->dateTimeEdit_orderTime->setEnabled(noPendingOrders);
    ui->dateTimeEdit_orderTime->setDateTime(
        QDateTime::fromString(orderHead.getOrderTime(), BillSummary::ORDER_TIME_FORMAT));
    showFigures(member);
    fillLines();

    const QJsonValue print
        = getPosConfig().toJsonObject().value(QStringLiteral("isEnableMainPrint"));
    // A missing key means printing is on. A value that is present but not a bool gives false.
    // Setting the box here can emit toggled, which saves the value straight back through
    // on_ckbx_print_toggled.
    ui->ckbx_print->setChecked(print.isUndefined() ? true : print.toBool());
}

POS_Dlg_Order_Detail::~POS_Dlg_Order_Detail() = default;

// Every figure comes from a single BillSummary::figures call over the head, the payment head and
// the payment lines. memberTexts.value gives an empty text for any missing entry, so a short list
// leaves those labels blank.
void POS_Dlg_Order_Detail::showFigures(const NativeMember &member)
{
    const BillSummary::Figures figures = BillSummary::figures(orderHead, paymentHead, paymentLines);
    ui->lbl_total_amount->setText(figures.total.text());
    ui->lbl_odd_amount->setText(figures.odd.text());
    ui->lbl_prefe_amount->setText(figures.preferential.text());
    ui->lbl_discount->setText(figures.discount.text());
    ui->lbl_ticket_amount->setText(figures.ticket.text());
    ui->lbl_point_amount->setText(BillSummary::pointText(figures));
    ui->lbl_wipe_amount->setText(figures.wipe.text());
    ui->lbl_pay_amount->setText(BillSummary::payText(figures));
    ui->lbl_bank_amount->setText(figures.bank.text());
    ui->lbl_cash_amount->setText(figures.cash.text());
    ui->lbl_card_amount->setText(figures.card.text());
    ui->lbl_alipay_amount->setText(figures.alipay.text());
    ui->lbl_wechat_amount->setText(figures.wechat.text());
    ui->lbl_mall_amount->setText(figures.mall.text());
    ui->lbl_takeout_amount->setText(figures.takeout.text());
    ui->lbl_point->setText(QString::number(figures.addPoint));
    const QStringList memberTexts = BillSummary::memberTexts(member);
    ui->lbl_member_info->setText(memberTexts.value(0));
    ui->lbl_remaining_points->setText(memberTexts.value(1));
    ui->lbl_balance->setText(memberTexts.value(2));
}

void POS_Dlg_Order_Detail::fillLines()
{
    QTreeWidget *list = ui->treewg_detailed;
    // Columns 0 to 4 stretch to share the width. Columns 1 to 5 are right-aligned below, so the
    // first column keeps the default alignment.
    for (int column = 0; column <= 4; ++column)
        list->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    list->clear();
    for (const OrderLineCreateRequest &line : qAsConst(orderLines)) {
        auto *row = new QTreeWidgetItem(list, BillSummary::lineRow(line));
        for (int column = 1; column <= 5; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    ui->lbl_item_count->setText(QStringLiteral("订单数：%1").arg(orderLines.size()));
    // The slider and the scroll bar get the same range, one step per line. A slider value then
    // moves the list by the same count through on_verticalSlider_valueChanged.
    ui->verticalSlider->setMaximum(orderLines.size());
    ui->verticalSlider->setValue(0);
    list->verticalScrollBar()->setMaximum(orderLines.size());
    list->verticalScrollBar()->setValue(0);
}

// Acts only on the pointer entering the time editor while orders are pending. It shows the lock
// message and consumes the event. Every other event passes on untouched.
bool POS_Dlg_Order_Detail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->dateTimeEdit_orderTime && event->type() == QEvent::Enter
        && !noPendingOrders) {
        showLockMessage();
        return true;
    }
    return false;
}

void POS_Dlg_Order_Detail::showLockMessage()
{
    POS_Dlg_Message(TITLE, PENDING_LOCK_TEXT).show(POS_Dlg_Message::Ok, true);
    activateWindow();
}

void POS_Dlg_Order_Detail::on_ckbx_print_toggled(bool checked)
{
    PosConfig config = getPosConfig();
    config.setIsEnableMainPrint(checked);
    saveConfigFile(config); // a failed write is logged there and keeps the old file
}

void POS_Dlg_Order_Detail::on_btn_return_clicked()
{
    done(0);
}

// The stored time is parsed again and compared with the editor. OutOfRange always refuses. Changed
// is refused while orders are pending, and otherwise needs a Yes. Unchanged passes.
void POS_Dlg_Order_Detail::on_btn_finish_clicked()
{
    const QDateTime given
        = QDateTime::fromString(orderHead.getOrderTime(), BillSummary::ORDER_TIME_FORMAT);
    const QDateTime edited = ui->dateTimeEdit_orderTime->dateTime();
    switch (BillSummary::checkOrderTime(given, edited)) {
    case BillSummary::TimeCheck::OutOfRange:
        POS_Dlg_Message(TITLE, QStringLiteral("时间范围限定在一年内, 无法更改!"))
            .show(POS_Dlg_Message::Ok, true);
        return;
    case BillSummary::TimeCheck::Changed:
        if (!noPendingOrders) {
            showLockMessage();
            return;
        }
        if (POS_Dlg_Message(TITLE, QStringLiteral("订单时间已更改, 是否结账?"))
                .show(POS_Dlg_Message::YesNo, true)
            != POS_Dlg_Message::Yes)
            return;
        break;
    case BillSummary::TimeCheck::Unchanged:
        break;
    }
    // Both the date id and the time are written from the editor even when unchanged, so the head
    // always carries the editor's value in ORDER_TIME_FORMAT.
    orderHead.setDateId(edited.date().toString(QStringLiteral("yyyyMMdd")));
    orderHead.setOrderTime(edited.toString(BillSummary::ORDER_TIME_FORMAT));
    done(1);
}

void POS_Dlg_Order_Detail::on_verticalSlider_valueChanged(int value)
{
    ui->treewg_detailed->verticalScrollBar()->setValue(value);
}

void POS_Dlg_Order_Detail::on_btn_number_slip_clicked()
{
    POS_Dlg_Input input(QStringLiteral("请输入号码牌"), QStringLiteral("输入牌号"), false, nullptr);
    // Anything but 1 from exec counts as a cancel and gives an empty text.
    const QString text = input.exec() == 1 ? input.text() : QString();
    if (text.trimmed().isEmpty())
        return; // cancelled or blank: an earlier choice stays
    // The number is kept as typed, untrimmed.
    numberSlip = text;
    // arg fills the only placeholder, %2, so the button shows its caption, a line break, then the
    // number.
    ui->btn_number_slip->setText(QStringLiteral("号码牌%2").arg(QLatin1Char('\n') + text));
    ui->btn_number_slip->setStyleSheet(CHOSEN_STYLE);
    ui->btn_takeout->setStyleSheet(NOT_CHOSEN_STYLE);
}

void POS_Dlg_Order_Detail::on_btn_takeout_clicked()
{
    // "-1" marks take-away in the value that getNumberSlip returns.
    numberSlip = QStringLiteral("-1");
    ui->btn_number_slip->setText(QStringLiteral("号码牌"));
    ui->btn_number_slip->setStyleSheet(NOT_CHOSEN_STYLE);
    ui->btn_takeout->setStyleSheet(CHOSEN_STYLE);
}
