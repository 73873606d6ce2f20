/*
 * Builds the scripted answers that next() hands out: a success (code 0, reply bytes the compact
 * JSON of its object), a refusal (code -1, its message as the error text and again inside an
 * "errors" array), and a bare code with nothing else set.
 */
#include "support/scriptedmemberscreen.h"

#include <QJsonArray>
#include <QJsonDocument>

CloudResult ScriptedMemberScreen::success(const QJsonObject &response)
{
    CloudResult call;
    call.code = 0;
    call.response = response;
    call.replyBytes = QJsonDocument(response).toJson(QJsonDocument::Compact);
    return call;
}

CloudResult ScriptedMemberScreen::refusal(const QString &message)
{
    CloudResult call;
    call.code = -1;
    call.errorMessage = message;
    call.errorCount = 1;
    call.replyBytes = QJsonDocument(
        QJsonObject { { QStringLiteral("errors"),
            QJsonArray { QJsonObject { { QStringLiteral("message"), message } } } } })
                          .toJson(QJsonDocument::Compact);
    return call;
}

CloudResult ScriptedMemberScreen::unanswered(int code)
{
    CloudResult call;
    call.code = code;
    return call;
}
