/*
 * Confirms a return built from the cart. The constructor copies the head, lines and refund
 * payments, lists the lines read-only with the head's revenue amount as the total, and hides the
 * inputs that only a whole-order return uses. On confirm, the sale's date, the typed amount and
 * the remark go to CartReturn::confirm together with the copied head, lines and payments. Only a
 * confirmation that CartReturn accepts ends the dialog with 1.
 */
#include "history/POS_Dlg_Return_Order.h"

#include "core/helpers.h"
#include "core/placement.h"
#include "history/CartReturn.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Return_Order.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>

POS_Dlg_Return_Order::POS_Dlg_Return_Order(const OrderHeadCreateRequest &head,
    const QVector<OrderLineCreateRequest> &lines, const QVector<PaymentLineCreateRequest> &payments,
    QWidget *parent)
    : QDialog(parent)
    , head(head)
    , lines(lines)
    , payments(payments)
    , ui(std::make_unique<Ui::POS_Dlg_Return_Order_Class>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    centerWidget(nullptr, this);

    const PosSession &session = PosSession::current();
    const PosSetting setting = session.getPosDetail().getSetting();
    // The rounding button stays only when rounding is enabled and more-type return amounts are
    // not; any other combination hides it.
    if (setting.getEnableMoreTypeReturnAmount() || !setting.getEnableRound())
        ui->btn_wipe->hide();

    fillLines();

    // A sign ("-" or "+"), digits, at most two decimals.
    ui->ledt_ori_amount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[-+]?\\d*([.]\\d{0,2})?$")), ui->ledt_ori_amount));
    // A partial return asks for neither the sale's date nor its amount.
    if (head.getReturnType() != QLatin1String("ALL")) {
        // The date and the sale's amount stay in the form but hidden, so their values are still
        // passed to confirm.
        ui->dateEdit->hide();
        ui->wg_all->hide();
    }
}

POS_Dlg_Return_Order::~POS_Dlg_Return_Order() = default;

void POS_Dlg_Return_Order::fillLines()
{
    QTreeWidget *tree = ui->treewg_detailed;
    for (int column = 0; column <= 4; ++column)
        tree->header()->setSectionResizeMode(column, QHeaderView::Stretch);
    for (const OrderLineCreateRequest &line : lines) {
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, line.getItemName());
        item->setText(1, line.getQuantityText(2));
        item->setText(2, formatMoney(line.getListPrice()));
        item->setText(3, formatMoney(line.getUnitPrice()));
        // The trailing spaces keep the right-aligned amount clear of the column's right edge.
        item->setText(4, formatMoney(line.getAmount()) + QStringLiteral("     "));
        for (int column = 1; column <= 4; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    const int rows = tree->topLevelItemCount();
    ui->lbl_item_count->setText(QStringLiteral("订单数：%1").arg(rows));
    // The total is the head's revenue amount, not a sum of the listed line amounts.
    ui->lbl_total_amount->setText(head.getRevenueAmount().text());
    ui->verticalSlider->setMaximum(rows);
    ui->verticalSlider->setValue(0);
    tree->verticalScrollBar()->setMaximum(rows);
    tree->verticalScrollBar()->setValue(0);
}

void POS_Dlg_Return_Order::on_btn_wipe_clicked() { }

void POS_Dlg_Return_Order::on_btn_return_clicked()
{
    // -1 is the back button's result, kept apart from cancel (2) and Esc (0).
    done(-1);
}

void POS_Dlg_Return_Order::on_btn_cancel_clicked()
{
    done(2);
}

void POS_Dlg_Return_Order::on_btn_ok_clicked()
{
    const CartReturn::Inputs inputs { ui->dateEdit->date(), ui->ledt_ori_amount->text(),
        ui->txtedt_remarks->toPlainText() };
    // A refused confirmation leaves the dialog open, so the inputs can be corrected and confirmed
    // again.
    if (CartReturn::confirm(head, lines, payments, inputs))
        done(1);
}

void POS_Dlg_Return_Order::on_verticalSlider_valueChanged(int value)
{
    ui->treewg_detailed->verticalScrollBar()->setValue(value);
}
