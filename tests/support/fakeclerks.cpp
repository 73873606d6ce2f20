/*
 * Keeps one shared store of clerk records that three FakeCloud method handlers read and change:
 * find reads it, add appends a clerk with a fresh id, and update sets "isSalesman" on a stored
 * clerk. The handlers capture the State through a shared pointer, so they and the accessors below
 * work on the same store, and the store lives as long as the cloud keeps the handlers. Add and
 * update forms are logged before any check, so refused requests are logged too. Lookups only match
 * "userId" and "account" values stored as texts.
 */
#include "support/fakeclerks.h"

#include "support/fakecloud.h"

const QString FakeClerks::FIND_METHOD = QStringLiteral("api.pos.humanresource.clerk.find");
const QString FakeClerks::ADD_METHOD = QStringLiteral("api.pos.clerk.add");
const QString FakeClerks::UPDATE_METHOD = QStringLiteral("api.pos.clerk.update");

struct FakeClerks::State
{
    QJsonArray clerks; // in the order added
    // Forms as received, appended even when the request is then refused.
    QVector<QJsonObject> updates;
    QVector<QJsonObject> additions;
    // How an add of an account already stored is answered: true gives {"idList": []}, false gives
    // an empty object.
    bool existingGetsEmptyList = true;
    // Ids given to added clerks, as texts: the first add gets "30001" and the next "30002".
    qint64 nextId = 30001;

    // Index of the first clerk whose key holds exactly that text, or -1. A numeric or missing
    // value never matches, so a clerk stored with "userId" 10001 as a number is not found by
    // "10001".
    int indexOf(const QString &key, const QString &value) const
    {
        for (int i = 0; i < clerks.size(); ++i) {
            const QJsonValue stored = clerks.at(i).toObject().value(key);
            if (stored.isString() && stored.toString() == value)
                return i;
        }
        return -1;
    }
};

FakeClerks::FakeClerks(FakeCloud &cloud)
    : m_state(std::make_shared<State>())
{
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(FIND_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        // Without "userId" the result is the whole store, in the order added. With it, the result
        // holds at most one clerk, the first match.
        if (!request.hasParam(QStringLiteral("userId")))
            return QJsonObject { { QStringLiteral("result"), state->clerks } };
        QJsonArray result;
        const int index
            = state->indexOf(QStringLiteral("userId"), request.param(QStringLiteral("userId")));
        if (index >= 0)
            result.append(state->clerks.at(index));
        return QJsonObject { { QStringLiteral("result"), result } };
    });
    cloud.setHandler(ADD_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        // Logged before the duplicate check, so refused adds also appear in additions().
        state->additions.append(request.params());
        const QString account = request.param(QStringLiteral("account"));
        // An account already stored is refused: no clerk is added and nextId does not advance.
        if (state->indexOf(QStringLiteral("account"), account) >= 0) {
            if (!state->existingGetsEmptyList)
                return QJsonObject();
            return QJsonObject { { QStringLiteral("idList"), QJsonArray() } };
        }
        const QString id = QString::number(state->nextId++);
        // New clerks are enabled. clerk() derives "account" and "shopId", which the lines below
        // overwrite with the form's texts. A field missing from the form becomes an empty text.
        QJsonObject added = clerk(id, request.param(QStringLiteral("name")), true);
        added.insert(QStringLiteral("account"), account);
        added.insert(QStringLiteral("email"), request.param(QStringLiteral("email")));
        added.insert(QStringLiteral("shopId"), request.param(QStringLiteral("shopId")));
        state->clerks.append(added);
        return QJsonObject { { QStringLiteral("idList"), QJsonArray { id } } };
    });
    cloud.setHandler(UPDATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        state->updates.append(request.params());
        // Form fields are texts, so only clerks stored with a text "userId" can be updated.
        const int index
            = state->indexOf(QStringLiteral("userId"), request.param(QStringLiteral("userId")));
        if (index < 0)
            return FakeCloud::errorsReply(QStringLiteral("导购员不存在"));
        QJsonObject stored = state->clerks.at(index).toObject();
        // Only the exact text "true" enables the clerk; any other value, or none, stores false.
        // The clerk's other keys are kept.
        stored.insert(QStringLiteral("isSalesman"),
            request.param(QStringLiteral("isSalesman")) == QLatin1String("true"));
        state->clerks.replace(index, stored);
        return QJsonObject();
    });
}

QJsonObject FakeClerks::clerk(const QJsonValue &userId, const QString &userName, bool isSalesman)
{
    // A numeric userId becomes text for the derived keys: 20001 gives account "clerk20001" and
    // mobile "13800000001" (its last four digits). The "userId" key keeps the value as given.
    const QString id = userId.isString() ? userId.toString() : QString::number(userId.toDouble());
    return QJsonObject { { QStringLiteral("userId"), userId },
        { QStringLiteral("userName"), userName }, { QStringLiteral("isSalesman"), isSalesman },
        { QStringLiteral("account"), QStringLiteral("clerk") + id },
        { QStringLiteral("mobile"), QStringLiteral("1380000") + id.right(4) },
        { QStringLiteral("shopId"), QStringLiteral("31") } };
}

void FakeClerks::addClerk(const QJsonObject &clerk)
{
    // A non-text "userId" never matches, so such a clerk is always appended, even when an equal
    // one is already stored.
    const QJsonValue id = clerk.value(QStringLiteral("userId"));
    const int index
        = id.isString() ? m_state->indexOf(QStringLiteral("userId"), id.toString()) : -1;
    if (index >= 0)
        m_state->clerks.replace(index, clerk);
    else
        m_state->clerks.append(clerk);
}

void FakeClerks::clear()
{
    // nextId and the existing-account reply are kept, so ids keep rising after a clear.
    m_state->clerks = QJsonArray();
    m_state->updates.clear();
    m_state->additions.clear();
}

QJsonArray FakeClerks::clerks() const
{
    return m_state->clerks;
}

QJsonObject FakeClerks::clerkById(const QString &userId) const
{
    const int index = m_state->indexOf(QStringLiteral("userId"), userId);
    return index < 0 ? QJsonObject() : m_state->clerks.at(index).toObject();
}

QVector<QJsonObject> FakeClerks::updates() const
{
    return m_state->updates;
}

QVector<QJsonObject> FakeClerks::additions() const
{
    return m_state->additions;
}

void FakeClerks::setExistingAccountReply(bool emptyList)
{
    m_state->existingGetsEmptyList = emptyList;
}

void FakeClerks::addDemoClerks()
{
    addClerk(clerk(QStringLiteral("10001"), QStringLiteral("演示收银员"), true));
    addClerk(clerk(QStringLiteral("10003"), QStringLiteral("停用导购员"), false));
}
