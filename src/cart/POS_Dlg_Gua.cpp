/*
 * Shows the held orders that HeldOrderList returns for one shift and user, loads the clicked
 * order's lines and member, and fills a detail tree with them for the caller to take after exec().
 * chosenId, orderLines and member are the state that 确定, 删除 and 打印 work on:
 * on_treeWidget_itemClicked fills them and clearChosen empties them. Clicking a row, showFirstRow
 * and the arrow keys all load an order through on_treeWidget_itemClicked, which also sets the
 * picked held-order number. The keyboard grab is released around each message box, in done() and
 * in the destructor.
 */
#include "cart/POS_Dlg_Gua.h"

#include "cart/HeldOrderList.h"
#include "cart/HeldOrderPrinting.h"
#include "config/DeviceConfig.h"
#include "core/placement.h"
#include "dialogs/POS_Dlg_Message.h"
#include "orders/HeldOrderContent.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Gua.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace {

const int ID_ROLE = Qt::UserRole; // list rows: the row's ID
const int LINE_ROLE = Qt::UserRole + 1; // detail rows: the line's JSON object

QString money(double value)
{
    // Two decimals: 12.5 becomes "12.50".
    return QString::number(value, 'f', 2);
}

} // namespace

POS_Dlg_Gua::POS_Dlg_Gua(QWidget *parent)
    : POS_Dlg_Gua(PosSession::current().getShiftType(),
        PosSession::current().getPassport().getUserId(), parent)
{ }

POS_Dlg_Gua::POS_Dlg_Gua(const QString &shiftType, const QString &userId, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Gua_Class())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the size falls back to 1024×768. The dialog takes 80% of each side,
    // which is 819×614 in that case.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    setFixedSize(int(screenSize.width() * 0.8), int(screenSize.height() * 0.8));
    centerWidget(nullptr, this);

    ui->treeWidget->clear();
    ui->treewg_detailed->clear();
    // The six detail columns scale their base widths by r. On a 1024-wide screen r = (512 - 40) /
    // 410 ≈ 1.15, so the name column gets 115 pixels.
    const float r = float((screenSize.width() / 2 - 40) / 410.0);
    const int widths[] = { 30, 100, 50, 65, 65, 60 };
    for (int column = 0; column < 6; ++column)
        ui->treewg_detailed->setColumnWidth(column, int(r * widths[column]));

    for (const HeldOrderList::Entry &entry :
        HeldOrderList::entries(shiftType, userId, &m_loadError)) {
        auto *item = new QTreeWidgetItem(ui->treeWidget);
        item->setText(0, entry.number);
        item->setData(0, ID_ROLE, entry.id);
    }
    // Selecting the first row at once fills the details and chosenId, so 确定 right after opening
    // takes the first order.
    showFirstRow();
    ui->btn_print->setVisible(isSecondTicketPrintHeldOrders());
    grabKeyboard();
}

POS_Dlg_Gua::~POS_Dlg_Gua()
{
    releaseKeyboard();
}

int POS_Dlg_Gua::getGuadanCount()
{
    return HeldOrderList::count(
        PosSession::current().getShiftType(), PosSession::current().getPassport().getUserId());
}

void POS_Dlg_Gua::done(int result)
{
    releaseKeyboard();
    QDialog::done(result);
}

void POS_Dlg_Gua::reject()
{
    // Closing the window goes through 取消, so it returns -1 and clears the picked held-order number
    // instead of ending with QDialog's 0.
    ui->btn_cancel->click();
}

void POS_Dlg_Gua::showFirstRow()
{
    QTreeWidgetItem *first = ui->treeWidget->topLevelItem(0);
    if (!first)
        return;
    ui->treeWidget->clearSelection();
    // The order is loaded before the row becomes current and selected.
    on_treeWidget_itemClicked(first, 0);
    ui->treeWidget->setCurrentItem(first);
    first->setSelected(true);
}

void POS_Dlg_Gua::clearChosen()
{
    // With chosenId at 0, 确定 removes nothing from the table and returns no lines.
    member = NativeMember(QJsonObject());
    chosenId = 0;
    orderLines.clear();
    ui->treewg_detailed->clear();
}

void POS_Dlg_Gua::showError(const QString &what, const QString &error)
{
    // The grab is dropped so the message box can take keys, and it is taken back once the box
    // closes.
    releaseKeyboard();
    POS_Dlg_Message(QStringLiteral("错误"), what + error).show(POS_Dlg_Message::Yes, true);
    grabKeyboard();
}

