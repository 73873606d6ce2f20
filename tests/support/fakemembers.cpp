/*
 * Simulates the cloud's member store: registered handlers search, look up, create and change
 * members, check transaction passwords, serve the level, point and recharge rules and the source
 * types, hand out card numbers, keep addresses, and record recharges and card reissues. All
 * handlers and the public setters and getters share one State through a shared_ptr each lambda
 * captures by value, so what a test sets is what the next request sees, and what a request changes
 * can be read back. Members are kept in the order added and found by a linear scan on one record
 * field, so when values repeat the first match wins. The constructor registers the lookup handlers
 * and then the rest through addFormHandlers.
 */
#include "support/fakemembers.h"

#include "core/credentials.h"
#include "support/fakecloud.h"

#include <QHash>
#include <QJsonDocument>
#include <QMap>
#include <QVector>

// The names under which the handlers below are registered with FakeCloud::setHandler.
const QString FakeMembers::SEARCH_METHOD = QStringLiteral("api.pos.membership.members.search");
const QString FakeMembers::DETAIL_METHOD = QStringLiteral("api.pos.memberDetail.get");
const QString FakeMembers::VERIFY_METHOD
    = QStringLiteral("api.pos.security.transactionPassword.verify");
const QString FakeMembers::LEVELS_METHOD = QStringLiteral("api.pos.membership.memberLevelList.get");
const QString FakeMembers::POINT_RULE_METHOD = QStringLiteral("api.pos.membership.pointRule.get");
const QString FakeMembers::RECHARGE_RULE_METHOD
    = QStringLiteral("api.pos.membership.rechargeRule.get");
const QString FakeMembers::SOURCE_TYPES_METHOD
    = QStringLiteral("api.pos.membership.memberSourceTypeList.get");
const QString FakeMembers::NEXT_NUMBER_METHOD = QStringLiteral("api.pos.nextMemberNumber.get");
const QString FakeMembers::CARD_EXISTS_METHOD
    = QStringLiteral("api.pos.membership.memberCardIsExist.check");
const QString FakeMembers::LOCATION_CREATE_METHOD
    = QStringLiteral("api.pos.foundation.location.create");
const QString FakeMembers::LOCATION_UPDATE_METHOD
    = QStringLiteral("api.pos.foundation.location.update");
const QString FakeMembers::LOCATION_GET_METHOD = QStringLiteral("api.pos.foundation.location.get");
const QString FakeMembers::CREATE_METHOD = QStringLiteral("api.pos.membership.member.create");
const QString FakeMembers::UPDATE_METHOD = QStringLiteral("api.pos.membership.member.update");
const QString FakeMembers::FIND_METHOD = QStringLiteral("api.pos.membership.member.find");
const QString FakeMembers::PASSWORD_UPDATE_METHOD
    = QStringLiteral("api.pos.security.userTransactionPassword.update");
const QString FakeMembers::CARD_CREATE_METHOD
    = QStringLiteral("api.pos.membership.memberCard.create");
const QString FakeMembers::RECHARGE_METHOD = QStringLiteral("api.pos.membership.newRecharge");
const QString FakeMembers::BALANCE_METHOD = QStringLiteral("api.pos.membership.memberBalance.get");
const QString FakeMembers::POINT_METHOD = QStringLiteral("api.pos.membership.memberPoint.get");
const QString FakeMembers::REISSUE_METHOD = QStringLiteral("api.pos.membership.memberCard.reissue");

struct FakeMembers::State
{
    // A member as stored. The record is what the search and find replies return; the digest and
    // coupons sit beside it, so they never appear in a returned record.
    struct Stored
    {
        QJsonObject record;
        QString passwordDigest; // empty: no transaction password
        QJsonArray coupons;
    };
    // Search replies list matches in this order. Pointers that find returns stay valid only until
    // the next append to this vector.
    QVector<Stored> members; // in the order added
    QJsonArray levels;
    // A default rule with "point" 1 and "amount" 1, so a test that never calls setPointRule still
    // gets a rule back.
    QJsonObject pointRule { { QStringLiteral("id"), QStringLiteral("9001") },
        { QStringLiteral("point"), 1 }, { QStringLiteral("amount"), 1 } };
    QJsonObject rechargeRule;
    QJsonArray sourceTypes;
    // 0 means no number to hand out: the next-number handler then answers an empty object.
    qint64 nextCardNumber = 0;
    // Members made through the create method get ids counting up from here; members added with
    // addMember keep their own ids.
    qint64 nextMemberId = 9001;
    // Keyed by the id the create handler hands out; its size also gives the next id.
    QMap<QString, QJsonObject> locations;
    QVector<QJsonObject> recharges;
    QVector<QJsonObject> reissues;
    // Chooses how the recharge reply reports its id; setRechargeIdReply changes it.
    RechargeIdReply rechargeIdReply = RechargeIdReply::Text;

