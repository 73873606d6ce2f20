// Asks for one line of text on a touch screen: a full-screen dimming veil, a white panel with a
// title, one field and two rows of digit keys. The text is handed back as typed; callers judge it.
// exec(): 1 confirm (also Enter), -1 the close button, 0 Escape.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class POS_Dlg_Input_Class;
}

class POS_Dlg_Input : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Input(const QString &title, const QString &placeholder, bool password = false,
        QWidget *parent = nullptr);
    ~POS_Dlg_Input() override;

    // The field's text exactly as typed (not trimmed), after any result.
    QString text() const;

protected slots:
    void slot_btn_number_clicked();
    void on_btn_ok_clicked();
    void on_btn_close_clicked();
    void on_btn_backspace_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Input_Class> ui;
};
