// What the member form's widget-free classes show and ask: messages and the cloud calls, each
// through the closable waiting dialog or, for the quiet ones, in the background. DialogMemberScreen
// (DialogMemberScreen.h) implements it with the real dialogs; the tests script it.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

// What one cloud call gave.
struct MemberCall
{
    int code = 0; // POS_Http's result code; -1 also when the waiting dialog was closed
    QString errorMessage; // the cloud's message of a refusal
    QJsonObject response; // the reply object of a success
    QByteArray replyBytes; // the reply as received
    int errorCount = 0; // entries in the reply's "errors"

    bool ok() const { return code == 0; }
};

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
    virtual MemberCall callCloud(
        const QString &method, const QJsonObject &params, const QString &waitText)
        = 0;
    // The call without a waiting dialog (a short one the cashier need not see). Nobody waits for
    // it: done (may be empty) gets what it gave, later, from the event loop.
    virtual void callQuietly(const QString &method, const QJsonObject &params,
        std::function<void(const MemberCall &call)> done)
        = 0;
};

// A failed call's log line: what failed, ":", the reply as received (shortened when long).
QString memberCallFailure(const QString &what, const MemberCall &call);
