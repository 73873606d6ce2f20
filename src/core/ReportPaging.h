// What the paged lists (reports, stock, member histories, shelf labels) share: the page size a
// cashier may set (1 to 200 rows), the number a listed row shows, and the page state behind the
// paging footer.
#pragma once

#include <QString>
#include <optional>

namespace ReportPaging {

extern const QString PAGE_SIZE_TOO_SMALL; // "每页单据数量最少为1张,请重新设置!"
extern const QString PAGE_SIZE_TOO_LARGE; // "每页单据数量最多为200张,请重新设置!"

// The page size a field's text gives (text that is no integer reads 0) in *size, and why it is
// refused (one of the texts above; empty when it lies within 1 to 200).
QString checkPageSize(const QString &text, int *size);

// The number column 0 shows for the row at `index` (from 0) of page p with page size `size`.
int serialNumber(int p, int size, int index);

// How the paging buttons of a list act.
enum class Presses {
    // A button that would not move does nothing: 首页 on page 1, 上一页 below page 2, 下一页 on
    // or beyond the page count shown, 尾页 on the last page.
    OnlyWhenTheyMove,
    // Every button asks for a page, the one shown included.
    Always,
};

// The state of a paged list: the total and page count of the last page shown, kept here rather
// than read back from the footer's labels. The page number and the page size are what the cashier
// typed into the footer now and are passed in; a page size edited since the last page counts for
// the targets (the page count it gives bounds them), while 下一页 in OnlyWhenTheyMove acts on the
// page count shown. Targets are pages from 1; nothing means the button does nothing.
class PageState
{
public:
    explicit PageState(Presses presses = Presses::OnlyWhenTheyMove);

    // A page arrived: the list's total rows and the page size it was asked with.
    void showPage(int total, int pageSize);
    // Nothing shown: no rows, one page.
    void clear();

    int total() const { return m_total; }
    // The page count shown: of the last page's total and page size; 1 for none.
    int pageCount() const { return m_pageCount; }
    // The pages the total makes with the page size typed now.
    int pagesWith(int typedSize) const;

    std::optional<int> first(int page) const;
    std::optional<int> previous(int page, int typedSize) const;
    std::optional<int> next(int page, int typedSize) const;
    std::optional<int> last(int page, int typedSize) const;
    // Enter in the page or page-size field: the typed page within the pages, at least 1.
    int typed(int page, int typedSize) const;

private:
    Presses m_presses;
    int m_total = 0;
    int m_pageCount = 1;
};

} // namespace ReportPaging
