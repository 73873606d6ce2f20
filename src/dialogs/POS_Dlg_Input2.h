// Asks for an account and a password at once (a supervisor's approval): a full-screen dimming veil
// and a white panel with the two fields. exec(): 1 confirm (also Enter), 0 cancel or Escape,
// -1 the close button. The credentials are only handed back, never checked or kept here.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class POS_Dlg_Input2_Class;
}

class POS_Dlg_Input2 : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Input2(const QString &title, QWidget *parent = nullptr);
    ~POS_Dlg_Input2() override;

    // Account and password, each without blanks at either end.
    QStringList texts() const;

protected slots:
    void on_btn_yes_clicked();
    void on_btn_no_clicked();
    void on_btn_close_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Input2_Class> ui;
};
