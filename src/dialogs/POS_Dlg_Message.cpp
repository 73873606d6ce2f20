#include "dialogs/POS_Dlg_Message.h"

#include "core/logging.h"
#include "ui_POS_Dlg_Message.h"

#include <QFontMetrics>

namespace {
// Texts this wide or wider (in the dialog's own font, on one line) wrap, so they read better
// left-aligned.
const int WIDE_TEXT_WIDTH = 350;
} // namespace

POS_Dlg_Message::POS_Dlg_Message(
    const QString &title, const QString &text, const QPixmap &picture, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Message_Class)
{
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    ui->btn_yes->setFocus();

    ui->lbl_title->setText(title);
    ui->lbl_content->setText(text);

    if (picture.isNull()) {
        ui->lbl_pixmap->hide();
    } else {
        ui->lbl_pixmap->setPixmap(picture);
        ui->lbl_pixmap->setFixedSize(picture.size());
    }

    if (QFontMetrics(font()).horizontalAdvance(text) >= WIDE_TEXT_WIDTH)
        ui->lbl_content->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

POS_Dlg_Message::~POS_Dlg_Message() = default;

int POS_Dlg_Message::show(int buttons, bool modal)
{
    // Every text a cashier was shown can be traced in the daily log.
    POS_LOG(ui->lbl_content->text());
    return showUnlogged(buttons, modal);
}

int POS_Dlg_Message::showUnlogged(int buttons, bool modal)
{
    if (buttons == Yes || buttons == Ok) {
        ui->btn_no->hide();
    } else if (buttons == NoButtons) {
        ui->btn_no->hide();
        ui->btn_yes->hide();
    }

    if (modal)
        return exec();
    QDialog::show();
    return 0;
}

void POS_Dlg_Message::reject() { }

void POS_Dlg_Message::on_btn_yes_clicked()
{
    done(Yes);
}

void POS_Dlg_Message::on_btn_no_clicked()
{
    done(No);
}

void POS_Dlg_Message::on_btn_close_clicked()
{
    done(No);
}
