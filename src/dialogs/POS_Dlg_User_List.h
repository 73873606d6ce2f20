// The member choice list: when a member search finds several members, the cashier picks one here.
// It makes no cloud call: it lists the members it is given, in that order (card number, name,
// phone), and hands the chosen one back. A frameless full-screen overlay; the dialog itself takes
// the keys: Up and Down move the selection (wrapping round), Return and Enter are OK, Esc is
// cancel, every other key is ignored.
// exec(): 1 OK (also without a selection), 0 cancel.
#pragma once

#include "records/MemberRecords.h"

#include <QDialog>
#include <QVector>
#include <memory>

namespace Ui {
class POS_Dlg_User_List_Class;
}

class POS_Dlg_User_List : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_User_List(QVector<NativeMember> members, QWidget *parent = nullptr);
    ~POS_Dlg_User_List() override;

    // The member of the first selected row, rebuilt from the object the row keeps; an empty record
    // (its "id" reads empty) when no row is selected.
    NativeMember selectedMember() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void on_btn_cancel_clicked();
    void on_btn_ok_clicked();

private:
    void moveSelection(int step);

    QVector<NativeMember> m_members;
    std::unique_ptr<Ui::POS_Dlg_User_List_Class> ui;
};
