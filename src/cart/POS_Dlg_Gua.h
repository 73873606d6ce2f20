// The held-order list (挂单管理): the orders the logged-in cashier held in the current shift, by
// ascending number, with the lines of the one chosen. 确定 takes the chosen order out of the table
// and hands its lines and member to the caller; 删除 deletes one after a question; 打印 (shown only
// with the held-order ticket switch of "pos.config") prints its receipt. Showing an order makes its
// number the picked held-order number (HeldOrderContent); 取消 clears it, Escape keeps it.
//
// exec(): 1 after 确定 (the order's row is gone), -1 after 取消 or closing the window, 0 after
// Escape. A row that cannot be deleted shows the storage error and the dialog stays open, so an
// order is never in the cart and the table at once. Keys: Up and Down move through the list,
// wrapping around (nothing on an empty list); Left and Right move the focus between the buttons;
// Return and Enter click the focused button. The dialog takes the keyboard while it is open.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QDialog>
#include <QVector>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class POS_Dlg_Gua_Class;
}

class POS_Dlg_Gua : public QDialog
{
    Q_OBJECT

public:
    // Lists the held orders of the session's shift and user.
    explicit POS_Dlg_Gua(QWidget *parent = nullptr);
    // Lists those of that shift and user (the user id).
    POS_Dlg_Gua(const QString &shiftType, const QString &userId, QWidget *parent = nullptr);
    ~POS_Dlg_Gua() override;

    // The chosen order's member; an empty record when it has none.
    NativeMember getMember() const { return member; }
    // The chosen order's lines, in stored order.
    QVector<OrderLineCreateRequest> copyOrderLines() const { return orderLines; }
    // Why the list could not be read (the storage error); empty when it was.
    QString loadError() const { return m_loadError; }

    // The number of orders held in the session's shift by its user (0 when they cannot be
    // counted), for the badge over the order button.
    static int getGuadanCount();

    void reject() override;
    void done(int result) override;

public slots:
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_btn_del_clicked();
    void on_btn_enter_clicked();
    void on_btn_cancel_clicked();
    void on_btn_print_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showFirstRow();
    void clearChosen();
    void showError(const QString &what, const QString &error);

    quint64 chosenId = 0;
    NativeMember member;
    QVector<OrderLineCreateRequest> orderLines;
    std::unique_ptr<Ui::POS_Dlg_Gua_Class> ui;
    QString m_loadError;
};
