/*
 * Implements the page-size check, row numbering and the paging footer's button targets. PageState
 * records the total and page count through showPage and resets them through clear. Each button
 * method bounds its target by the pages the currently typed size makes, and the Presses mode
 * decides whether a press that would not move returns nothing.
 */
#include "core/ReportPaging.h"

#include "core/helpers.h"

namespace ReportPaging {

const QString PAGE_SIZE_TOO_SMALL = QStringLiteral("每页单据数量最少为1张,请重新设置!");
const QString PAGE_SIZE_TOO_LARGE = QStringLiteral("每页单据数量最多为200张,请重新设置!");

QString checkPageSize(const QString &text, int *size)
{
    *size = text.toInt();
    if (*size < 1)
        return PAGE_SIZE_TOO_SMALL;
    if (*size > 200)
        return PAGE_SIZE_TOO_LARGE;
    return QString();
}

int serialNumber(int p, int size, int index)
{
    // Page 3 with size 20 starts at row number 41 (index 0).
    return (p - 1) * size + index + 1;
}

PageState::PageState(Presses presses)
    : m_presses(presses)
{ }

void PageState::showPage(int total, int pageSize)
{
    m_total = total;
    m_pageCount = ::pageCount(total, pageSize);
}

void PageState::clear()
{
    m_total = 0;
    m_pageCount = 1;
}

int PageState::pagesWith(int typedSize) const
{
    return ::pageCount(m_total, typedSize);
}

std::optional<int> PageState::first(int page) const
{
    if (m_presses == Presses::OnlyWhenTheyMove && page == 1)
        return std::nullopt;
    return 1;
}

std::optional<int> PageState::previous(int page, int typedSize) const
{
    if (page < 2) {
        if (m_presses == Presses::OnlyWhenTheyMove)
            return std::nullopt;
        return 1;
    }
    // On page 5, when the typed size gives only 3 pages, the target is page 3, not 4.
    return qMin(page - 1, pagesWith(typedSize));
}

std::optional<int> PageState::next(int page, int typedSize) const
{
    const int pages = pagesWith(typedSize);
    if (m_presses == Presses::Always)
        return qMax(page < pages ? page + 1 : page, 1);
    // This check uses the page count shown rather than the one from the typed size, as the header
    // describes.
    if (page >= m_pageCount)
        return std::nullopt;
    return qMax(qMin(page + 1, pages), 1);
}

std::optional<int> PageState::last(int page, int typedSize) const
{
    const int pages = pagesWith(typedSize);
    if (m_presses == Presses::OnlyWhenTheyMove && page == pages)
        return std::nullopt;
    return pages;
}

int PageState::typed(int page, int typedSize) const
{
    // Page 9 with 4 pages gives 4; page 0 or a negative page gives 1.
    return qMax(qMin(page, pagesWith(typedSize)), 1);
}

} // namespace ReportPaging
