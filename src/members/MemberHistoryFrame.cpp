/*
 * Builds a member history dialog. The constructor lays out a head bar of labels whose titles and
 * stretches come from MemberHistory, sets up the paging footer and fetches page 1 at once.
 * findByPage is the one path to a page. It passes the footer's size text and the frame itself, as
 * the MemberFormScreen, to MemberHistory::fetchPage. Each row then becomes a tree item that keeps
 * its JSON. resizeEvent keeps the tree's sections as wide as the head labels, so the list lines up
 * under the bar.
 */
#include "members/MemberHistoryFrame.h"

#include "ui_MemberHistoryFrame.h"

#include <QHeaderView>
#include <QLabel>

using MemberHistory::Kind;

namespace {

// The head bar's label names per column, as the lists have always named them.
QStringList headLabelNames(Kind kind)
{
    // Each list must have as many names as columnTitles has titles for that kind, since the
    // constructor reads names.at(column) for every title.
    switch (kind) {
    case Kind::Points:
        return { "label_serialNumber", "label_time", "label_pointDebit", "label_pointBalance",
            "label_operator", "label_remark" };
    case Kind::Spending:
        return { "label_serialNumber", "label_time", "label_orderAmount", "label_cashier",
            "label_type", "label_remark" };
    case Kind::Balance:
        break;
    }
    return { "label_serialNumber", "label_time", "label_moneyDebit", "label_moneyBalance",
        "label_type", "label_isOpenInvoice", "label_remark" };
}

// The row's object under column 0, for whoever inspects the list.
const int ROW_ROLE = Qt::UserRole + 1;

} // namespace

MemberHistoryFrame::MemberHistoryFrame(Kind kind, const QString &memberId, const QString &formName,
    const QString &title, QWidget *parent)
    : PagedDialog(ReportPaging::Presses::OnlyWhenTheyMove, parent)
    , m_kind(kind)
    , m_memberId(memberId)
    , ui(std::make_unique<Ui::MemberHistoryFrame>())
{
    ui->setupUi(this);
    setObjectName(formName);
    setWindowTitle(title);
    // Masks out only the window type bits and replaces them with Tool. The other window flags stay
    // as they were.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);

    const QStringList titles = MemberHistory::columnTitles(kind);
    const QStringList names = headLabelNames(kind);
    const QVector<int> stretches = MemberHistory::columnStretches(kind);
    ui->treeWidget->setColumnCount(titles.size());
    ui->treeWidget->setHeaderLabels(titles);
    // names and stretches are indexed up to the title count, so a shorter list would put at() out
    // of range.
    for (int column = 0; column < titles.size(); ++column) {
        auto *label = new QLabel(titles.at(column), ui->widget_listHead);
        label->setObjectName(names.at(column));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The spending list's type label alone gets a 60-pixel minimum width.
        if (kind == Kind::Spending && names.at(column) == QLatin1String("label_type"))
            label->setMinimumWidth(60);
        ui->layout_listHead->addWidget(label, stretches.at(column));
        m_headLabels.append(label);
    }

    // The footer must be set up and reset before the first fetch, because findByPage reads the
    // page size from footer().sizeText().
    setUpFooter();
    footer().reset();
    ui->treeWidget->clear();
    findByPage(1);
}

MemberHistoryFrame::~MemberHistoryFrame() = default;

void MemberHistoryFrame::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Copies each head label's laid-out width to the tree section of the same index. This works
    // because one label was made per column.
    for (int column = 0; column < m_headLabels.size(); ++column)
        ui->treeWidget->header()->resizeSection(column, m_headLabels.at(column)->width());
}

void MemberHistoryFrame::findByPage(int pageNumber)
{
    // The list is cleared before the fetch, so a failed fetch leaves it empty while the footer
    // still shows the last page.
    ui->treeWidget->clear();
    const std::optional<MemberHistory::Page> page
        = MemberHistory::fetchPage(*this, m_kind, m_memberId, footer().sizeText(), pageNumber);
    // Called after the waiting dialog and any message have closed, whether the fetch succeeded or
    // not.
    activateWindow();
    if (!page)
        return; // the paging bar keeps the last page's figures
    footer().showPage(page->pageNumber, page->total, page->pageSize);
    for (int i = 0; i < page->rows.size(); ++i) {
        QStringList texts = MemberHistory::rowTexts(m_kind, page->rows.at(i));
        // rowTexts leaves column 0 empty, and the serial fills it here.
        texts[0] = QString::number(page->serialOf(i));
        auto *item = new QTreeWidgetItem(ui->treeWidget, texts);
        // The whole row object, not just its texts, is kept on the item.
        item->setData(0, ROW_ROLE, page->rows.at(i));
    }
}

void MemberHistoryFrame::on_lineEdit_pageCount_returnPressed()
{
    // Return in either footer field asks for the page the footer reads as typed.
    findByPage(footer().typedTarget());
}

void MemberHistoryFrame::on_lineEdit_pageNumber_returnPressed()
{
    findByPage(footer().typedTarget());
}

// Each subclass only fixes the kind, the object name and the window title.
POS_Dlg_Detail::POS_Dlg_Detail(const QString &memberId, QWidget *parent)
    : MemberHistoryFrame(Kind::Balance, memberId, QStringLiteral("POS_Dlg_Detail"),
        QStringLiteral("金额消费查询"), parent)
{ }

POS_Dlg_VIP_PointSearch::POS_Dlg_VIP_PointSearch(const QString &memberId, QWidget *parent)
    : MemberHistoryFrame(Kind::Points, memberId, QStringLiteral("POS_Dlg_VIP_PointSearch"),
        QStringLiteral("积分查询"), parent)
{ }

POS_Dlg_VIP_SpendSearch::POS_Dlg_VIP_SpendSearch(const QString &memberId, QWidget *parent)
    : MemberHistoryFrame(Kind::Spending, memberId, QStringLiteral("POS_Dlg_VIP_SpendSearch"),
        QStringLiteral("消费情况查询"), parent)
{ }
