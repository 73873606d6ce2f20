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

namespace {

MemberCall callOf(const POS_Http &http, int code)
{
    MemberCall call;
    call.code = code;
    call.errorMessage = http.errorMessage();
    call.response = http.response();
    call.replyBytes = http.replyBytes();
    call.errorCount = http.errorCount();
    return call;
}

} // namespace

MemberCall DialogMemberScreen::callCloud(
    const QString &method, const QJsonObject &params, const QString &waitText)
{
    POS_Dlg_Http wait(method, params, waitText, true);
    const int code = wait.execPost(0);
    return callOf(*wait.getHttp(), code);
}

void DialogMemberScreen::callQuietly(const QString &method, const QJsonObject &params,
    std::function<void(const MemberCall &call)> done)
{
    // The call frees itself once its reply is in or it gave up (the call's own time limit).
    auto *http = new POS_Http(method, params);
    QObject::connect(http, QOverload<int, QString>::of(&POS_Http::signal_request_done), http,
        [http, done](int code, const QString &) {
            http->deleteLater();
            if (done)
                done(callOf(*http, code));
        });
    http->post(false);
}
