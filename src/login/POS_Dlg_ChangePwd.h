// A small password-change form (old password, new password twice). Nothing in the till opens it,
// and its change button changes nothing: there is no password change behind it. Cancel closes it
// with 0.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_ChangePwd_Class;
}

class POS_Dlg_ChangePwd : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_ChangePwd(QWidget *parent = nullptr);
    ~POS_Dlg_ChangePwd() override;

private slots:
    void on_btn_change_clicked();
    void on_btn_cancel_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_ChangePwd_Class> ui;
};
