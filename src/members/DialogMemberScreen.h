// The member forms' screen with the till's own dialogs: the message dialog, and the waiting dialog
// of the cloud calls.
#pragma once

#include "members/MemberFormScreen.h"

class DialogMemberScreen : public MemberFormScreen
{
public:
    void showMessage(const QString &title, const QString &text) override;
    void showMessageWithPicture(
        const QString &title, const QString &text, const QString &picture) override;
    CloudResult callCloud(
        const QString &method, const QJsonObject &params, const QString &waitText) override;
    void callQuietly(const QString &method, const QJsonObject &params,
        std::function<void(const CloudResult &call)> done) override;
};
