// "标签打印小助手", the shelf-label dialog: the cashier searches the local goods by item number and
// name, pages through the matches, ticks rows and prints one shelf label per ticked row with the
// label template "./PrintLabel.xml" on the system's default printer. The search is
// ShelfLabelSearch's, the paging PagedDialog's, the labels PrintLabel's.
#pragma once

#include "dialogs/PagedDialog.h"

#include <memory>

namespace Ui {
class POS_LabelPrint_Class;
}

class POS_LabelPrint : public PagedDialog
{
    Q_OBJECT

public:
    explicit POS_LabelPrint(QWidget *parent = nullptr);
    ~POS_LabelPrint() override;

    // Fills the list with one page of matches of the two search texts. A database that cannot be
    // read leaves the list empty and says so.
    void findByPage(int page) override;

private slots:
    void on_btn_search_clicked();
    void on_btn_print_clicked();
    void on_btn_cancel_clicked();
    void slot_item_cb_clicked();

private:
    std::unique_ptr<Ui::POS_LabelPrint_Class> ui;
};