    // Compares value(key).toString() with value. A field that is missing or not a string converts
    // to empty text, so searching for "" also matches members without that field.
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

// The error text every member lookup in this file gives for an unknown member.
const QString UNKNOWN_MEMBER = QStringLiteral("会员不存在");

// The caller's parameters of a router post, without the ones every call carries; "true" and
// "false" become booleans, as the cloud stores its switches.
QJsonObject callerParams(const FakeCloud::Request &request)
{
    // Drops the fields the router adds to every call, so what is stored holds only the form's own
    // fields.
    QJsonObject params = request.params();
    for (const char *key :
        { "app_key", "format", "sign_method", "v", "session", "method", "timestamp" })
        params.remove(QLatin1String(key));
    // Only text exactly equal to "true" or "false" becomes a boolean; "1" or "TRUE" stays text.
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.value() == QLatin1String("true") || it.value() == QLatin1String("false"))
            it.value() = it.value() == QLatin1String("true");
    }
    return params;
}

} // namespace

FakeMembers::FakeMembers(FakeCloud &cloud)
    : m_state(std::make_shared<State>())
{
    const std::shared_ptr<State> state = m_state;
    // Matches the keyword as a case-insensitive substring of name, card number or mobile phone. An
    // empty keyword matches every member, since any text contains the empty string. The break adds
    // each member once even when several fields match.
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
    // Built from the record's point and balance and the coupons kept beside it, not from the whole
    // record.
    cloud.setHandler(DETAIL_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("id")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        return QJsonObject { { QStringLiteral("point"), stored->record.value("point") },
            { QStringLiteral("balance"), stored->record.value("balance") },
            { QStringLiteral("couponEntityList"), stored->coupons } };
    });
    // Looks the member up by "userId", which is "u" followed by the id for members built by
    // member() or made by the create handler.
    cloud.setHandler(VERIFY_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("userId"), request.param(QStringLiteral("userId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        // A member without a digest passes with any password or none. Otherwise the sent text must
        // equal the stored digest exactly, so a plain password does not match a digest that
        // addMember stored.
        if (!stored->passwordDigest.isEmpty()
            && request.param(QStringLiteral("transactionPassword")) != stored->passwordDigest)
            return FakeCloud::errorsReply(QStringLiteral("密码不正确"));
        return QJsonObject { { QStringLiteral("verifyResult"), true } };
    });
    // Levels and the point rule are read at each call, so later setters show in the next reply.
    cloud.setHandler(LEVELS_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("levels"), state->levels } };
    });
    cloud.setHandler(POINT_RULE_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("pointRule"), state->pointRule } };
    });
    addFormHandlers(cloud);
}

