// One order stored on this till, full screen: its lines, its totals by kind of payment, the member,
// the remarks and the points earned. From here the cashier returns the whole order (not offered
// for a stored return), reprints the receipt, or prints the goods label of one line. Everything
// shown comes from the stored content handed in; the texts and the rebuilt lines are worked out by
// OrderDetail (widget-free).
//
// exec(): 0 from 返回 or Esc; 1 after a reprint or a stored return.
#pragma once

#include "records/OrderRecords.h"

#include <QDialog>
#include <QJsonObject>
#include <QVector>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_Recent_Orders_Detail_Class;
}

class POS_Dlg_Recent_Orders_Detail : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Recent_Orders_Detail(const QJsonObject &order);
    ~POS_Dlg_Recent_Orders_Detail() override;

    // The lines rebuilt from the stored lines, in order: what the reprint prints.
    QVector<OrderLineCreateRequest> rebuiltLines() const { return lines; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void on_btn_cancel_clicked();
    void on_btn_return_clicked();
    void on_btn_print_clicked();
    void on_verticalSlider_valueChanged(int value);
    void on_treewg_detailed_itemChanged(QTreeWidgetItem *item, int column);
    void slot_contentsChanged();
    void slot_btn_print_label();

private:
    void fillLines();

    const QJsonObject order;
    QVector<OrderLineCreateRequest> lines;
    std::unique_ptr<Ui::POS_Dlg_Recent_Orders_Detail_Class> ui;
};
