/*
 * Wraps the form's footer widgets around a ReportPaging::PageState. The state decides the totals
 * and the button targets, and the footer writes them into the labels. The typed page and size are
 * read back from the fields each time a target is asked for.
 */
#include "dialogs/PagingFooter.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// Finds a child widget by object name; in debug builds a missing one fails the assertion, which
// names it.
template<class Widget> Widget *part(QWidget *form, const char *name)
{
    auto *widget = form->findChild<Widget *>(QLatin1String(name));
    Q_ASSERT_X(widget, "PagingFooter", name);
    return widget;
}

} // namespace

PagingFooter::PagingFooter(QWidget *form, ReportPaging::Presses presses)
    : m_state(presses)
    , m_pageSize(part<QLineEdit>(form, "lineEdit_pageCount"))
    , m_total(part<QLabel>(form, "label_totalCount"))
    , m_page(part<QLineEdit>(form, "lineEdit_pageNumber"))
    , m_pageCount(part<QLabel>(form, "label_pageTotalNumber"))
{ }

void PagingFooter::reset()
{
    m_pageSize->setText(QStringLiteral("10"));
    setPage(1);
    clear();
}

void PagingFooter::showPage(int page, int total, int pageSize)
{
    // The state is updated first so the labels show the total and page count it derives from total
    // and pageSize.
    m_state.showPage(total, pageSize);
    setPage(page);
    m_total->setText(QString::number(m_state.total()));
    m_pageCount->setText(QString::number(m_state.pageCount()));
}

void PagingFooter::clear()
{
    m_state.clear();
    m_total->setText(QString::number(m_state.total()));
    m_pageCount->setText(QString::number(m_state.pageCount()));
}

void PagingFooter::setPage(int page)
{
    m_page->setText(QString::number(page));
}

QString PagingFooter::sizeText() const
{
    return m_pageSize->text();
}

int PagingFooter::typedSize() const
{
    // toInt gives 0 for empty or non-numeric text, and the targets below then receive 0.
    return m_pageSize->text().toInt();
}

int PagingFooter::typedPage() const
{
    return m_page->text().toInt();
}

std::optional<int> PagingFooter::firstTarget() const
{
    return m_state.first(typedPage());
}

std::optional<int> PagingFooter::previousTarget() const
{
    return m_state.previous(typedPage(), typedSize());
}

std::optional<int> PagingFooter::nextTarget() const
{
    return m_state.next(typedPage(), typedSize());
}

std::optional<int> PagingFooter::lastTarget() const
{
    return m_state.last(typedPage(), typedSize());
}

int PagingFooter::typedTarget() const
{
    return m_state.typed(typedPage(), typedSize());
}
