// The orders the cloud holds for this terminal, one page at a time, filtered by a date range, the
// shift, the order number, the member and the salesperson. Opens on today's first page; the
// salespersons come from the shop's clerk list. What is sent, the member choice, the paging steps
// and the row texts come from OrdersReport (widget-free); the window only shows them.
#pragma once

#include "dialogs/PagingFooter.h"
#include "records/ReportRecords.h"

#include <QDialog>
#include <QJsonObject>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_OrdersReport;
}

class POS_Dlg_OrdersReport : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_OrdersReport(QWidget *parent = nullptr);
    ~POS_Dlg_OrdersReport() override;

    // Checks the filters, resolves the member, asks the cloud for page `page` and fills the list.
    void findByPage(int page);
    void fillItem(QTreeWidgetItem *item, OrderReport row);

protected slots:
    void on_btn_search_clicked();
    void on_btn_first_clicked();
    void on_btn_previous_clicked();
    void on_btn_next_clicked();
    void on_btn_end_clicked();
    void on_lineEdit_member_textChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The member filter of a query: the resolved id (possibly empty), or nothing when the query
    // ends here.
    bool resolveMember(QString *memberId);
    void showPage(const QJsonObject &reply);
    void findByPageIf(std::optional<int> page);

    std::unique_ptr<Ui::POS_Dlg_OrdersReport> ui;
    std::unique_ptr<PagingFooter> footer;
};
