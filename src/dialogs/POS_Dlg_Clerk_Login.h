// The clerk picker: the cashier chooses the sales clerk the following sales are credited to, and
// manages the shop's clerks: lists them by state (enabled or disabled), searches them by name or by
// the pinyin initials of the name, enables, disables and registers them. The clerks come from the
// cloud on every opening and after every change; nothing of them is kept locally.
//
// A frameless full-screen overlay. Only the search field takes the keyboard focus; the keys it does
// not use reach the dialog: Up and Down move the choice (without wrapping round), Return and Enter
// choose while "登录" shows, Escape cancels. exec(): 1 when a clerk was chosen (read it with
// selectedClerk), 0 otherwise.
#pragma once

#include "records/LoginRecords.h"

#include <QDialog>
#include <QList>
#include <memory>

class QButtonGroup;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace Ui {
class POS_Dlg_Clerk_Login;
}

class POS_Dlg_Clerk_Login : public QDialog
{
    Q_OBJECT

public:
    // The caller window (may be null) is activated again after a registration.
    explicit POS_Dlg_Clerk_Login(QWidget *callerWindow);
    ~POS_Dlg_Clerk_Login() override;

    // The clerk of the checked row; the empty clerk when no row is checked.
    Clerk selectedClerk() const;

    // Reloads clerkList from the cloud. True when the reply listed a clerk, even if every one was
    // left out for lacking an id or a name; a failure or an empty reply shows its message.
    static bool findClerkList();

    // The shop's clerks as the cloud last listed them, for every picker of the process; kept in
    // the session.
    static QList<Clerk> &clerkList();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void slot_btn_check_toggled(bool checked);
    void on_btn_cancel_clicked();
    void on_btn_ok_clicked();
    void on_btn_addClerk_clicked();
    void on_lineEdit_textChanged(const QString &text);
    void on_btn_search_clicked();
    void on_btn_state_toggled(bool checked);
    void on_btn_enableClerk_clicked();
    void on_btn_disableClerk_clicked();

private:
    void fillClerkList(bool enabled);
    void setClerkRow(QListWidgetItem *item, const Clerk &clerk, bool checked);
    // Empties the list; its radio buttons leave the group at once, so none of them stays chosen.
    void clearRows(QListWidget *list);
    void changeClerkState(bool enable);
    void showMessage(const QString &text);
    // The search results while they show, else the list of the current state.
    QListWidget *listInUse() const;
    int checkedRow(QListWidget *list) const;
    QRadioButton *rowButton(QListWidget *list, int row) const;
    void moveChoice(bool up);

    QWidget *m_callerWindow = nullptr;
    QButtonGroup *m_group = nullptr;
    QListWidget *m_searchList = nullptr;
    std::unique_ptr<Ui::POS_Dlg_Clerk_Login> ui;
};
