/*
 * Keeps a QTreeWidget in step with a CartModel. The constructor connects the model's row, subtotal
 * and clear signals to slots that build, refresh or delete top-level rows, so the tree changes
 * when the model signals. Each row has a caption label in column 0, an optional holder of price
 * marks in column 1, the amount text in column 2 and a checkable delete button in column 3. A
 * subtotal is a child item under its row. Selection and button presses are answered by mapping
 * tree items back to top-level indexes, which stand for the model's line indexes.
 */
#include "sales/CartView.h"

#include "orders/memberprice.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holder properties that record which mark was added; their presence is what stops a second copy
// of the same mark.
const char *const COUPON_MARK_PROPERTY = "PROPERTY_COUPON_PRICE";
const char *const MEMBER_MARK_PROPERTY = "PROPERTY_MEMBER_PRICE";
const char *const ROW_PROPERTY = "property_index";

const int MARK_COLUMN_WIDTH = 35;
const int DELETE_COLUMN_WIDTH = 70;
// Floor used only by updateRow; insertRow keeps the measured height as it is.
const int MIN_ROW_HEIGHT = 80;
// Space of a row around its caption.
const int ROW_PADDING = 40;
// A second press within this time deletes the row.
const int DELETE_ARMED_MS = 1000;

// The first picture shows while the button is unchecked and the second while it is checked, that
// is, while it is armed for deletion.
const QString DELETE_BUTTON_STYLE
    = QStringLiteral("QPushButton{border:none;image:url(:/POS/Resource/delete_1.png);}"
                     "QPushButton:checked{image:url(:/POS/Resource/delete_2.png);}"
                     "QPushButton:pressed{background-color:rgb(228, 227, 227);}");

// heightForWidth gives -1 for a label whose height does not depend on its width, and the size
// hint's height is used then.
int labelHeight(QLabel *label, int width)
{
    const int height = label->heightForWidth(width);
    return height >= 0 ? height : label->sizeHint().height();
}

