/*
 * Shows the clerk registration form. "Yes" checks the three fields locally and focuses the first
 * bad one. It then posts the request with the terminal's shop id behind a modal wait dialog and
 * reads the reply's "idList" to tell a new clerk from an existing account. The buttons and the
 * reply map to the results 1, 0 and -1.
 */
#include "dialogs/POS_Dlg_Clerk_Add.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/clerklist.h"
#include "dialogs/clerkpicking.h"
#include "records/LoginRecords.h"
#include "session/PosSession.h"
#include "ui_POS_Dlg_Clerk_Add.h"

#include <QJsonArray>

POS_Dlg_Clerk_Add::POS_Dlg_Clerk_Add(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Clerk_Add)
{
    ui->setupUi(this);
    // This makes the form a frameless, see-through overlay that fills the screen.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowMaximized);
}

POS_Dlg_Clerk_Add::~POS_Dlg_Clerk_Add() = default;

void POS_Dlg_Clerk_Add::on_btn_yes_clicked()
{
    const QString account = ui->lineEdit_account->text();
    const QString name = ui->lineEdit_name->text();
    const QString email = ui->lineEdit_email->text();
    const ClerkFormCheck check = checkClerkForm(account, name, email);
    // When a check fails, its message is shown and the keyboard focus goes to the field that
    // caused it. Any field that is neither Account nor Name counts as the e-mail field.
    if (check.field != ClerkFormCheck::None) {
        showMessage(check.message);
        QLineEdit *field = check.field == ClerkFormCheck::Account ? ui->lineEdit_account
            : check.field == ClerkFormCheck::Name                 ? ui->lineEdit_name
                                                                  : ui->lineEdit_email;
        field->setFocus();
        return;
    }

    ClerkAddRequest request;
    request.setAccount(account);
    request.setName(name);
    request.setEmail(email);
    request.setShopId(PosSession::current().getPosDetail().getPos().getShopId());
    POS_Dlg_Http wait(ClerkAddRequest::methodName(), request.params,
        QStringLiteral("正在添加导购员..."), true, nullptr);
    // The shown code treats any non-zero result of the post as a failure. The form then stays open
    // so the cashier can try again.
    if (wait.execPost(0) != 0) {
        showMessage(QStringLiteral("添加导购员失败, 请稍后重试!"));
        // The message box has no parent, so the form takes the focus back after it closes.
        activateWindow();
        return;
    }
    // A non-empty "idList" in the reply means the cloud created the clerk. An empty one means the
    // account already exists.
    if (!wait.getHttp()->response().value(QStringLiteral("idList")).toArray().isEmpty()) {
        done(1);
        return;
    }
    showMessage(QStringLiteral("该销售员账户已存在!"));
    activateWindow();
}

void POS_Dlg_Clerk_Add::on_btn_no_clicked()
{
    done(0);
}

void POS_Dlg_Clerk_Add::on_btn_close_clicked()
{
    done(-1);
}

void POS_Dlg_Clerk_Add::showMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text, QPixmap(), nullptr)
        .show(POS_Dlg_Message::Yes, true);
}
