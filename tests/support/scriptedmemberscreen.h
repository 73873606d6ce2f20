// The member form's screen for tests of its widget-free classes: it answers cloud calls from a
// script, in order, records every call and message, and fails a call beyond the script as a
// network that is down would.
#pragma once

#include "members/MemberFormScreen.h"

#include <QMetaType>
#include <QStringList>
#include <deque>
#include <vector>

class ScriptedMemberScreen : public MemberFormScreen
{
public:
    struct Sent
    {
        QString method;
        QJsonObject params;
        QString waitText; // empty for a quiet call
    };

    void showMessage(const QString &title, const QString &text) override
    {
        showMessageWithPicture(title, text, QString());
    }
    void showMessageWithPicture(
        const QString &title, const QString &text, const QString &picture) override
    {
        titles << title;
        messages << text;
        pictures << picture;
    }
    CloudResult callCloud(
        const QString &method, const QJsonObject &params, const QString &waitText) override
    {
        sent.push_back({ method, params, waitText });
        return next();
    }
    // Answers a quiet call at once, before it returns.
    void callQuietly(const QString &method, const QJsonObject &params,
        std::function<void(const CloudResult &call)> done) override
    {
        sent.push_back({ method, params, QString() });
        const CloudResult answer = next();
        if (done)
            done(answer);
    }

    QStringList methods() const
    {
        QStringList list;
        for (const Sent &call : sent)
            list << call.method;
        return list;
    }
    QJsonObject paramsOf(const QString &method) const
    {
        for (const Sent &call : sent)
            if (call.method == method)
                return call.params;
        return {};
    }
    int count(const QString &method) const { return methods().count(method); }

    // Answers: a success with the reply object, a refusal with its message, no answer.
    static CloudResult success(const QJsonObject &response = {});
    static CloudResult refusal(const QString &message);
    static CloudResult unanswered(int code);

    std::deque<CloudResult> answers;
    std::vector<Sent> sent;
    QStringList titles;
    QStringList messages;
    QStringList pictures; // beside each message; empty for none

private:
    CloudResult next()
    {
        if (answers.empty())
            return unanswered(99); // QNetworkReply::UnknownNetworkError
        const CloudResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

Q_DECLARE_METATYPE(CloudResult)