// The picture is stretched to 29 by 18 px without keeping its aspect ratio; the label gets a
// parent only when added to a holder's layout.
QLabel *newMark(const QString &picture)
{
    auto *mark = new QLabel;
    mark->setFixedSize(29, 18);
    mark->setPixmap(
        QPixmap(picture).scaled(mark->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return mark;
}

} // namespace

CartView::CartView(QTreeWidget *tree, CartModel *cart, QObject *deleteReceiver,
    std::function<MemberLevel()> memberLevel)
    : QObject(tree)
    , m_tree(tree)
    , m_cart(cart)
    , m_deleteReceiver(deleteReceiver)
    , m_memberLevel(std::move(memberLevel))
{
    connect(cart, &CartModel::rowInserted, this, &CartView::insertRow);
    connect(cart, &CartModel::rowChanged, this, &CartView::updateRow);
    connect(cart, &CartModel::rowRemoved, this, &CartView::removeRow);
    connect(cart, &CartModel::subtotalChanged, this, &CartView::updateSubtotal);
    connect(cart, &CartModel::cleared, this, &CartView::clearRows);
}

// For "12.50" the text is 132 dashes, the caption word, "12.50" and 9 dashes.
QString CartView::subtotalCaption(const QString &amountText)
{
    return QString(132, QLatin1Char('-')) + QStringLiteral("分单合计：") + amountText
        + QString(9, QLatin1Char('-'));
}

QTreeWidgetItem *CartView::row(int index) const
{
    return m_tree->topLevelItem(index);
}

int CartView::indexOf(QTreeWidgetItem *item) const
{
    return item ? m_tree->indexOfTopLevelItem(item) : -1;
}

// Stays the default CartSelection when nothing is selected. Only the first selected item counts; a
// child item is a subtotal row and reports its parent's index.
CartSelection CartView::selection() const
{
    CartSelection selection;
    const QList<QTreeWidgetItem *> items = m_tree->selectedItems();
    if (items.isEmpty())
        return selection;
    QTreeWidgetItem *first = items.first();
    if (first->parent()) {
        selection.kind = CartSelection::Subtotal;
        selection.row = indexOf(first->parent());
    } else {
        selection.kind = CartSelection::Line;
        selection.row = indexOf(first);
    }
    return selection;
}

int CartView::selectedRow() const
{
    const CartSelection current = selection();
    return current.kind == CartSelection::Line ? current.row : -1;
}

// NoUpdate moves the current item without touching the selection, and clearSelection then leaves
// this row as the only one selected. An index out of range does nothing.
void CartView::select(int index)
{
    QTreeWidgetItem *item = row(index);
    if (!item)
        return;
    m_tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    m_tree->clearSelection();
    item->setSelected(true);
}

void CartView::scrollTo(int index)
{
    QTreeWidgetItem *item = row(index);
    if (item && m_tree->verticalScrollBar()->isVisible())
        m_tree->scrollToItem(item);
}

// The section size can be 0 before the header is laid out; the column width is used then.
int CartView::captionWidth() const
{
    const int width = m_tree->header()->sectionSize(0);
    return width > 0 ? width : m_tree->columnWidth(0);
}

bool CartView::showsMemberPrice(const OrderLineCreateRequest &line) const
{
    // Without a level function, the default MemberLevel decides whether the member-price mark
    // shows.
    return isMemberPriceLine(m_memberLevel ? m_memberLevel() : MemberLevel(), line);
}

QWidget *CartView::newMarkHolder(QTreeWidgetItem *item, int height)
{
    auto *holder = new QWidget;
    holder->setFixedSize(MARK_COLUMN_WIDTH, height);
    // Zero margins and a vertical layout stack the coupon and member marks in one 35 px column.
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree->setItemWidget(item, 1, holder); // a holder it replaces is deleted later
    return holder;
}

void CartView::addPriceMark(QTreeWidgetItem *item, const char *kind)
{
    // Reuses the row's holder; without one, a holder 60 px high is made here whatever the row's
    // height.
    QWidget *holder = m_tree->itemWidget(item, 1);
    if (!holder)
        holder = newMarkHolder(item, 60);
    const bool coupon = qstrcmp(kind, "COUPON") == 0;
    const char *property = coupon ? COUPON_MARK_PROPERTY : MEMBER_MARK_PROPERTY;
    // The stored mark pointer marks this kind as present, so a second call for the same holder
    // adds nothing; a fresh holder starts without either property.
    if (holder->property(property).isValid())
        return;
    QLabel *mark = newMark(coupon ? QStringLiteral(":/POS/Resource/price_coupon.png")
                                  : QStringLiteral(":/POS/Resource/price_member.png"));
    holder->setProperty(property, QVariant::fromValue(static_cast<QObject *>(mark)));
    holder->layout()->addWidget(mark);
}

void CartView::insertRow(int index)
{
    // The row index equals the model's line index, which every other method relies on.
    const OrderLineCreateRequest line = m_cart->line(index);
    auto *item = new QTreeWidgetItem;
    m_tree->insertTopLevelItem(index, item);
    item->setData(0, LINE_ROLE, line.toJsonObject());

    const int width = captionWidth();
    auto *caption = new QLabel;
    caption->setWordWrap(true);
    caption->setMargin(5);
    caption->setFixedWidth(width);
    caption->setText(CartModel::captionText(line));
    // Height is the wrapped caption's height plus 40 px. For example, a 50 px caption gives a 90
    // px row, and that height also sizes the mark holder and the delete button.
    const int height = labelHeight(caption, width) + ROW_PADDING;
    m_tree->setItemWidget(item, 0, caption);
    item->setSizeHint(0, QSize(width, height));

    // A holder is made only when at least one mark applies. The amount text and the colours of
    // column 2 are set by updateRow, not here.
    if (line.hasPromotionObjectId() || showsMemberPrice(line)) {
        newMarkHolder(item, height);
        if (line.hasPromotionObjectId())
            addPriceMark(item, "COUPON");
        if (showsMemberPrice(line))
            addPriceMark(item, "MEMBER");
    }
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("btn_delete"));
    button->setFlat(true);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(DELETE_COLUMN_WIDTH, height);
    button->setStyleSheet(DELETE_BUTTON_STYLE);
    button->setProperty(ROW_PROPERTY, QVariant::fromValue(static_cast<void *>(item)));
    // This is a string-based connection: the slot name is resolved at run time, so a receiver
    // without slot_order_line_deleted() only produces a runtime warning.
    connect(button, SIGNAL(clicked()), m_deleteReceiver, SLOT(slot_order_line_deleted()));
    m_tree->setItemWidget(item, 3, button);
    item->setSizeHint(3, QSize(DELETE_COLUMN_WIDTH, height));
}

