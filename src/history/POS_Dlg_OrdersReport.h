// The orders the cloud holds for this terminal, one page at a time, filtered by a date range, the
// shift, the order number, the member and the salesperson. Opens on today's first page; the
// salespersons come from the shop's clerk list. What is sent, the member choice, the paging steps
// and the row texts come from OrdersReport (widget-free); the window only shows them.
#pragma once

#include "dialogs/PagedDialog.h"
#include "records/ReportRecords.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_OrdersReport;
}

class POS_Dlg_OrdersReport : public PagedDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_OrdersReport(QWidget *parent = nullptr);
    ~POS_Dlg_OrdersReport() override;

    // Checks the filters, resolves the member, asks the cloud for page `page` and fills the list.
    void findByPage(int page) override;
    void fillItem(QTreeWidgetItem *item, OrderReport row);

protected slots:
    void on_btn_search_clicked();
    void on_lineEdit_member_textChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The member filter of a query: the resolved id (possibly empty), or nothing when the query
    // ends here.
    bool resolveMember(QString *memberId);
    void showPage(const QJsonObject &reply);

    std::unique_ptr<Ui::POS_Dlg_OrdersReport> ui;
};