// Registers the form handlers on the same cloud, sharing the constructor's State.
void FakeMembers::addFormHandlers(FakeCloud &cloud)
{
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(RECHARGE_RULE_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("rechargeRule"), state->rechargeRule } };
    });
    cloud.setHandler(SOURCE_TYPES_METHOD, [state](const FakeCloud::Request &) -> QJsonValue {
        return QJsonObject { { QStringLiteral("sourceTypes"), state->sourceTypes } };
    });
    // With nextCardNumber 88000100, a request with "isOnlyRead" other than "false" answers
    // "88000100" and leaves it; "false" answers "88000100" and moves on to 88000101.
    cloud.setHandler(NEXT_NUMBER_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        if (state->nextCardNumber == 0)
            return QJsonObject();
        const QString number = QString::number(state->nextCardNumber);
        if (request.param(QStringLiteral("isOnlyRead")) == QLatin1String("false"))
            ++state->nextCardNumber;
        return QJsonObject { { QStringLiteral("seqNumber"), number } };
    });
    // True when any stored member holds that card number.
    cloud.setHandler(CARD_EXISTS_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const bool taken
            = state->find(QStringLiteral("cardNumber"), request.param(QStringLiteral("cardNumber")))
            != nullptr;
        return QJsonObject { { QStringLiteral("result"), taken } };
    });
    cloud.setHandler(
        LOCATION_CREATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
            QJsonObject record = callerParams(request);
            // Locations are never removed, so ids run "7001", "7002" and so on without repeating.
            const QString id = QString::number(7001 + state->locations.size());
            record.insert(QStringLiteral("id"), id);
            state->locations.insert(id, record);
            return QJsonObject { { QStringLiteral("location"), record } };
        });
    cloud.setHandler(
        LOCATION_UPDATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
            const QString id = request.param(QStringLiteral("id"));
            if (!state->locations.contains(id))
                return FakeCloud::errorsReply(QStringLiteral("地址不存在"));
            // Replaces the stored address with the caller's fields instead of merging them, so a
            // field left out is dropped; only the id is kept.
            QJsonObject record = callerParams(request);
            record.insert(QStringLiteral("id"), id);
            state->locations.insert(id, record);
            return QJsonObject();
        });
    cloud.setHandler(LOCATION_GET_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const QString id = request.param(QStringLiteral("id"));
        if (!state->locations.contains(id))
            return FakeCloud::errorsReply(QStringLiteral("地址不存在"));
        return QJsonObject { { QStringLiteral("location"), state->locations.value(id) } };
    });
    // A non-empty card number already held gives an error. An empty one makes a member without a
    // card, whose isOpenCard and isCardActive are false.
    cloud.setHandler(CREATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        QJsonObject record = callerParams(request);
        const QString card = record.value(QStringLiteral("cardNumber")).toString();
        if (!card.isEmpty() && state->find(QStringLiteral("cardNumber"), card))
            return FakeCloud::errorsReply(QStringLiteral("卡号已存在"));
        // With the counter at 9001 the member gets id "9001" and userId "u9001", and the counter
        // moves to 9002.
        const QString id = QString::number(state->nextMemberId++);
        record.insert(QStringLiteral("id"), id);
        record.insert(QStringLiteral("userId"), "u" + id);
        record.insert(QStringLiteral("isOpenCard"), !card.isEmpty());
        record.insert(QStringLiteral("isCardActive"), !card.isEmpty());
        record.insert(QStringLiteral("balance"), 0);
        record.insert(QStringLiteral("point"), 0);
        // These form fields are not stored: the balance starts at 0 whatever "cardBalance" was
        // sent.
        record.remove(QStringLiteral("cardBalance"));
        record.remove(QStringLiteral("isCheckCardNumber"));
        state->members.append(State::Stored { record, QString(), QJsonArray() });
        return QJsonObject { { QStringLiteral("member"), record } };
    });
    cloud.setHandler(UPDATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("id")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        // Merges the caller's fields into the record. "cardBalance" is skipped, so balance only
        // changes through the recharge handler.
        const QJsonObject changes = callerParams(request);
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.key() != QLatin1String("cardBalance"))
                stored->record.insert(it.key(), it.value());
        }
        return QJsonObject();
    });
    cloud.setHandler(FIND_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        // "ids" is JSON array text such as ["9001","880001"]. Invalid JSON gives an empty array
        // and an empty result; entries that are not strings, and unknown ids, are skipped.
        const QJsonArray ids
            = QJsonDocument::fromJson(request.param(QStringLiteral("ids")).toUtf8()).array();
        QJsonArray result;
        for (const QJsonValue &id : ids) {
            if (const State::Stored *stored = state->find(QStringLiteral("id"), id.toString()))
                result.append(stored->record);
        }
        return QJsonObject { { QStringLiteral("result"), result } };
    });
    cloud.setHandler(
        PASSWORD_UPDATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
            // The request's "id" is matched against the member's "userId" ("u9001"), not its id.
            // Whatever text is sent becomes the digest; empty text clears it.
            State::Stored *stored
                = state->find(QStringLiteral("userId"), request.param(QStringLiteral("id")));
            if (!stored)
                return FakeCloud::errorsReply(UNKNOWN_MEMBER);
            stored->passwordDigest = request.param(QStringLiteral("transactionPassword"));
            return QJsonObject();
        });
    cloud.setHandler(CARD_CREATE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const QString card = request.param(QStringLiteral("cardNumber"));
        // The card is checked before the member, so a taken card gives this error even for an
        // unknown member id.
        if (state->find(QStringLiteral("cardNumber"), card))
            return FakeCloud::errorsReply(QStringLiteral("卡号已存在"));
        State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("memberId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        stored->record.insert(QStringLiteral("cardNumber"), card);
        stored->record.insert(QStringLiteral("isOpenCard"), true);
        stored->record.insert(QStringLiteral("isCardActive"), true);
        return QJsonObject();
    });
    // Demo member 880001 with balance 100 and point 200, recharged with amount 100, giftAmount 10
    // and point 10, ends with balance 210 and point 210.
    cloud.setHandler(RECHARGE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("memberId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        // Recorded before the id is taken, so the count below includes this recharge.
        state->recharges.append(callerParams(request));
        const double added = request.param(QStringLiteral("amount")).toDouble()
            + request.param(QStringLiteral("giftAmount")).toDouble();
        stored->record.insert(QStringLiteral("balance"),
            stored->record.value(QStringLiteral("balance")).toDouble() + added);
        stored->record.insert(QStringLiteral("point"),
            stored->record.value(QStringLiteral("point")).toDouble()
                + request.param(QStringLiteral("point")).toDouble());
        // The first recharge gets 8801, the second 8802.
        const qint64 id = 8800 + state->recharges.size();
        switch (state->rechargeIdReply) {
        case RechargeIdReply::Text:
            return QJsonObject { { QStringLiteral("rechargeId"), QString::number(id) } };
        case RechargeIdReply::Zero:
            return QJsonObject { { QStringLiteral("rechargeId"), QStringLiteral("0") } };
        case RechargeIdReply::Number:
            return QJsonObject { { QStringLiteral("rechargeId"), double(id) } };
        // Missing falls through to an empty reply with no "rechargeId".
        case RechargeIdReply::Missing:
            break;
        }
        return QJsonObject();
    });
    cloud.setHandler(REISSUE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("memberId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        // Requires a non-empty card number. The card the member already holds may be given again;
        // a card held by another member is an error.
        const QString card = request.param(QStringLiteral("cardNumber"));
        if (card.isEmpty())
            return FakeCloud::errorsReply(QStringLiteral("卡号不能为空"));
        const State::Stored *holder = state->find(QStringLiteral("cardNumber"), card);
        if (holder && holder != stored)
            return FakeCloud::errorsReply(QStringLiteral("卡号已存在"));
        // Recorded only once the checks pass; only cardNumber changes, and the card's open and
        // active flags stay as they were.
        state->reissues.append(callerParams(request));
        stored->record.insert(QStringLiteral("cardNumber"), card);
        return QJsonObject();
    });
    // The balance and point replies give the record's value as stored, which recharges keep up to
    // date.
    cloud.setHandler(BALANCE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("memberId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        return QJsonObject { { QStringLiteral("balance"), stored->record.value("balance") } };
    });
    cloud.setHandler(POINT_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const State::Stored *stored
            = state->find(QStringLiteral("id"), request.param(QStringLiteral("memberId")));
        if (!stored)
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        return QJsonObject { { QStringLiteral("point"), stored->record.value("point") } };
    });
}

