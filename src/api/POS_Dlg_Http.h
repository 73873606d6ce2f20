// The waiting dialog of one cloud API call: it dims the screen, shows a small panel with a turning
// animation and the caller's text, posts the call without blocking and ends with the call's result
// code once the reply is judged. The caller builds it on its stack, runs execPost (or
// execPostJson) and reads the reply through getHttp() afterwards.
//
// Mode 0 ends the dialog on every reply. Mode 1 keeps it open after a failure, showing the
// server's message and "请关闭重试！" until the close button is pressed (result -1). The keyboard
// and the window system cannot end it; only a closable dialog's close button can end it early,
// with -1, and a reply that arrives after that is ignored. The dialog owns its call: when the
// dialog goes, a call still running is aborted and freed with it.
#pragma once

#include "api/CloudResult.h"

#include <QDialog>
#include <QJsonObject>
#include <QString>
#include <memory>

class POS_Http;
class QMovie;

namespace Ui {
class POS_Dlg_Http_Class;
}

class POS_Dlg_Http : public QDialog
{
    Q_OBJECT

public:
    POS_Dlg_Http(const QString &method, const QJsonObject &params, const QString &message,
        bool closable, QWidget *parent = nullptr);
    ~POS_Dlg_Http() override;

    // Posts the signed call and runs the dialog; the call's result code, or -1 when closed.
    int execPost(int mode);
    // The same with the parameters posted as bare JSON (see POS_Http::postJson).
    int execPostJson(int mode);
    POS_Http *getHttp() const { return http.get(); }

public slots:
    void slot_http_request_done(int iRet, QString response);
    void on_btn_close_clicked();
    // Neither Enter nor Escape nor a close request ends the wait.
    void accept() override;
    void reject() override;

private:
    int runCall(int mode, bool json);
    void finish(int result);

    // Owned here: they go with the dialog, a call still running is aborted then.
    std::unique_ptr<POS_Http> http;
    std::unique_ptr<QMovie> movie;
    quint8 mode = 0;
    bool closable = false;
    bool waiting = false;
    std::unique_ptr<Ui::POS_Dlg_Http_Class> ui;
};

// How a screen waits for one cloud call.
struct WaitingCall
{
    // The cashier may close the wait; the call then gives -1 and its late reply is ignored.
    bool closable = true;
    // After a failure the dialog stays open with the cloud's message until it is closed (mode 1).
    bool keepFailureShown = false;
    // Above 0: the call is given up after this many milliseconds, with a network code, sooner
    // than the installation's own limit of a call.
    int timeoutMs = 0;
};

// The one way a screen makes a cloud call: the waiting dialog with the text, from the post until
// the reply is judged (or the wait is closed or given up).
CloudResult callWithWaitingDialog(const QString &method, const QJsonObject &params,
    const QString &waitText, const WaitingCall &how = WaitingCall());
