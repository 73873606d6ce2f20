/*
 * Registers on a FakeCloud the handlers for holding and activating a member card, verification
 * codes, level and shop lookups, a member's spending summary and three paged histories, and keeps
 * what the setters put there. The card and level handlers read or change the FakeMembers store
 * through a reference, so that store must live as long as the cloud may call them. The other
 * handlers share one State through a shared_ptr copied into each lambda, so a setter called after
 * construction still shows in the next reply. Each setter replaces what was set before for the
 * same key.
 */
#include "support/fakememberaccounts.h"

#include "support/fakecloud.h"
#include "support/fakemembers.h"

#include <QHash>

// The names under which the constructor registers each handler with FakeCloud::setHandler.
const QString FakeMemberAccounts::HOLD_METHOD
    = QStringLiteral("api.pos.membership.memberCard.hold");
const QString FakeMemberAccounts::ACTIVE_METHOD
    = QStringLiteral("api.pos.membership.memberCard.active");
const QString FakeMemberAccounts::CODE_METHOD
    = QStringLiteral("api.pos.security.verificationCode.find");
const QString FakeMemberAccounts::LEVEL_METHOD = QStringLiteral("api.pos.membership.level.get");
const QString FakeMemberAccounts::SHOP_METHOD = QStringLiteral("api.pos.humanresource.shop.get");
const QString FakeMemberAccounts::SUMMARY_METHOD
    = QStringLiteral("api.pos.membership.summaryByMember.get");
const QString FakeMemberAccounts::BALANCE_ROWS_METHOD
    = QStringLiteral("api.pos.membership.rechargeTransactions.search");
const QString FakeMemberAccounts::POINT_ROWS_METHOD
    = QStringLiteral("api.pos.membership.pointTransactions.search");
const QString FakeMemberAccounts::ORDER_ROWS_METHOD
    = QStringLiteral("api.pos.retail.memberOrderHistory.get");

// Each map is keyed by the value its handler reads from the request: codes by phone, shops by shop
// id, the rest by member id. QHash::value gives an empty value for a missing key, so the code,
// summary and row handlers answer empty rather than with an error.
struct FakeMemberAccounts::State
{
    QHash<QString, QJsonArray> codes;
    QHash<QString, QString> shops;
    QHash<QString, QJsonObject> summaries;
    QHash<QString, QJsonArray> balanceRows;
    QHash<QString, QJsonArray> pointRows;
    QHash<QString, QJsonArray> orderRows;
};

namespace {

// The error text the card hold and activate handlers give for an unknown member id.
const QString UNKNOWN_MEMBER = QStringLiteral("会员不存在");

// The page the request asks for, and the total as the method reports it.
QJsonObject pageOf(const QJsonArray &rows, const FakeCloud::Request &request, bool totalAsText)
{
    // toInt() of a missing or non-numeric parameter is 0, which fails the check below and gives an
    // empty page, while totalCount still counts every row.
    const int number = request.param(QStringLiteral("pageNumber")).toInt();
    const int size = request.param(QStringLiteral("pageSize")).toInt();
    QJsonArray page;
    if (number >= 1 && size >= 1) {
        // Pages count from 1: with size 10, page 2 covers indexes 10 to 19. The loop also stops at
        // the end of rows, so with 15 rows page 2 holds 5 rows and page 3 none.
        for (int i = (number - 1) * size; i < rows.size() && i < number * size; ++i)
            page.append(rows.at(i));
    }
    // With totalAsText, 2 rows report "totalCount": "2"; without it, "totalCount": 2.
    const QJsonValue total
        = totalAsText ? QJsonValue(QString::number(rows.size())) : QJsonValue(rows.size());
    return QJsonObject { { QStringLiteral("totalCount"), total },
        { QStringLiteral("result"), page } };
}

// One builder serves both methods: true for hold, false for activate. members is captured by
// reference, not copied.
FakeCloud::Handler cardHold(FakeMembers &members, bool hold)
{
    return [&members, hold](const FakeCloud::Request &request) -> QJsonValue {
        const QString id = request.param(QStringLiteral("memberId"));
        // memberById answers an empty object for an unknown id, which serves as the existence
        // test.
        if (members.memberById(id).isEmpty())
            return FakeCloud::errorsReply(UNKNOWN_MEMBER);
        // FakeMembers::update merges only this key into the stored record, so the member's other
        // fields stay, and a later member search shows the new card state.
        members.update(id, { { QStringLiteral("isCardHold"), hold } });
        return QJsonObject();
    };
}

} // namespace

