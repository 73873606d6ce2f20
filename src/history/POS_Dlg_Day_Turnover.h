// The turnover of the orders the recent-orders list shows: the order count, the average per order,
// the receivable total, the discounts by kind and the takings by payment kind, in a dark,
// scrollable window, printed on the main receipt printer as often as asked. The figures are worked
// out once, when the window is built (DayTurnover, widget-free); nothing is read from the database.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace Ui {
class POS_Dlg_Day_Turnover;
}

class POS_Dlg_Day_Turnover : public QDialog
{
    Q_OBJECT

public:
    // orders: the stored contents of the listed orders.
    explicit POS_Dlg_Day_Turnover(QJsonArray orders, QWidget *parent = nullptr);
    ~POS_Dlg_Day_Turnover() override;

    // The sixteen figures the printout is handed.
    QJsonObject getTurnover() const { return turnover; }

private slots:
    void on_btn_cancel_clicked();
    void on_btn_print_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Day_Turnover> ui;
    QJsonObject turnover;
};
