// The sales clerks of a shop on a FakeCloud: a store the clerk methods answer from, as the cloud
// does.
//
//   "api.pos.humanresource.clerk.find"  {"result": [...]}: every stored clerk in the order added,
//                                       or with "userId" only the clerk whose "userId" is that
//                                       text (a clerk stored with a numeric "userId" is never
//                                       found by it);
//   "api.pos.clerk.add"                 a new account becomes an enabled clerk with the next id:
//                                       {"idList": ["<id>"]}; an account the store has is refused
//                                       with an empty "idList", or none at all (see
//                                       setExistingAccountReply);
//   "api.pos.clerk.update"              records the form it was sent and applies its
//                                       "isSalesman" ("true" or "false") to the clerk of its
//                                       "userId"; an unknown clerk gets an errors reply.
//
// Refusals go through FakeCloud::failWithErrors and failWithHttpStatus as for any method.
//
//     FakeClerks clerks(cloud);
//     clerks.addClerk(FakeClerks::clerk("20001", "王芳", true));
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <memory>

class FakeCloud;

class FakeClerks
{
public:
    static const QString FIND_METHOD;
    static const QString ADD_METHOD;
    static const QString UPDATE_METHOD;

    explicit FakeClerks(FakeCloud &cloud);

    // A clerk record: "userId" (a text, or whatever value is given), "userName", "isSalesman", and
    // keys the till does not read ("account", "mobile", "shopId") that an update must send back.
    static QJsonObject clerk(const QJsonValue &userId, const QString &userName, bool isSalesman);

    // Adds the clerk, or replaces the one with the same "userId".
    void addClerk(const QJsonObject &clerk);
    void clear();
    QJsonArray clerks() const;
    // The stored clerk of that "userId"; empty when there is none.
    QJsonObject clerkById(const QString &userId) const;

    // Every update form as received (FakeCloud::Request::params: every field but "sign", as texts),
    // and every add form, oldest first.
    QVector<QJsonObject> updates() const;
    QVector<QJsonObject> additions() const;

    // How an add of an existing account is answered: {"idList": []} (the default) or {}.
    void setExistingAccountReply(bool emptyList);

    // The demo shop's clerks for the runnable fake cloud: 演示收银员 (enabled) and 停用导购员
    // (disabled).
    void addDemoClerks();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
