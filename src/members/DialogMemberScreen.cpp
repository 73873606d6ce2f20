/*
 * Implements the member forms' screen with the till's modal message dialog and its cloud call
 * helpers: callCloud blocks behind a waiting dialog, while callQuietly posts without one and
 * reports back through a callback later.
 */
#include "members/DialogMemberScreen.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "dialogs/POS_Dlg_Message.h"

void DialogMemberScreen::showMessage(const QString &title, const QString &text)
{
    POS_Dlg_Message(title, text).show(POS_Dlg_Message::Ok, true);
}

void DialogMemberScreen::showMessageWithPicture(
    const QString &title, const QString &text, const QString &picture)
{
    POS_Dlg_Message(title, text, QPixmap(picture)).show(POS_Dlg_Message::Ok, true);
}

CloudResult DialogMemberScreen::callCloud(
    const QString &method, const QJsonObject &params, const QString &waitText)
{
    return callWithWaitingDialog(method, params, waitText);
}

void DialogMemberScreen::callQuietly(const QString &method, const QJsonObject &params,
    std::function<void(const CloudResult &call)> done)
{
    // The call frees itself once its reply is in or it gave up (the call's own time limit).
    auto *http = new POS_Http(method, params);
    QObject::connect(http, QOverload<int, QString>::of(&POS_Http::signal_request_done), http,
        [http, done](int code, const QString &) {
            // Deferred deletion keeps http alive while done still reads the reply from it.
            http->deleteLater();
            // done may be empty; the call is still posted and freed.
            if (done)
                done(CloudResult::of(*http, code));
        });
    http->post(false);
}
