#include "members/MemberFormScreen.h"

#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"

MemberFormScreen::~MemberFormScreen() = default;

QString memberCallFailure(const QString &what, const CloudResult &call)
{
    return what + QLatin1Char(':') + logExcerpt(QString::fromUtf8(call.replyBytes));
}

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

CloudResult DialogMemberScreen::callQuietly(const QString &method, const QJsonObject &params)
{
    POS_Http http(method, params);
    const int code = http.post(true);
    return CloudResult::of(http, code);
}
