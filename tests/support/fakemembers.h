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
//   "api.pos.membership.pointRule.get"            {"pointRule": {...}}.
//
//     FakeMembers members(cloud);
//     members.addMember(FakeMembers::member("1001", "王小明", "88000001", "13800000001", "7"));
//     members.setLevels({ FakeMembers::discountLevel("7", 95) });
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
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

    // The demo shop's members for the runnable fake cloud: 王小明 (card "88000001", phone
    // "13800000001", 95 % level, no transaction password) and 李小红 (card "88000002", phone
    // "13900000002", member-price level, transaction password "123456"), with their levels and a
    // point rule.
    void addDemoMembers();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
