// The member side of a shop on a FakeCloud: a store of members that the member methods answer
// from, as the cloud does.
//
//   "api.pos.membership.members.search"           members whose name, card number or phone
//                                                 contains "keyword" in any letter case: more
//                                                 than the till keeps, so its own filter counts;
//   "api.pos.memberDetail.get"                    "point", "balance", "couponEntityList" by "id";
//   "api.pos.security.transactionPassword.verify" by "userId": a member without a transaction
//                                                 password passes with any value; else
//                                                 {"verifyResult": true} for the MD5 of the
//                                                 password's UTF-8 bytes, "密码不正确" otherwise;
//   "api.pos.membership.memberLevelList.get"      {"levels": [...]} (changeable at any time);
//   "api.pos.membership.pointRule.get"            {"pointRule": {...}};
//   "api.pos.membership.rechargeRule.get"         {"rechargeRule": {...}} (none at first);
//   "api.pos.membership.memberSourceTypeList.get" {"sourceTypes": [...]};
//   "api.pos.nextMemberNumber.get"                {"seqNumber": the next number}: "isOnlyRead"
//                                                 "true" reads it, "false" takes it; {} when the
//                                                 shop has no sequence;
//   "api.pos.membership.memberCardIsExist.check"  {"result": a member holds "cardNumber"};
//   "api.pos.foundation.location.create", "...update", "...get"
//                                                 address records under ids "7001", "7002",
//                                                 ...;
//   "api.pos.membership.member.create", "...update"
//                                                 a new member ("id" from 9001 on, "userId" "u" +
//                                                 id) from the parameters, its card open and
//                                                 active when it has a "cardNumber", refused
//                                                 when that number is taken; an update by "id";
//   "api.pos.membership.member.find"              {"result": the members of the "ids"};
//   "api.pos.security.userTransactionPassword.update"
//                                                 stores the digest for the member whose "userId"
//                                                 is "id": the verify method then checks it;
//   "api.pos.membership.memberCard.create"        opens and activates the card "cardNumber" of
//                                                 "memberId";
//   "api.pos.membership.newRecharge"              books "amount" (and "giftAmount") on the
//                                                 member's balance and "point" on its points, and
//                                                 records every booking (recharges()); its
//                                                 reply carries "rechargeId" as text ("8801",
//                                                 ...) unless setRechargeIdReply says otherwise;
//   "api.pos.membership.memberBalance.get", "...memberPoint.get"
//                                                 "balance" and "point" of "memberId", bookings
//                                                 included.
//   "api.pos.membership.memberCard.reissue"       gives "memberId" the card "cardNumber" and
//                                                 records every change (reissues()); refused
//                                                 with "卡号不能为空" for an empty number and
//                                                 "卡号已存在" for one another member holds.
//
//     FakeMembers members(cloud);
//     members.addMember(FakeMembers::member("1001", "王小明", "88000001", "13800000001", "7"));
//     members.setLevels({ FakeMembers::discountLevel("7", 95) });
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <memory>

class FakeCloud;

class FakeMembers
{
public:
    static const QString SEARCH_METHOD;
    static const QString DETAIL_METHOD;
    static const QString VERIFY_METHOD;
    static const QString LEVELS_METHOD;
    static const QString POINT_RULE_METHOD;
    static const QString RECHARGE_RULE_METHOD;
    static const QString SOURCE_TYPES_METHOD;
    static const QString NEXT_NUMBER_METHOD;
    static const QString CARD_EXISTS_METHOD;
    static const QString LOCATION_CREATE_METHOD;
    static const QString LOCATION_UPDATE_METHOD;
    static const QString LOCATION_GET_METHOD;
    static const QString CREATE_METHOD;
    static const QString UPDATE_METHOD;
    static const QString FIND_METHOD;
    static const QString PASSWORD_UPDATE_METHOD;
    static const QString CARD_CREATE_METHOD;
    static const QString RECHARGE_METHOD;
    static const QString BALANCE_METHOD;
    static const QString POINT_METHOD;
    static const QString REISSUE_METHOD;

    // What a booked recharge's reply carries as "rechargeId".
    enum class RechargeIdReply { Text, Missing, Zero, Number };

    explicit FakeMembers(FakeCloud &cloud);

    // A member record: "id", "userId" ("u" + id), "name", "cardNumber", "mobilePhone", "levelId",
    // "balance" 0 and "point" 0. Add card flags and figures with insert().
    static QJsonObject member(const QString &id, const QString &name, const QString &cardNumber,
        const QString &mobilePhone, const QString &levelId);
    static QJsonObject discountLevel(const QString &id, double percent);
    static QJsonObject memberPriceLevel(const QString &id, const QString &memberPrice);

    // Adds the member, or replaces the one with the same "id". A transaction password (in the
    // clear; only its digest is kept) is set when not empty.
    void addMember(const QJsonObject &member, const QString &transactionPassword = QString());
    void setTransactionPassword(const QString &memberId, const QString &password);
    // The member's coupons as the detail method reports them.
    void setCoupons(const QString &memberId, const QJsonArray &coupons);
    // Changes figures of a stored member ("balance", "point", ...).
    void update(const QString &memberId, const QJsonObject &changes);
    void setLevels(const QJsonArray &levels);
    void setPointRule(const QJsonObject &rule);
    void setRechargeRule(const QJsonObject &rule);
    void setSourceTypes(const QJsonArray &sourceTypes);
    void setRechargeIdReply(RechargeIdReply reply);
    // The number the sequence hands out next; 0 for a shop without a sequence.
    void setNextCardNumber(qint64 number);

    // The stored member with that "id"; empty when none.
    QJsonObject memberById(const QString &id) const;
    // The stored member with that card number; empty when none.
    QJsonObject memberByCard(const QString &cardNumber) const;
    // The address records by id.
    QJsonObject location(const QString &id) const;
    int locationCount() const;
    // The parameters of every booked recharge, in order.
    QVector<QJsonObject> recharges() const;
    // The parameters of every card change the store applied, in order.
    QVector<QJsonObject> reissues() const;
    // The transaction password digest stored for the member; empty when none.
    QString passwordDigest(const QString &memberId) const;
    // The levels as set.
    QJsonArray levels() const;

    // The demo shop's members for the runnable fake cloud, each with an opened, active card:
    // 王小明 (card "88000001", phone "13800000001", 95 % level, no transaction password) and 李小红
    // (card "88000002", phone "13900000002", member-price level, transaction password "123456"),
    // with their levels and a point rule; a recharge rule (100 yuan for 10 points and 10 yuan
    // given), two source types and a card-number sequence from 88000100.
    void addDemoMembers();

private:
    // The member form's methods.
    void addFormHandlers(FakeCloud &cloud);

    struct State;
    std::shared_ptr<State> m_state;
};
