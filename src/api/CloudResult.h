// What one cloud call gave, in the one shape every screen hands it to the widget-free code that
// asked for it (finishing a sale, the member log-in and forms, the coupon entry, the rights
// checks, the login): the result code and what the reply held.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class POS_Http;

struct CloudResult
{
    // POS_Http's result code: 0 success; -1 no success (also a waiting dialog closed before the
    // reply); any other value the transfer's network error. A result nobody filled in is no
    // success.
    int code = -1;
    QString errorMessage; // the cloud's message of a refusal
    QJsonObject response; // the reply object of a success
    QByteArray replyBytes; // the reply as received (after unwrapping)
    int errorCount = 0; // entries in the reply's "errors"

    bool ok() const { return code == 0; }
    QString replyText() const { return QString::fromUtf8(replyBytes); }
    // The "result" array of the reply object; empty when it is absent or not an array.
    QJsonArray result() const { return response.value(QStringLiteral("result")).toArray(); }
    // The cloud answered JSON that is no answer to the call: not an object, or a refusal without
    // its message.
    bool unreadable() const;

    // What a finished call gave, with its result code.
    static CloudResult of(const POS_Http &http, int code);
};
