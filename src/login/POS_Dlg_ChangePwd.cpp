#include "login/POS_Dlg_ChangePwd.h"

#include "ui_POS_Dlg_ChangePwd.h"

POS_Dlg_ChangePwd::POS_Dlg_ChangePwd(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_ChangePwd_Class)
{
    ui->setupUi(this);
    setFixedSize(500, 245);
}

POS_Dlg_ChangePwd::~POS_Dlg_ChangePwd() = default;

// The form stays open with what was typed; no password is changed, here or in the cloud.
void POS_Dlg_ChangePwd::on_btn_change_clicked() { }

void POS_Dlg_ChangePwd::on_btn_cancel_clicked()
{
    done(0);
}
