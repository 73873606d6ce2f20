// What the member form's widget-free classes show and ask: messages and the cloud calls, each
// through the closable waiting dialog or, for the quiet ones, in the background. DialogMemberScreen
// (DialogMemberScreen.h) implements it with the real dialogs; the tests script it.
#pragma once

#include "api/CloudResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class MemberFormScreen
{
public:
    virtual ~MemberFormScreen();
    // A one-button modal notice.
    virtual void showMessage(const QString &title, const QString &text) = 0;
    // The same with a picture beside the text: a resource path of the till's images.
    virtual void showMessageWithPicture(
        const QString &title, const QString &text, const QString &picture)
        = 0;
    // The call through the closable waiting dialog showing the text.
    virtual CloudResult callCloud(
        const QString &method, const QJsonObject &params, const QString &waitText)
        = 0;
    // The call without a waiting dialog (a short one the cashier need not see). Nobody waits for
    // it: done (may be empty) gets what it gave, later, from the event loop.
    virtual void callQuietly(const QString &method, const QJsonObject &params,
        std::function<void(const CloudResult &call)> done)
        = 0;
};

// A failed call's log line: what failed, ":", the reply as received (shortened when long).
QString memberCallFailure(const QString &what, const CloudResult &call);
