/*
 * Builds the turnover window from the listed orders. The constructor sums them once with
 * DayTurnover, using the clock's current date, and keeps the resulting turnover object. It then
 * copies each formatted text into its label and takes the shop name from the session. Cancel
 * closes with 0, and each print press hands the kept figures to the main receipt printer.
 */
#include "history/POS_Dlg_Day_Turnover.h"

#include "config/DeviceConfig.h"
#include "core/clock.h"
#include "history/DayTurnoverSummary.h"
#include "printing/ReceiptPrinter.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Day_Turnover.h"

POS_Dlg_Day_Turnover::POS_Dlg_Day_Turnover(QJsonArray orders, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_Day_Turnover>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::SubWindow);

    // The summary is worked out only here. Orders listed after the window opens are not counted
    // until a new window is built.
    const DayTurnover::Summary summary = DayTurnover::summarize(orders, PosClock::now().date());
    // Kept so that printing sends the same figures the labels show, without summing the orders
    // again.
    turnover = summary.turnover;
    const DayTurnover::Texts texts = DayTurnover::texts(summary);
    ui->lbl_revenue_amount->setText(texts.revenue);
    ui->lbl_discount->setText(texts.discount);
    ui->lbl_ticket_amount->setText(texts.ticket);
    ui->lbl_wipe_amount->setText(texts.wipe);
    ui->lbl_prefe_amount->setText(texts.prefe);
    ui->lbl_bank_amount->setText(texts.bank);
    ui->lbl_card_amount->setText(texts.card);
    ui->lbl_cash_amount->setText(texts.cash);
    ui->lbl_mall_amount->setText(texts.mall);
    ui->lbl_alipay_amount->setText(texts.alipay);
    ui->lbl_wechat_amount->setText(texts.wechat);
    ui->lbl_takeout_amount->setText(texts.takeout);
    ui->lbl_point_amount->setText(texts.point);
    ui->lbl_pay_amount->setText(texts.pay);
    const PosSession &session = PosSession::current();
    ui->lbl_shop->setText(session.getPosDetail().getShop().getName());
    ui->lbl_time->setText(texts.time);
    ui->lbl_count->setText(texts.count);
    ui->lbl_per_amount->setText(texts.perAmount);
}

POS_Dlg_Day_Turnover::~POS_Dlg_Day_Turnover() = default;

void POS_Dlg_Day_Turnover::on_btn_cancel_clicked()
{
    done(0);
}

void POS_Dlg_Day_Turnover::on_btn_print_clicked()
{
    // Empty: the system's default printer.
    ReceiptPrinter::printDayTurnover(mainTicketPrinterName(), turnover);
}
