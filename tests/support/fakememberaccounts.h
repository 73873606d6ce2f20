// The member search's side of a shop on a FakeCloud, beside FakeMembers (whose store of members
// it reads and changes):
//
//   "api.pos.membership.memberCard.hold", "...memberCard.active"
//                                   sets the stored member's "isCardHold" (by "memberId") to
//                                   true or false, so that the next search shows it;
//   "api.pos.security.verificationCode.find"
//                                   {"result": the codes set for "object"} ([] when none);
//   "api.pos.membership.level.get"  {"level": the level of FakeMembers with that "id"};
//   "api.pos.humanresource.shop.get"
//                                   {"shop": {"id", "name"}} of a shop set here;
//   "api.pos.membership.summaryByMember.get"
//                                   {"summary": {"spendingAmount", "spendingCount"}} of "memberId";
//   "api.pos.membership.rechargeTransactions.search", "...pointTransactions.search"
//                                   a page of the member's balance or points rows, with
//                                   "totalCount" as text;
//   "api.pos.retail.memberOrderHistory.get"
//                                   a page of the member's orders, with "totalCount" as a number.
//
// A page is cut from the rows set here by "pageNumber" (from 1) and "pageSize".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

class FakeCloud;
class FakeMembers;

class FakeMemberAccounts
{
public:
    static const QString HOLD_METHOD;
    static const QString ACTIVE_METHOD;
    static const QString CODE_METHOD;
    static const QString LEVEL_METHOD;
    static const QString SHOP_METHOD;
    static const QString SUMMARY_METHOD;
    static const QString BALANCE_ROWS_METHOD;
    static const QString POINT_ROWS_METHOD;
    static const QString ORDER_ROWS_METHOD;

    FakeMemberAccounts(FakeCloud &cloud, FakeMembers &members);

    // The codes the cloud holds for a phone number: objects with "code".
    void setVerificationCodes(const QString &phone, const QJsonArray &codes);
    void setShop(const QString &id, const QString &name);
    void setSummary(const QString &memberId, double spendingAmount, int spendingCount);
    void setBalanceRows(const QString &memberId, const QJsonArray &rows);
    void setPointRows(const QString &memberId, const QJsonArray &rows);
    void setOrderRows(const QString &memberId, const QJsonArray &rows);

    // For the runnable fake cloud: figures and a few history rows for the demo members.
    void addDemoAccounts();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