void POS_Dlg_Gua::on_treeWidget_itemClicked(QTreeWidgetItem *item, int)
{
    // The details are cleared first, so a null item or an order that is gone leaves no lines. In
    // the second case chosenId still becomes the clicked id.
    orderLines.clear();
    ui->treewg_detailed->clear();
    if (!item)
        return;
    chosenId = item->data(0, ID_ROLE).toULongLong();
    const std::optional<HeldOrderList::Order> held = HeldOrderList::order(chosenId);
    if (!held)
        return;
    HeldOrderContent::setPickedHeldOrderNumber(held->number);
    orderLines = held->lines;
    member = held->member;

    int position = 0;
    for (const OrderLineCreateRequest &line : qAsConst(orderLines)) {
        auto *detail = new QTreeWidgetItem(ui->treewg_detailed);
        detail->setText(0, QString::number(++position));
        detail->setText(1, line.getItemName());
        detail->setText(2, line.getQuantityText(2));
        detail->setText(3, money(line.getListPrice()));
        detail->setText(4, money(line.getUnitPrice()));
        detail->setText(5, money(line.getAmount()));
        for (int column = 2; column < 6; ++column)
            detail->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        detail->setSizeHint(0, QSize(0, 50));
        // Each detail row keeps its whole line as JSON under LINE_ROLE.
        detail->setData(0, LINE_ROLE, line.toJsonObject());
    }
}

void POS_Dlg_Gua::on_btn_del_clicked()
{
    releaseKeyboard();
    const int answer = POS_Dlg_Message(QStringLiteral("删除"), QStringLiteral("确定删除？"))
                           .show(POS_Dlg_Message::YesNo, true);
    grabKeyboard();
    if (answer != POS_Dlg_Message::Yes)
        return;
    const QList<QTreeWidgetItem *> selected = ui->treeWidget->selectedItems();
    if (selected.isEmpty())
        return;
    // The chosen state is cleared before the removal is tried, whether or not it succeeds, so 确定
    // without another pick returns no lines.
    clearChosen();
    QTreeWidgetItem *item = selected.first();
    QString error;
    if (!HeldOrderList::remove(item->data(0, ID_ROLE).toULongLong(), &error)) {
        showError(QStringLiteral("挂单删除失败："), error);
        return;
    }
    // The row goes only once the table row is gone, and the new first row then becomes the chosen
    // order.
    delete item;
    showFirstRow();
}

void POS_Dlg_Gua::on_btn_enter_clicked()
{
    QString error;
    // The table row is removed before the dialog closes, so a failure keeps the order held and the
    // dialog open. With no order chosen, 1 comes back with no lines.
    if (chosenId != 0 && !HeldOrderList::remove(chosenId, &error)) {
        showError(QStringLiteral("挂单取出失败："), error);
        return;
    }
    done(1);
}

void POS_Dlg_Gua::on_btn_cancel_clicked()
{
    ui->treeWidget->clear();
    ui->treewg_detailed->clear();
    // 0 clears the picked held-order number that showing an order set.
    HeldOrderContent::setPickedHeldOrderNumber(0);
    done(-1);
}

void POS_Dlg_Gua::on_btn_print_clicked()
{
    const QList<QTreeWidgetItem *> selected = ui->treeWidget->selectedItems();
    if (selected.isEmpty())
        return;
    // Printing also makes the selected order the chosen one for a later 确定.
    chosenId = selected.first()->data(0, ID_ROLE).toULongLong();
    const std::optional<HeldOrderList::Order> held = HeldOrderList::order(chosenId);
    if (!held)
        return;
    member = held->member;
    HeldOrderPrinting::printReceipt(held->lines);
}

void POS_Dlg_Gua::keyPressEvent(QKeyEvent *event)
{
    QTreeWidget *list = ui->treeWidget;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int count = list->topLevelItemCount();
        if (count == 0)
            return;
        const QList<QTreeWidgetItem *> selected = list->selectedItems();
        // With nothing selected the move counts from row 0, so Down lands on row 1. With 3 rows,
        // Up from row 0 gives (0 + 3 - 1) % 3 = 2.
        const int from = selected.isEmpty() ? 0 : list->indexOfTopLevelItem(selected.first());
        const int to
            = event->key() == Qt::Key_Down ? (from + 1) % count : (from + count - 1) % count;
        QTreeWidgetItem *item = list->topLevelItem(to);
        list->setCurrentItem(item);
        // Each move loads the order as a click would.
        on_treeWidget_itemClicked(item, 0);
        return;
    }
    case Qt::Key_Left:
        focusNextPrevChild(false);
        return;
    case Qt::Key_Right:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Escape:
        done(0);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            button->click();
        return;
    default:
        // Other keys are dropped and not passed to QDialog.
        return;
    }
}
