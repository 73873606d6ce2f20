// Sets or changes a member's transaction password, for the member's user id. The cloud is asked at
// construction whether the member has one; the old-password row is greyed out when it has none.
// exec() gives 1 after the new password was stored, 0 for the no button or Esc and -1 for the
// close button.
//
// The work is widget-free (MemberPasswordChange); the dialog reads the three entries for it, is its
// screen and moves the focus as it says.
#pragma once

#include "members/DialogMemberScreen.h"
#include "members/MemberPasswordChange.h"

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_VIP_ChangePassword;
}

class POS_Dlg_VIP_ChangePassword : public QDialog, private DialogMemberScreen
{
    Q_OBJECT

public:
    explicit POS_Dlg_VIP_ChangePassword(const QString &userId, QWidget *parent = nullptr);
    ~POS_Dlg_VIP_ChangePassword() override;

protected slots:
    void on_btn_yes_clicked();
    void on_btn_no_clicked();
    void on_btn_close_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_VIP_ChangePassword> ui;
    MemberPasswordChange m_change;
};
