/*
 * Runs one cloud call behind a modal dialog. runCall marks the wait as open, posts without
 * blocking and enters exec. The call's done signal reaches slot_http_request_done, which either
 * shows the failure (mode 1) or ends the dialog through finish. callWithWaitingDialog adds an
 * optional abort timer and packs the finished call into a CloudResult.
 */
#include "api/POS_Dlg_Http.h"

#include "api/POS_Http.h"
#include "ui_POS_Dlg_Http.h"

#include <QMovie>
#include <QNetworkReply>
#include <QTimer>

POS_Dlg_Http::POS_Dlg_Http(const QString &method, const QJsonObject &params, const QString &message,
    bool closable, QWidget *parent)
    : QDialog(parent)
    , http(new POS_Http(method, params))
    , closable(closable)
    , ui(new Ui::POS_Dlg_Http_Class)
{
    // Connected to the text overload of the done signal; the slot ignores the text, and callers
    // read the reply through getHttp afterwards.
    connect(http.get(), QOverload<int, QString>::of(&POS_Http::signal_request_done), this,
        &POS_Dlg_Http::slot_http_request_done);
    ui->setupUi(this);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowState(Qt::WindowFullScreen);
    setModal(true);
    ui->lbl_msg->setText(message);
    movie.reset(new QMovie(QStringLiteral(":/POS/Resource/wait.gif")));
    ui->lbl_wait->setMovie(movie.get());
    movie->start();
}

POS_Dlg_Http::~POS_Dlg_Http()
{
    // A reply still on its way must not reach the dialog any more; the call itself goes with the
    // members.
    http->disconnect(this);
    // The movie member is freed before the label, which goes later with the dialog's child
    // widgets. Detaching the movie first leaves the label no pointer to a freed movie.
    ui->lbl_wait->setMovie(nullptr);
}

int POS_Dlg_Http::execPost(int mode)
{
    return runCall(mode, false);
}

int POS_Dlg_Http::execPostJson(int mode)
{
    return runCall(mode, true);
}

int POS_Dlg_Http::runCall(int newMode, bool json)
{
    // Any mode but 1 is treated as 0; for example, 2 ends the dialog on a failure too.
    mode = newMode == 1 ? 1 : 0;
    // Set before the post so that the reply, which is handled only once exec runs the event loop,
    // is accepted by the slot.
    waiting = true;
    if (json)
        http->postJson(false);
    else
        http->post(false);
    return exec();
}

void POS_Dlg_Http::slot_http_request_done(int iRet, QString response)
{
    Q_UNUSED(response)
    if (!waiting)
        return; // the wait was abandoned: a late reply changes nothing
    if (iRet != 0 && mode == 1) {
        movie->stop();
        ui->lbl_msg->setText(http->errorMessage() + QStringLiteral("\n请关闭重试！"));
        return;
    }
    finish(iRet);
}

void POS_Dlg_Http::on_btn_close_clicked()
{
    if (closable)
        finish(-1);
}

void POS_Dlg_Http::finish(int result)
{
    // Cleared before done, so a reply arriving after a close is dropped by the check in the slot.
    waiting = false;
    done(result);
}

void POS_Dlg_Http::accept() { }

void POS_Dlg_Http::reject() { }

CloudResult callWithWaitingDialog(const QString &method, const QJsonObject &params,
    const QString &waitText, const WaitingCall &how)
{
    POS_Dlg_Http wait(method, params, waitText, how.closable);
    // Aborting the reply ends the call with a network code, which ends the waiting dialog.
    QTimer limit;
    limit.setSingleShot(true);
    // The abort makes the reply finish with an error code. In mode 0 that ends the dialog; in mode
    // 1 it shows the failure text.
    QObject::connect(&limit, &QTimer::timeout, &wait, [&wait] {
        if (QNetworkReply *reply = wait.getHttp()->getReply())
            reply->abort();
    });
    if (how.timeoutMs > 0)
        limit.start(how.timeoutMs);
    // Example: timeoutMs 3000 with keepFailureShown aborts the call after 3 s. The dialog then
    // stays open with the message until a closable dialog is closed, which returns -1.
    const int code = wait.execPost(how.keepFailureShown ? 1 : 0);
    limit.stop();
    return CloudResult::of(*wait.getHttp(), code);
}
