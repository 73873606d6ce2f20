// The paging footer of a paged list, one for every list that pages (shelf labels, stock, orders
// report, member histories). Each form lays its footer out itself, with the same object names:
// lineEdit_pageCount (the page size typed), label_totalCount, lineEdit_pageNumber (the page
// typed), label_pageTotalNumber, and the buttons btn_first, btn_previous, btn_next, btn_end, whose
// clicked() slots are PagedDialog's. The footer holds the list's page state (the total and page
// count of the last page shown) and shows it; the labels are never read back. The buttons' targets
// come from the page state with the page and page size as typed now. GUI thread.
#pragma once

#include "core/ReportPaging.h"

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

class PagingFooter
{
public:
    // form: the dialog holding the footer's widgets (all must exist).
    PagingFooter(QWidget *form, ReportPaging::Presses presses);

    // The footer as a list opens: page size "10", total "0", page "1" of "1".
    void reset();
    // A page was shown: the page, the list's total and the page size it was asked with.
    void showPage(int page, int total, int pageSize);
    // Nothing shown: total "0", "1" page; the typed page stays.
    void clear();
    // Only the page field: the page asked for.
    void setPage(int page);

    // The page size field's text, for ReportPaging::checkPageSize, and the page size and page as
    // integers (text that is none reads 0).
    QString sizeText() const;
    int typedSize() const;
    int typedPage() const;

    // Where each button goes; nothing when it does nothing.
    std::optional<int> firstTarget() const;
    std::optional<int> previousTarget() const;
    std::optional<int> nextTarget() const;
    std::optional<int> lastTarget() const;
    // Enter in the page or page-size field.
    int typedTarget() const;

private:
    ReportPaging::PageState m_state;
    QLineEdit *m_pageSize;
    QLabel *m_total;
    QLineEdit *m_page;
    QLabel *m_pageCount;
};