void FakeMembers::setRechargeIdReply(RechargeIdReply reply)
{
    m_state->rechargeIdReply = reply;
}

// Builds a record with userId "u" plus the id and balance and point at 0; it has no isOpenCard or
// isCardActive fields.
QJsonObject FakeMembers::member(const QString &id, const QString &name, const QString &cardNumber,
    const QString &mobilePhone, const QString &levelId)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("userId"), "u" + id },
        { QStringLiteral("name"), name }, { QStringLiteral("cardNumber"), cardNumber },
        { QStringLiteral("mobilePhone"), mobilePhone }, { QStringLiteral("levelId"), levelId },
        { QStringLiteral("balance"), 0 }, { QStringLiteral("point"), 0 } };
}

// percent goes into "discountRate" unchanged, e.g. 95.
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

// A member with the same id is replaced in place, keeping its position and coupons. An empty
// password leaves any earlier digest as it was.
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

// An empty password clears the digest, after which verification accepts any password. An unknown
// id is ignored.
void FakeMembers::setTransactionPassword(const QString &memberId, const QString &password)
{
    if (State::Stored *stored = m_state->find(QStringLiteral("id"), memberId))
        stored->passwordDigest = password.isEmpty() ? QString() : utf8PasswordDigest(password);
}

// Like update below, an unknown member id changes nothing and reports nothing.
void FakeMembers::setCoupons(const QString &memberId, const QJsonArray &coupons)
{
    if (State::Stored *stored = m_state->find(QStringLiteral("id"), memberId))
        stored->coupons = coupons;
}

