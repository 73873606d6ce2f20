// Group-buying voucher payment: the cashier types or scans each voucher's code, sets one voucher's
// face value on the keypad (shown while the amount field has the focus), may add a remark and
// presses "+添加"; every voucher becomes a row with its own delete button. Any code is accepted:
// vouchers are not checked against a platform or server, only a code already in the list is
// refused. "完成" accepts (1) once the list holds a voucher; Enter never does (it only moves the
// focus, which is how a scanner's closing Return leaves the code field). The second "取消" or
// Escape cancels (-1). The caller books one line per getGroupCodes row, up to getGroupAmount.
#pragma once

#include "core/Money.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <memory>

class QListWidgetItem;

namespace Ui {
class POS_Dlg_Payment_Group_Class;
}

class POS_Dlg_Payment_Group : public QDialog
{
    Q_OBJECT

public:
    // due: the amount still due.
    explicit POS_Dlg_Payment_Group(Money due, QWidget *parent = nullptr);
    ~POS_Dlg_Payment_Group() override;

    // The vouchers in list order, each {"code": as typed (not trimmed), "amount": the face value
    // as it stood in the amount field, "summary": the remark, "id": "0"}, all texts.
    QJsonArray getGroupCodes() const;
    // The vouchers' total, or the amount due when the total lies above it.
    Money getGroupAmount() const;

private slots:
    void on_btn_add_clicked();
    void on_btn_cancel_clicked();
    void on_btn_reset_clicked();
    void on_btn_Backspace_clicked();
    void on_btn_enter_clicked();
    void on_btn_finish_clicked();
    void on_btn_cancel_2_clicked();
    void on_listWidget_itemChanged(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void inputKey(const QString &key);
    bool codeFieldHasFocus() const;
    Money totalAmount() const;

    Money due;
    std::unique_ptr<Ui::POS_Dlg_Payment_Group_Class> ui;
};

// One voucher row of the list: its code, its face value with two decimals and a delete button.
// Deleting removes the row's list item (and with it this widget) and tells the list through its
// itemChanged signal, with a null item.
class CustomGroupCodeItem : public QWidget
{
    Q_OBJECT

public:
    // item carries the voucher (user role) and the size hint that the row takes.
    explicit CustomGroupCodeItem(QListWidgetItem *item);

private slots:
    void slot_btn_delete_clicked();

private:
    QListWidgetItem *item;
    QLabel codeLabel;
    QLabel amountLabel;
    QPushButton deleteButton;
};
