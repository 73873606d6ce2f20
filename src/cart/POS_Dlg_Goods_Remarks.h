// Ticking preset remarks for one goods line, from the list kept under 'remarks' (see
// GoodsRemarks). A click or Space, Return or Enter on a row ticks or unticks it; Up and Down move
// through the rows, wrapping around. exec() ends with 1 after 确认 (getRemarks then holds the
// chosen remarks) and 0 after 取消 or Escape. The dialog takes the keyboard while it is open.
#pragma once

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_Goods_Remarks_Class;
}

class POS_Dlg_Goods_Remarks : public QDialog
{
    Q_OBJECT

public:
    // chosen: the remarks chosen so far; goods: the goods row (its "NAME" is shown).
    POS_Dlg_Goods_Remarks(QJsonArray chosen, QJsonObject goods, QWidget *parent = nullptr);
    ~POS_Dlg_Goods_Remarks() override;

    QJsonArray getRemarks() const { return chosen; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void on_treeWidget_remarks_itemClicked(QTreeWidgetItem *item, int column);
    void on_btn_OK_clicked();
    void on_btn_cancel_clicked();

private:
    void showChosen(QTreeWidgetItem *item, bool isChosen);

    std::unique_ptr<Ui::POS_Dlg_Goods_Remarks_Class> ui;
    QJsonArray chosen;
};
