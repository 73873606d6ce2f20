/*
 * Dialog shell over MemberPasswordChange, which gets this dialog as its screen, plus the member's
 * user id and the session's tenant id. The constructor probes the cloud for an existing password.
 * The yes button maps each confirm outcome to closing the dialog or moving the focus.
 */
#include "members/POS_Dlg_VIP_ChangePassword.h"

#include "session/PosSession.h"
#include "ui_POS_Dlg_VIP_ChangePassword.h"

POS_Dlg_VIP_ChangePassword::POS_Dlg_VIP_ChangePassword(const QString &userId, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::POS_Dlg_VIP_ChangePassword>())
    , m_change(*this, userId, PosSession::current().getPassport().getTenantId())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);

    // Runs after setupUi, so the probe's answer can grey out rows that now exist.
    m_change.probe();
    if (!m_change.hasTransactionPassword()) {
        ui->label_oldPassword->setEnabled(false);
        ui->lineEdit_oldPassword->setEnabled(false);
    }
}

POS_Dlg_VIP_ChangePassword::~POS_Dlg_VIP_ChangePassword() = default;

void POS_Dlg_VIP_ChangePassword::on_btn_yes_clicked()
{
    using Confirmed = MemberPasswordChange::Confirmed;
    switch (m_change.confirm(ui->lineEdit_oldPassword->text(), ui->lineEdit_newPassword->text(),
        ui->lineEdit_confirmPassword->text())) {
    case Confirmed::Changed:
        done(1);
        return;
    case Confirmed::WrongOld:
        // A wrong old password is cleared so the cashier types it again from scratch.
        ui->lineEdit_oldPassword->clear();
        ui->lineEdit_oldPassword->setFocus();
        return;
    case Confirmed::OldMissing:
        ui->lineEdit_oldPassword->setFocus();
        return;
    case Confirmed::Mismatch:
    case Confirmed::NewEmpty:
        ui->lineEdit_newPassword->setFocus();
        return;
    case Confirmed::VerifyFailed:
    // Failed cloud calls leave the entries and the focus as they are.
    case Confirmed::UpdateFailed:
        return;
    }
}

void POS_Dlg_VIP_ChangePassword::on_btn_no_clicked()
{
    done(0);
}

void POS_Dlg_VIP_ChangePassword::on_btn_close_clicked()
{
    done(-1);
}
