#include "history/POS_Dlg_Recent_Orders.h"

#include "core/clock.h"
#include "core/placement.h"
#include "dialogs/POS_Dlg_Message.h"
#include "history/POS_Dlg_Day_Turnover.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/POS_Dlg_SaleByTime.h"
#include "history/RecentOrders.h"
#include "session/SalesScreenServices.h"
#include "ui_POS_Dlg_Recent_Orders.h"

#include <QPushButton>

POS_Dlg_Recent_Orders::POS_Dlg_Recent_Orders(const Clerk &salesPerson, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_Recent_Orders_Class>())
    , salesPerson(salesPerson)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->treeWidget->clear();
    const int widths[] = { 200, 150, 100, 100, 220, 80 };
    for (int column = 0; column < 6; ++column)
        ui->treeWidget->setColumnWidth(column, widths[column]);
    ui->treeWidget->header()->setStretchLastSection(true);
    const QDate today = PosClock::now().date();
    ui->dateEdit_startDate->setDate(today);
    ui->dateEdit_stopDate->setDate(today);
    ui->btn_search->click();
}

POS_Dlg_Recent_Orders::~POS_Dlg_Recent_Orders() = default;

void POS_Dlg_Recent_Orders::openOnSalesScreen(const Clerk &salesPerson, QWidget *salesScreen)
{
    POS_Dlg_Recent_Orders dialog(salesPerson, salesScreen);
    centerWidget(salesScreen, &dialog);
    dialog.exec();
    if (salesScreen)
        salesScreen->activateWindow();
}

void POS_Dlg_Recent_Orders::fillOrderList(const QJsonArray &rows)
{
    ui->treeWidget->clear();
    const QVector<RecentOrders::Row> listed = RecentOrders::listRows(
        rows, RecentOrders::shiftCodeOfName(ui->comboBox_shiftType->currentText()));
    orders = RecentOrders::listedOrders(listed);
    for (const RecentOrders::Row &row : listed) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        item->setData(0, Qt::UserRole, row.order);
        item->setText(0, row.orderNumber);
        item->setText(1, row.totalAmount);
        item->setText(2, QString::number(row.lineCount));
        item->setText(3, QString::number(row.goodsCount));
        item->setText(4, row.orderTime);
        item->setText(5, row.shiftName);
        auto *cell = new QWidget;
        auto *detail = new QPushButton(QStringLiteral("查看详情"), cell);
        detail->setObjectName(QStringLiteral("btn_detail"));
        detail->setGeometry(0, 0, 100, 35);
        connect(
            detail, &QPushButton::clicked, this, &POS_Dlg_Recent_Orders::slot_btn_detail_clicked);
        ui->treeWidget->setItemWidget(item, 6, cell);
    }
}

void POS_Dlg_Recent_Orders::on_btn_sale_clicked()
{
    POS_Dlg_SaleByTime dialog;
    dialog.exec();
}

void POS_Dlg_Recent_Orders::on_btn_search_clicked()
{
    const QDate start = ui->dateEdit_startDate->date();
    const QDate stop = ui->dateEdit_stopDate->date();
    const QString refusal = RecentOrders::checkDateRange(start, stop);
    if (!refusal.isEmpty()) {
        POS_Dlg_Message(QStringLiteral("错误"), refusal).show(POS_Dlg_Message::Yes, true);
        return;
    }
    fillOrderList(RecentOrders::findOrders(start, stop, salesPerson));
}

void POS_Dlg_Recent_Orders::slot_btn_detail_clicked()
{
    const QWidget *button = qobject_cast<QWidget *>(sender());
    for (int i = 0; button && i < ui->treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ui->treeWidget->topLevelItem(i);
        if (ui->treeWidget->itemWidget(item, 6) != button->parentWidget())
            continue;
        POS_Dlg_Recent_Orders_Detail detail(item->data(0, Qt::UserRole).toJsonObject());
        detail.exec();
        activateSalesScreen();
        return;
    }
}

void POS_Dlg_Recent_Orders::on_btn_turnover_clicked()
{
    POS_Dlg_Day_Turnover turnover(orders);
    turnover.exec();
    activateWindow();
}

void POS_Dlg_Recent_Orders::on_btn_cancel_clicked()
{
    done(0);
}
