// The till's own history of finished orders: the orders stored on this till within a date range
// (at most one month), optionally of one work shift and, when the sales screen has a sales person
// chosen, of that sales person only, newest first. Each row opens the stored-order detail (reprint,
// labels, whole-order return); the turnover button sums up exactly the listed orders, and
// 查看零售情况 opens the sales by time. It opens with today's orders; a return made from the detail
// shows after the next search.
//
// What is listed comes from RecentOrders (widget-free); the window only shows it.
#pragma once

#include "history/RecentOrders.h"
#include "records/LoginRecords.h"

#include <QDialog>
#include <QJsonArray>
#include <memory>

namespace Ui {
class POS_Dlg_Recent_Orders_Class;
}

class POS_Dlg_Recent_Orders : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Recent_Orders(const Clerk &salesPerson, QWidget *parent = nullptr);
    ~POS_Dlg_Recent_Orders() override;

    // Opens the list from the sales screen: modal, centred on it, with its chosen sales person
    // (an empty record when none is chosen); the sales screen takes the keyboard back afterwards.
    static void openOnSalesScreen(const Clerk &salesPerson, QWidget *salesScreen);

    // Rebuilds the rows and the listed orders from the orders of the list.
    void fillOrderList(const RecentOrders::ListedOrders &orders);
    // The stored contents of the rows shown, in row order.
    QJsonArray listedOrders() const { return RecentOrders::listedOrders(listed); }

protected slots:
    void on_btn_turnover_clicked();
    void on_btn_cancel_clicked();
    void on_btn_search_clicked();
    void on_btn_sale_clicked();

private:
    // The row's detail button: the stored-order detail of that row's order.
    void openDetail(int row);

    std::unique_ptr<Ui::POS_Dlg_Recent_Orders_Class> ui;
    const Clerk salesPerson;
    RecentOrders::ListedOrders listed;
};
