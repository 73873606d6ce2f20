/*
 * Lists every preset remark from GoodsRemarks as a row of a tree widget, ticks the ones whose id
 * is already in the chosen array, and edits that array as rows are toggled. Column 1 holds a
 * remark's name, with its id under Qt::UserRole, and column 2 holds the tick icon. Clicks and the
 * keyboard handler both go through the item-clicked slot, so the array and the icons change
 * together. The result code tells the caller whether to read getRemarks.
 */
#include "cart/POS_Dlg_Goods_Remarks.h"

#include "cart/GoodsRemarks.h"
#include "ui_POS_Dlg_Goods_Remarks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

POS_Dlg_Goods_Remarks::POS_Dlg_Goods_Remarks(
    QJsonArray chosenRemarks, QJsonObject goods, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Goods_Remarks_Class())
    , chosen(chosenRemarks)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->lbl_goods_name->setText(goods.value(QLatin1String("NAME")).toString());

    QTreeWidget *list = ui->treeWidget_remarks;
    list->setColumnWidth(0, 150);
    list->setColumnWidth(1, 250);
    list->setColumnWidth(2, 100);
    // Each row's tick starts from whether its id is already in the array passed in.
    for (const QJsonValue &entry : GoodsRemarks::presetList()) {
        const QJsonObject remark = entry.toObject();
        const QString id = remark.value(QLatin1String("id")).toString();
        auto *item = new QTreeWidgetItem(list);
        item->setText(1, remark.value(QLatin1String("name")).toString());
        item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        item->setData(1, Qt::UserRole, id);
        showChosen(item, GoodsRemarks::isChosen(chosen, id));
    }
    // The grab lasts until done() releases it, so arrows and Enter reach keyPressEvent even while
    // a button has focus.
    grabKeyboard();
}

POS_Dlg_Goods_Remarks::~POS_Dlg_Goods_Remarks() = default;

void POS_Dlg_Goods_Remarks::done(int result)
{
    releaseKeyboard();
    QDialog::done(result);
}

void POS_Dlg_Goods_Remarks::showChosen(QTreeWidgetItem *item, bool isChosen)
{
    // An empty QIcon clears the tick.
    item->setIcon(2, isChosen ? QIcon(QStringLiteral(":/POS/Resource/selected.png")) : QIcon());
}

void POS_Dlg_Goods_Remarks::on_treeWidget_remarks_itemClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    showChosen(
        item, GoodsRemarks::toggle(chosen, item->data(1, Qt::UserRole).toString(), item->text(1)));
}

void POS_Dlg_Goods_Remarks::on_btn_OK_clicked()
{
    done(1);
}

void POS_Dlg_Goods_Remarks::on_btn_cancel_clicked()
{
    done(0);
}

void POS_Dlg_Goods_Remarks::keyPressEvent(QKeyEvent *event)
{
    QTreeWidget *list = ui->treeWidget_remarks;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // The current row is -1 when no item is current.
        const int row = GoodsRemarks::wrappedRow(list->indexOfTopLevelItem(list->currentItem()),
            list->topLevelItemCount(), event->key() == Qt::Key_Down);
        if (row < 0)
            return; // an empty list has nowhere to go
        list->setCurrentItem(list->topLevelItem(row));
        setFocus(Qt::OtherFocusReason);
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QList<QTreeWidgetItem *> selected = list->selectedItems();
        if (!selected.isEmpty()) {
            // Space, Return and Enter toggle the first selected row as a click would. With no row
            // selected they press the focused button instead, so 确认 and 取消 work from the keyboard.
            on_treeWidget_remarks_itemClicked(selected.first(), 1);
        } else if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget())) {
            button->click();
        }
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Leaving the list clears its selection, so a later Return clicks the newly focused button
        // instead of toggling a row.
        list->clearSelection();
        focusNextPrevChild(event->key() == Qt::Key_Right);
        return;
    case Qt::Key_Escape:
        done(0);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
