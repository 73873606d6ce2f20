#include "support/fakemembers.h"

#include "core/credentials.h"
#include "support/fakecloud.h"

#include <QHash>
#include <QVector>

const QString FakeMembers::SEARCH_METHOD = QStringLiteral("api.pos.membership.members.search");
const QString FakeMembers::DETAIL_METHOD = QStringLiteral("api.pos.memberDetail.get");
const QString FakeMembers::VERIFY_METHOD
    = QStringLiteral("api.pos.security.transactionPassword.verify");
const QString FakeMembers::LEVELS_METHOD = QStringLiteral("api.pos.membership.memberLevelList.get");
const QString FakeMembers::POINT_RULE_METHOD = QStringLiteral("api.pos.membership.pointRule.get");

struct FakeMembers::State
{
    struct Stored
    {
        QJsonObject record;
        QString passwordDigest; // empty: no transaction password
        QJsonArray coupons;
    };
    QVector<Stored> members; // in the order added
    QJsonArray levels;
    QJsonObject pointRule { { QStringLiteral("id"), QStringLiteral("9001") },
        { QStringLiteral("point"), 1 }, { QStringLiteral("amount"), 1 } };

    Stored *find(const QString &key, const QString &value)
    {
        for (Stored &stored : members) {
            if (stored.record.value(key).toString() == value)
                return &stored;
        }
        return nullptr;
    }
};

namespace {

const QString UNKNOWN_MEMBER = QStringLiteral("会员不存在");

} // namespace

FakeMembers::FakeMembers(FakeCloud &cloud)
    : m_state(std::make_shared<State>())
{
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(SEARCH_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const QString keyword = request.param(QStringLiteral("keyword"));
        QJsonArray result;
        for (const State::Stored &stored : qAsConst(state->members)) {
            for (const char *key : { "name", "cardNumber", "mobilePhone" }) {
                if (stored.record.value(QLatin1String(key))
                        .toString()
                        .contains(keyword, Qt::CaseInsensitive)) {
                    result.append(stored.record);
                    break;
                }
            }
        }
        return QJsonObject { { QStringLiteral("result"), result } };
    });
    cloud.setHandler(DETAIL_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("id")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        return QJsonObject { { QStringLiteral("point"), stored->record.value("point") },
            { QStringLiteral("balance"), stored->record.value("balance") },
            { QStringLiteral("couponEntityList"), stored->coupons } };
    });
    cloud.setHandler(VERIFY_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("userId"), request.param(QStringLiteral("userId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        if (!stored->passwordDigest.isEmpty()
            && request.param(QStringLiteral("transactionPassword")) != stored->passwordDigest)
            return FakeCloud::errorsReply(QStringLiteral("密码不正确"));
        return QJsonObject { { QStringLiteral("verifyResult"), true } };
    });
    cloud.setHandler(LEVELS_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("levels"), state->levels } };
    });
    cloud.setHandler(POINT_RULE_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("pointRule"), state->pointRule } };
    });
}

QJsonObject FakeMembers::member(const QString &id, const QString &name, const QString &cardNumber,
    const QString &mobilePhone, const QString &levelId)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("userId"), "u" + id },
        { QStringLiteral("name"), name }, { QStringLiteral("cardNumber"), cardNumber },
        { QStringLiteral("mobilePhone"), mobilePhone }, { QStringLiteral("levelId"), levelId },
        { QStringLiteral("balance"), 0 }, { QStringLiteral("point"), 0 } };
}

QJsonObject FakeMembers::discountLevel(const QString &id, double percent)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), "折扣" + id },
        { QStringLiteral("pricingMethod"), QStringLiteral("DISCOUNT_RATE") },
        { QStringLiteral("discountRate"), percent } };
}

QJsonObject FakeMembers::memberPriceLevel(const QString &id, const QString &memberPrice)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), "会员价" + id },
        { QStringLiteral("pricingMethod"), QStringLiteral("MEMBER_PRICE") },
        { QStringLiteral("memberPrice"), memberPrice } };
}

void FakeMembers::addMember(const QJsonObject &member, const QString &transactionPassword)
{
    const QString id = member.value(QStringLiteral("id")).toString();
    State::Stored *stored = m_state->find(QStringLiteral("id"), id);
    if (!stored) {
        m_state->members.append(State::Stored());
        stored = &m_state->members.last();
    }
    stored->record = member;
    if (!transactionPassword.isEmpty())
        stored->passwordDigest = utf8PasswordDigest(transactionPassword);
}

void FakeMembers::setTransactionPassword(const QString &memberId, const QString &password)
{
    if (State::Stored *stored = m_state->find(QStringLiteral("id"), memberId))
        stored->passwordDigest = password.isEmpty() ? QString() : utf8PasswordDigest(password);
}

void FakeMembers::setCoupons(const QString &memberId, const QJsonArray &coupons)
{
    if (State::Stored *stored = m_state->find(QStringLiteral("id"), memberId))
        stored->coupons = coupons;
}

void FakeMembers::update(const QString &memberId, const QJsonObject &changes)
{
    if (State::Stored *stored = m_state->find(QStringLiteral("id"), memberId)) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            stored->record.insert(it.key(), it.value());
    }
}

void FakeMembers::setLevels(const QJsonArray &levels)
{
    m_state->levels = levels;
}

void FakeMembers::setPointRule(const QJsonObject &rule)
{
    m_state->pointRule = rule;
}

void FakeMembers::addDemoMembers()
{
    QJsonObject first = member(QStringLiteral("880001"), QStringLiteral("王小明"),
        QStringLiteral("88000001"), QStringLiteral("13800000001"), QStringLiteral("71"));
    first.insert(QStringLiteral("balance"), 100);
    first.insert(QStringLiteral("point"), 200);
    addMember(first);
    QJsonObject second = member(QStringLiteral("880002"), QStringLiteral("李小红"),
        QStringLiteral("88000002"), QStringLiteral("13900000002"), QStringLiteral("72"));
    second.insert(QStringLiteral("balance"), 500);
    second.insert(QStringLiteral("point"), 1000);
    addMember(second, QStringLiteral("123456"));
    setLevels({ discountLevel(QStringLiteral("71"), 95),
        memberPriceLevel(QStringLiteral("72"), QStringLiteral("1")) });
}
