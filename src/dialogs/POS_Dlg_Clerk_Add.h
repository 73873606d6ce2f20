// The registration form of a new sales clerk of the terminal's shop: account, name and e-mail
// address, sent to the cloud. Only the clerk picker opens it. Nothing is kept locally.
// exec(): 1 when the cloud created the clerk, 0 after "no" or Escape, -1 after the close button.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Clerk_Add;
}

class POS_Dlg_Clerk_Add : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Clerk_Add(QWidget *parent = nullptr);
    ~POS_Dlg_Clerk_Add() override;

protected slots:
    void on_btn_yes_clicked();
    void on_btn_no_clicked();
    void on_btn_close_clicked();

private:
    void showMessage(const QString &text);

    std::unique_ptr<Ui::POS_Dlg_Clerk_Add> ui;
};
