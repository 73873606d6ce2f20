#include "history/POS_Dlg_Recent_Orders.h"

#include "core/clock.h"
#include "core/placement.h"
#include "dialogs/POS_Dlg_Message.h"
#include "history/POS_Dlg_Day_Turnover.h"
#include "history/POS_Dlg_Recent_Orders_Detail.h"
#include "history/POS_Dlg_SaleByTime.h"
#include "history/RecentOrders.h"
#include "session/SalesScreenServices.h"
#include "ui_POS_Dlg_Recent_Orders.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const int DETAIL_COLUMN = 6;
const QSize DETAIL_BUTTON_SIZE(100, 35);

// The detail column reads as a button on every row without a widget per row (a month's list holds
// thousands of rows): the button is painted, and a click inside it opens that row's order.
class DetailButtonDelegate : public QStyledItemDelegate
{
public:
    DetailButtonDelegate(std::function<void(const QModelIndex &)> clicked, QObject *parent)
        : QStyledItemDelegate(parent)
        , clicked(std::move(clicked))
    { }

    static QRect buttonRect(const QRect &cell)
    {
        return QRect(cell.topLeft(), DETAIL_BUTTON_SIZE).intersected(cell);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = index.data().toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton
                && buttonRect(option.rect).contains(mouse->pos())) {
                clicked(index);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(const QModelIndex &)> clicked;
};

// A row of the list that shows its order's row, made from the stored content when the tree first
// asks for one of its texts (the tree asks only for the rows it paints).
class OrderItem : public QTreeWidgetItem
{
public:
    explicit OrderItem(std::shared_ptr<const RecentOrders::ListedOrder> order)
        : QTreeWidgetItem(UserType)
        , order(std::move(order))
    { }

    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const RecentOrders::Row &row = order->row();
            switch (column) {
            case 0:
                return row.orderNumber;
            case 1:
                return row.totalAmount;
            case 2:
                return QString::number(row.lineCount);
            case 3:
                return QString::number(row.goodsCount);
            case 4:
                return row.orderTime;
            case 5:
                return row.shiftName;
            case DETAIL_COLUMN:
                return QStringLiteral("查看详情");
            default:
                break;
            }
        } else if (role == Qt::UserRole && column == 0) {
            return QVariant(order->row().order);
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    const std::shared_ptr<const RecentOrders::ListedOrder> order;
};

} // namespace

POS_Dlg_Recent_Orders::POS_Dlg_Recent_Orders(const Clerk &salesPerson, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_Recent_Orders_Class>())
    , salesPerson(salesPerson)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->treeWidget->clear();
    const int widths[] = { 200, 150, 100, 100, 220, 80 };
    for (int column = 0; column < 6; ++column)
        ui->treeWidget->setColumnWidth(column, widths[column]);
    ui->treeWidget->header()->setStretchLastSection(true);
    // One row height for all: the tree then measures one row, not each of a month's orders.
    ui->treeWidget->setUniformRowHeights(true);
    ui->treeWidget->setItemDelegateForColumn(DETAIL_COLUMN,
        new DetailButtonDelegate(
            [this](const QModelIndex &index) { openDetail(index.row()); }, ui->treeWidget));
    const QDate today = PosClock::now().date();
    ui->dateEdit_startDate->setDate(today);
    ui->dateEdit_stopDate->setDate(today);
    ui->btn_search->click();
}

POS_Dlg_Recent_Orders::~POS_Dlg_Recent_Orders() = default;

void POS_Dlg_Recent_Orders::openOnSalesScreen(const Clerk &salesPerson, QWidget *salesScreen)
{
    // Without parent: a frameless sub-window with a parent would be laid into the sales screen
    // instead of standing over it as a window of its own.
    POS_Dlg_Recent_Orders dialog(salesPerson, nullptr);
    centerWidget(salesScreen, &dialog);
    dialog.exec();
    if (salesScreen)
        salesScreen->activateWindow();
}

void POS_Dlg_Recent_Orders::fillOrderList(const RecentOrders::ListedOrders &orders)
{
    ui->treeWidget->clear();
    listed = orders;
    // Built apart and added at once: the tree then lays itself out once, not once a row.
    QList<QTreeWidgetItem *> items;
    items.reserve(listed.size());
    for (const std::shared_ptr<const RecentOrders::ListedOrder> &order : qAsConst(listed))
        items.append(new OrderItem(order));
    ui->treeWidget->addTopLevelItems(items);
}

void POS_Dlg_Recent_Orders::on_btn_sale_clicked()
{
    POS_Dlg_SaleByTime dialog;
    dialog.exec();
}

void POS_Dlg_Recent_Orders::on_btn_search_clicked()
{
    const QDate start = ui->dateEdit_startDate->date();
    const QDate stop = ui->dateEdit_stopDate->date();
    const QString refusal = RecentOrders::checkDateRange(start, stop);
    if (!refusal.isEmpty()) {
        POS_Dlg_Message(QStringLiteral("错误"), refusal).show(POS_Dlg_Message::Yes, true);
        return;
    }
    fillOrderList(RecentOrders::searchOrders(start, stop, salesPerson,
        RecentOrders::shiftCodeOfName(ui->comboBox_shiftType->currentText())));
}

void POS_Dlg_Recent_Orders::openDetail(int row)
{
    const QTreeWidgetItem *item = ui->treeWidget->topLevelItem(row);
    if (!item)
        return;
    POS_Dlg_Recent_Orders_Detail detail(item->data(0, Qt::UserRole).toJsonObject());
    detail.exec();
    activateSalesScreen();
}

void POS_Dlg_Recent_Orders::on_btn_turnover_clicked()
{
    POS_Dlg_Day_Turnover turnover(listedOrders());
    turnover.exec();
    activateWindow();
}

void POS_Dlg_Recent_Orders::on_btn_cancel_clicked()
{
    done(0);
}