// Merges the given keys into the record, leaving the others, unlike the address update handler.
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

void FakeMembers::setRechargeRule(const QJsonObject &rule)
{
    m_state->rechargeRule = rule;
}

void FakeMembers::setSourceTypes(const QJsonArray &sourceTypes)
{
    m_state->sourceTypes = sourceTypes;
}

void FakeMembers::setNextCardNumber(qint64 number)
{
    m_state->nextCardNumber = number;
}

// An empty object for an unknown id, which callers use as the existence test.
QJsonObject FakeMembers::memberById(const QString &id) const
{
    const State::Stored *stored = m_state->find(QStringLiteral("id"), id);
    return stored ? stored->record : QJsonObject();
}

QJsonObject FakeMembers::memberByCard(const QString &cardNumber) const
{
    const State::Stored *stored = m_state->find(QStringLiteral("cardNumber"), cardNumber);
    return stored ? stored->record : QJsonObject();
}

QJsonObject FakeMembers::location(const QString &id) const
{
    return m_state->locations.value(id);
}

int FakeMembers::locationCount() const
{
    return m_state->locations.size();
}

// Copies of the logged request fields, in the order the calls arrived.
QVector<QJsonObject> FakeMembers::recharges() const
{
    return m_state->recharges;
}

QVector<QJsonObject> FakeMembers::reissues() const
{
    return m_state->reissues;
}

// Empty for an unknown member and for a member without a transaction password.
QString FakeMembers::passwordDigest(const QString &memberId) const
{
    const State::Stored *stored = m_state->find(QStringLiteral("id"), memberId);
    return stored ? stored->passwordDigest : QString();
}

QJsonArray FakeMembers::levels() const
{
    return m_state->levels;
}

void FakeMembers::addDemoMembers()
{
    // Both hold an opened, active card, as a member the cloud made with a card number does.
    const auto withCard = [](QJsonObject member, double balance, double point) {
        member.insert(QStringLiteral("isOpenCard"), true);
        member.insert(QStringLiteral("isCardActive"), true);
        member.insert(QStringLiteral("balance"), balance);
        member.insert(QStringLiteral("point"), point);
        return member;
    };
    // The first demo member has no transaction password, so verification accepts anything for it;
    // the second stores the digest of "123456".
    addMember(withCard(
        member(QStringLiteral("880001"), QStringLiteral("王小明"), QStringLiteral("88000001"),
            QStringLiteral("13800000001"), QStringLiteral("71")),
        100, 200));
    addMember(withCard(member(QStringLiteral("880002"), QStringLiteral("李小红"),
                           QStringLiteral("88000002"), QStringLiteral("13900000002"),
                           QStringLiteral("72")),
                  500, 1000),
        QStringLiteral("123456"));
    // Level ids "71" and "72" match the levelId of the two demo members.
    setLevels({ discountLevel(QStringLiteral("71"), 95),
        memberPriceLevel(QStringLiteral("72"), QStringLiteral("1")) });
    // A demo recharge rule with "amount" 100, "point" 10 and "giftAmount" 10.
    setRechargeRule(
        { { QStringLiteral("id"), QStringLiteral("9101") }, { QStringLiteral("amount"), 100 },
            { QStringLiteral("point"), 10 }, { QStringLiteral("giftAmount"), 10 } });
    setSourceTypes({ QJsonObject { { QStringLiteral("id"), QStringLiteral("1") },
                         { QStringLiteral("name"), QStringLiteral("单次消费满200元") } },
        QJsonObject { { QStringLiteral("id"), QStringLiteral("2") },
            { QStringLiteral("name"), QStringLiteral("朋友推荐") } } });
    // Card numbers handed out start at 88000100, clear of the demo cards 88000001 and 88000002.
    setNextCardNumber(88000100);
}
