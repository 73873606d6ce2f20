#include "support/scriptedmemberscreen.h"

#include <QJsonArray>
#include <QJsonDocument>

MemberCall ScriptedMemberScreen::success(const QJsonObject &response)
{
    MemberCall call;
    call.response = response;
    call.replyBytes = QJsonDocument(response).toJson(QJsonDocument::Compact);
    return call;
}

MemberCall ScriptedMemberScreen::refusal(const QString &message)
{
    MemberCall call;
    call.code = -1;
    call.errorMessage = message;
    call.errorCount = 1;
    call.replyBytes = QJsonDocument(
        QJsonObject { { QStringLiteral("errors"),
            QJsonArray { QJsonObject { { QStringLiteral("message"), message } } } } })
                          .toJson(QJsonDocument::Compact);
    return call;
}

MemberCall ScriptedMemberScreen::unanswered(int code)
{
    MemberCall call;
    call.code = code;
    return call;
}
