// A dialog that lists one page at a time under the paging footer (shelf labels, stock, orders
// report, member histories). The footer's buttons are connected by name to the slots below, which
// ask the list for the page the footer's state gives; each list says how a page is found. The form
// must hold the footer's widgets (see PagingFooter); call setUpFooter() right after setupUi.
// GUI thread.
#pragma once

#include "dialogs/PagingFooter.h"

#include <QDialog>
#include <memory>
#include <optional>

class PagedDialog : public QDialog
{
    Q_OBJECT

public:
    ~PagedDialog() override;

    // Asks for page `page` (from 1) and shows it.
    virtual void findByPage(int page) = 0;

protected:
    PagedDialog(ReportPaging::Presses presses, QWidget *parent);

    // Binds the footer to the form's widgets (its reset() shows it as a list opens).
    void setUpFooter();
    PagingFooter &footer() const { return *m_footer; }

protected slots:
    void on_btn_first_clicked();
    void on_btn_previous_clicked();
    void on_btn_next_clicked();
    void on_btn_end_clicked();

private:
    void findIf(std::optional<int> page);

    ReportPaging::Presses m_presses;
    std::unique_ptr<PagingFooter> m_footer;
};
