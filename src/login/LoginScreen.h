// What the login asks of the window it runs in: messages, the cloud calls behind their waiting
// panel, the goods synchronisation, the shift choice and the sales screen that ends the login. The
// login window implements it; LoginFlow holds no widgets, so a test drives it with a screen of its
// own. GUI thread.
#pragma once

#include "api/CloudResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ApiRequest;

// The outcome of one cloud call of the login.
struct LoginCloudReply
{
    bool ok = false;
    QJsonObject response;
    QJsonArray result;
    QString error; // never empty after a failure
    // The cloud answered JSON that is no answer to the call: not an object, or a refusal without
    // its message.
    bool unreadable = false;

    // The login's view of a finished call (CloudResult::of): the one cloud-call result with its
    // failure text.
    static LoginCloudReply from(const CloudResult &call);
};

class LoginScreen
{
public:
    virtual ~LoginScreen() = default;

    // A notice with one button; returns when the cashier has closed it.
    virtual void showMessage(const QString &title, const QString &text) = 0;
    // Posts the call while the waiting panel shows the text, and returns its outcome.
    virtual LoginCloudReply callCloud(const ApiRequest &request, const QString &waitText) = 0;
    // The goods synchronisation; false when it was refused (the login stops then). It caches the
    // terminal record itself when it completes.
    virtual bool synchroniseGoods() = 0;
    // Offers the shifts the session's terminal record enables; false when the choice was closed,
    // otherwise *shiftType holds the chosen one.
    virtual bool chooseShift(QString *shiftType) = 0;
    // Opens the sales screen for the session's shift and closes the login window.
    virtual void openSalesScreen() = 0;
};
