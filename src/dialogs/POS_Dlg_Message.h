// The message box: a frameless white box with a title, an optional picture, the message and up to
// two buttons. Callers build it on their stack without a parent and run it with show(buttons,
// true).
#pragma once

#include <QDialog>
#include <QPixmap>
#include <memory>

namespace Ui {
class POS_Dlg_Message_Class;
}

class POS_Dlg_Message : public QDialog
{
    Q_OBJECT

public:
    // Button arguments and results; the values are Qt's standard-button codes.
    enum Code {
        Yes = 0x4000, // confirm pressed; as buttons: the confirm button only
        Ok = 0x400, // as buttons: the same as Yes
        No = 0x10000, // cancel or close pressed
        YesNo = 0x14000, // as buttons: confirm and cancel
        NoButtons = 0, // as buttons: only the close button; result of a box shown without waiting
    };

    POS_Dlg_Message(const QString &title, const QString &text, const QPixmap &picture = QPixmap(),
        QWidget *parent = nullptr);
    ~POS_Dlg_Message() override;

    // Logs the text, shows the chosen buttons and, when modal, waits for the answer (Yes or No).
    // Not modal: shows the box and returns 0; the caller keeps the object alive while it shows.
    int show(int buttons, bool modal);
    using QDialog::show;
    // The same without the log line: for a text that must not be kept, such as a customer's
    // verification code.
    int showUnlogged(int buttons, bool modal);

public slots:
    // A cashier must answer: Escape and the window system's close request do nothing.
    void reject() override;

private slots:
    void on_btn_yes_clicked();
    void on_btn_no_clicked();
    void on_btn_close_clicked();

private:
    std::unique_ptr<Ui::POS_Dlg_Message_Class> ui;
};
