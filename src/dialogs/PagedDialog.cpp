/*
 * Turns the footer's four page buttons into findByPage calls. Each slot asks the footer for its
 * target, and findIf calls the list only when a target is given.
 */
#include "dialogs/PagedDialog.h"

PagedDialog::PagedDialog(ReportPaging::Presses presses, QWidget *parent)
    : QDialog(parent)
    , m_presses(presses)
{ }

PagedDialog::~PagedDialog() = default;

void PagedDialog::setUpFooter()
{
    // The footer looks its widgets up by name, so setupUi must have run.
    m_footer = std::make_unique<PagingFooter>(this, m_presses);
}

void PagedDialog::findIf(std::optional<int> page)
{
    if (page)
        findByPage(*page);
}

void PagedDialog::on_btn_first_clicked()
{
    findIf(m_footer->firstTarget());
}

void PagedDialog::on_btn_previous_clicked()
{
    findIf(m_footer->previousTarget());
}

void PagedDialog::on_btn_next_clicked()
{
    findIf(m_footer->nextTarget());
}

void PagedDialog::on_btn_end_clicked()
{
    findIf(m_footer->lastTarget());
}