FakeMemberAccounts::FakeMemberAccounts(FakeCloud &cloud, FakeMembers &members)
    : m_state(std::make_shared<State>())
{
    // A local copy, so that each lambda captures the shared_ptr by value rather than this; the
    // handlers keep State alive even if this object goes before the cloud.
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(HOLD_METHOD, cardHold(members, true));
    cloud.setHandler(ACTIVE_METHOD, cardHold(members, false));
    // The request's "object" is the phone given to setVerificationCodes; an unset phone answers
    // {"result": []}.
    cloud.setHandler(CODE_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        return QJsonObject { { QStringLiteral("result"),
            state->codes.value(request.param(QStringLiteral("object"))) } };
    });
    // Levels are read from FakeMembers at each call, so a later setLevels is seen. Ids are
    // compared as strings, so a level whose "id" is a JSON number converts to empty text and never
    // matches.
    cloud.setHandler(LEVEL_METHOD, [&members](const FakeCloud::Request &request) -> QJsonValue {
        const QString id = request.param(QStringLiteral("id"));
        for (const QJsonValue &level : members.levels()) {
            if (level.toObject().value(QStringLiteral("id")).toString() == id)
                return QJsonObject { { QStringLiteral("level"), level } };
        }
        return FakeCloud::errorsReply(QStringLiteral("会员等级不存在"));
    });
    // Unlike the code and summary lookups, an unknown shop id gets an error reply.
    cloud.setHandler(SHOP_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        const QString id = request.param(QStringLiteral("id"));
        if (!state->shops.contains(id))
            return FakeCloud::errorsReply(QStringLiteral("门店不存在"));
        return QJsonObject { { QStringLiteral("shop"),
            QJsonObject { { QStringLiteral("id"), id },
                { QStringLiteral("name"), state->shops.value(id) } } } };
    });
    // An unknown member gets {"summary": {}} rather than an error.
    cloud.setHandler(SUMMARY_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        return QJsonObject { { QStringLiteral("summary"),
            state->summaries.value(request.param(QStringLiteral("memberId"))) } };
    });
    // A member with no rows set gets an empty result and "totalCount": "0".
    cloud.setHandler(BALANCE_ROWS_METHOD, [state](const FakeCloud::Request &request) {
        return QJsonValue(pageOf(
            state->balanceRows.value(request.param(QStringLiteral("memberId"))), request, true));
    });
    cloud.setHandler(POINT_ROWS_METHOD, [state](const FakeCloud::Request &request) {
        return QJsonValue(pageOf(
            state->pointRows.value(request.param(QStringLiteral("memberId"))), request, true));
    });
    // The only paged history whose total is a number rather than text.
    cloud.setHandler(ORDER_ROWS_METHOD, [state](const FakeCloud::Request &request) {
        return QJsonValue(pageOf(
            state->orderRows.value(request.param(QStringLiteral("memberId"))), request, false));
    });
}

// Each setter inserts under its key, replacing any earlier value rather than appending to it.
void FakeMemberAccounts::setVerificationCodes(const QString &phone, const QJsonArray &codes)
{
    m_state->codes.insert(phone, codes);
}

void FakeMemberAccounts::setShop(const QString &id, const QString &name)
{
    m_state->shops.insert(id, name);
}

void FakeMemberAccounts::setSummary(
    const QString &memberId, double spendingAmount, int spendingCount)
{
    // Stored already shaped as the object the summary handler returns.
    m_state->summaries.insert(memberId,
        QJsonObject { { QStringLiteral("spendingAmount"), spendingAmount },
            { QStringLiteral("spendingCount"), spendingCount } });
}

void FakeMemberAccounts::setBalanceRows(const QString &memberId, const QJsonArray &rows)
{
    m_state->balanceRows.insert(memberId, rows);
}

void FakeMemberAccounts::setPointRows(const QString &memberId, const QJsonArray &rows)
{
    m_state->pointRows.insert(memberId, rows);
}

void FakeMemberAccounts::setOrderRows(const QString &memberId, const QJsonArray &rows)
{
    m_state->orderRows.insert(memberId, rows);
}

void FakeMemberAccounts::addDemoAccounts()
{
    // The phone and member id match the first member FakeMembers::addDemoMembers adds, so the demo
    // data of both classes fit together.
    setShop(QStringLiteral("31"), QStringLiteral("人民路店"));
    setVerificationCodes(QStringLiteral("13800000001"),
        QJsonArray { QJsonObject { { QStringLiteral("code"), QStringLiteral("284913") } } });
    setSummary(QStringLiteral("880001"), 1280.5, 12);
    const QString time = QStringLiteral("1765584000000"); // 2025-12-13 08:00 (UTC+8)
    // As these rows have it, the recharge row carries "debit" 200 and balance 300, and the order
    // row "credit" 35.5, leaving 300 - 35.5 = 264.5.
    setBalanceRows(QStringLiteral("880001"),
        QJsonArray { QJsonObject { { QStringLiteral("transactionTime"), time },
                         { QStringLiteral("debit"), 200 }, { QStringLiteral("balance"), 300 },
                         { QStringLiteral("sourceType"), QStringLiteral("RECHARGE") } },
            QJsonObject { { QStringLiteral("transactionTime"), time },
                { QStringLiteral("credit"), 35.5 }, { QStringLiteral("balance"), 264.5 },
                { QStringLiteral("sourceType"), QStringLiteral("ORDER") } } });
    // The point row names its creating user in a nested "createUser" object.
    setPointRows(QStringLiteral("880001"),
        QJsonArray { QJsonObject { { QStringLiteral("transactionTime"), time },
            { QStringLiteral("debit"), 30 }, { QStringLiteral("balance"), 230 },
            { QStringLiteral("createUser"),
                QJsonObject { { QStringLiteral("name"), QStringLiteral("张三") } } } } });
    // A single order row, which the order history handler pages with a numeric total.
    setOrderRows(QStringLiteral("880001"),
        QJsonArray { QJsonObject { { QStringLiteral("orderTime"), time },
            { QStringLiteral("revenueAmount"), 128.5 },
            { QStringLiteral("type"), QStringLiteral("STANDARD") } } });
}
