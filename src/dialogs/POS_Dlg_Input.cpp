/*
 * Full-screen touch prompt for one line of text. The constructor builds the panel from the
 * generated form, sets the title, the placeholder and the optional password echo, and connects the
 * ten digit keys to one slot. Each digit key and the backspace key become synthetic key presses
 * sent to the field, so the field edits its own text. The ok and close buttons end exec() with 1
 * and -1, and text() reads the field afterwards.
 */
#include "dialogs/POS_Dlg_Input.h"

#include "ui_POS_Dlg_Input.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// The pad's keys type into the field as a keyboard would, so the field's own rules (cursor,
// selection, masking) apply to them too.
void sendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    QApplication::sendEvent(target, &event);
}

} // namespace

POS_Dlg_Input::POS_Dlg_Input(
    const QString &title, const QString &placeholder, bool password, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Input_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);

    ui->lbl_name->setText(title);
    ui->ledt_input->setPlaceholderText(placeholder);

    const QList<QPushButton *> digits
        = { ui->btn_num_0, ui->btn_num_1, ui->btn_num_2, ui->btn_num_3, ui->btn_num_4,
              ui->btn_num_5, ui->btn_num_6, ui->btn_num_7, ui->btn_num_8, ui->btn_num_9 };
    for (QPushButton *digit : digits)
        connect(digit, &QPushButton::clicked, this, &POS_Dlg_Input::slot_btn_number_clicked);

    // The field gets the focus so that a physical keyboard types into it at once.
    ui->ledt_input->setFocus(Qt::OtherFocusReason);
    if (password)
        ui->ledt_input->setEchoMode(QLineEdit::Password);
}

POS_Dlg_Input::~POS_Dlg_Input() = default;

QString POS_Dlg_Input::text() const
{
    return ui->ledt_input->text();
}

void POS_Dlg_Input::slot_btn_number_clicked()
{
    // The keys are named btn_num_0 .. btn_num_9: the last character is the digit.
    const QObject *key = sender();
    if (!key)
        return;
    // For btn_num_7, right(1) gives "7", so the key code is Qt::Key_0 + 7 and the event text is
    // "7".
    const QString digit = key->objectName().right(1);
    sendKey(ui->ledt_input, Qt::Key_0 + digit.at(0).digitValue(), digit);
}

void POS_Dlg_Input::on_btn_ok_clicked()
{
    done(1);
}

void POS_Dlg_Input::on_btn_close_clicked()
{
    done(-1);
}

void POS_Dlg_Input::on_btn_backspace_clicked()
{
    sendKey(ui->ledt_input, Qt::Key_Backspace, QString());
}