void CartView::updateRow(int index)
{
    QTreeWidgetItem *item = row(index);
    if (!item)
        return;
    // Refreshes the JSON copy so that code reading the tree sees the model's current line.
    const OrderLineCreateRequest line = m_cart->line(index);
    item->setData(0, LINE_ROLE, line.toJsonObject());

    auto *caption = qobject_cast<QLabel *>(m_tree->itemWidget(item, 0));
    // A row whose column-0 widget is missing or is not a label gets a new wrapping caption.
    if (!caption) {
        caption = new QLabel;
        caption->setWordWrap(true);
        caption->setMargin(5);
        m_tree->setItemWidget(item, 0, caption);
    }
    caption->setText(CartModel::captionText(line));
    const int width = captionWidth();
    caption->setFixedWidth(width);
    // For example, a 30 px caption gives 70, which is raised to 80.
    const int height = qMax(MIN_ROW_HEIGHT, labelHeight(caption, width) + ROW_PADDING);
    item->setSizeHint(0, QSize(width, height));

    // An existing holder is replaced by one of the new height that has no mark properties, so only
    // the marks that still apply are added again below. A row without a holder gets one from
    // addPriceMark only when a mark applies.
    if (m_tree->itemWidget(item, 1))
        newMarkHolder(item, height);
    if (line.hasPromotionObjectId())
        addPriceMark(item, "COUPON");
    if (showsMemberPrice(line))
        addPriceMark(item, "MEMBER");

    // The caption turns red for a line with a remark; the amount turns red for a repriced line.
    caption->setStyleSheet(CartModel::hasRemark(line)
            ? QStringLiteral("font: 16px '微软雅黑';\ncolor: red;")
            : QStringLiteral("font: 16px '微软雅黑';\ncolor: white;"));
    item->setForeground(2, CartModel::isRepriced(line) ? Qt::red : Qt::white);
    item->setText(2, CartModel::amountText(line, m_cart->lowestPriceApplied(index)));
}

void CartView::removeRow(int index)
{
    // takeTopLevelItem returns null for an index out of range, and deleting null does nothing.
    delete m_tree->takeTopLevelItem(index);
}

void CartView::clearRows()
{
    m_tree->clear();
}

void CartView::updateSubtotal(int index)
{
    QTreeWidgetItem *item = row(index);
    if (!item)
        return;
    // Earlier subtotal children are deleted first, so repeated signals leave at most one subtotal
    // row.
    qDeleteAll(item->takeChildren());
    if (!m_cart->hasSubtotal(index))
        return;
    auto *child = new QTreeWidgetItem(item);
    auto *label = new QLabel(subtotalCaption(m_cart->subtotalText(index)));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label spans the whole tree width, not just column 0; expanding the parent makes it
    // visible.
    label->setFixedWidth(m_tree->width());
    m_tree->setItemWidget(child, 0, label);
    item->setExpanded(true);
}

int CartView::rowOfButton(const QPushButton *button) const
{
    if (!button)
        return -1;
    // A linear scan of column 3. Indexes shift as rows come and go, so a row is found by its
    // button rather than remembered.
    for (int index = 0; index < m_tree->topLevelItemCount(); ++index) {
        if (m_tree->itemWidget(m_tree->topLevelItem(index), 3) == button)
            return index;
    }
    return -1;
}

bool CartView::isDeleteArmed(int index) const
{
    QTreeWidgetItem *item = row(index);
    return item && item->data(3, DELETE_ARMED_ROLE).toBool();
}

bool CartView::pressDelete(QPushButton *button)
{
    const int index = rowOfButton(button);
    if (index < 0)
        return false;
    // The armed flag lives in the item's data. Deletion goes through the model, and the tree row
    // disappears when the model signals rowRemoved.
    if (isDeleteArmed(index)) {
        m_cart->deleteLine(index);
        return true;
    }
    row(index)->setData(3, DELETE_ARMED_ROLE, true);
    button->setChecked(true);
    // Disarmed after a second unless the row went meanwhile (its button goes with it).
    const QPointer<QPushButton> armed(button);
    // The view is the timer's context, so the timer does not fire once the view is gone. The
    // QPointer becomes null if the button was deleted, and rowOfButton then gives -1. The row is
    // looked up again because its index may have moved during the second.
    QTimer::singleShot(DELETE_ARMED_MS, this, [this, armed] {
        const int now = rowOfButton(armed.data());
        if (now < 0)
            return;
        armed->setChecked(false);
        row(now)->setData(3, DELETE_ARMED_ROLE, false);
    });
    return false;
}
