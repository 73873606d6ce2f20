/*
 * Shows the two-field credential panel full screen and frameless. The yes, no and close buttons
 * end exec() with 1, 0 and -1, and texts() trims both fields only when it reads them.
 */
#include "dialogs/POS_Dlg_Input2.h"

#include "ui_POS_Dlg_Input2.h"

POS_Dlg_Input2::POS_Dlg_Input2(const QString &title, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Input2_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
    ui->lbl_name->setText(title);
    // Only the second field, the password, is masked; the account stays readable.
    ui->ledt_input2->setEchoMode(QLineEdit::Password);
}

POS_Dlg_Input2::~POS_Dlg_Input2() = default;

QStringList POS_Dlg_Input2::texts() const
{
    return { ui->ledt_input1->text().trimmed(), ui->ledt_input2->text().trimmed() };
}

void POS_Dlg_Input2::on_btn_yes_clicked()
{
    done(1);
}

void POS_Dlg_Input2::on_btn_no_clicked()
{
    done(0);
}

void POS_Dlg_Input2::on_btn_close_clicked()
{
    done(-1);
}
