/*
 * Loads the member form's reference data through the screen's cloud calls and the process-wide
 * PosSession caches. load fetches the recharge rule, then the source types, then the levels, each
 * from its cache when filled, and stops at the first failure; fetched lists are written back to
 * their caches. The card number helpers use quiet calls, report through callbacks and share
 * nextCardNumberState with each other.
 */
#include "members/MemberFormLoad.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "members/MemberFormRules.h"
#include "records/MemberRequests.h"
#include "session/PosSession.h"
#include "session/memberlevels.h"

#include <QJsonArray>

namespace MemberFormLoad {

namespace {

const QString LIST_WAIT_TEXT = QStringLiteral("创建会员表单获取中……");
const QString LIST_FAILED_TITLE = QStringLiteral("表单获取失败");

template<typename Record> QVector<Record> cached(const QMap<QString, Record> &cache)
{
    QVector<Record> records;
    // Cached records therefore come back ordered by id text, e.g. "10" before "9", not in the
    // cloud's order.
    for (const Record &record : cache)
        records.append(record); // QMap walks its keys in text order
    return records;
}

// The list of the reply's key; nothing (told and logged) when the call failed or gave none.
template<typename Record>
std::optional<QVector<Record>> fetchList(
    MemberFormScreen &screen, const ApiRequest &request, const QString &key, const QString &failure)
{
    const CloudResult call
        = screen.callCloud(request.method, request.toJsonObject(), LIST_WAIT_TEXT);
    const QVector<Record> records
        = call.ok() ? Record::fromJsonArray(call.response.value(key).toArray()) : QVector<Record>();
    // An empty list fails like a failed call; after a successful call the message has no text.
    if (records.isEmpty()) {
        POS_LOG(memberCallFailure(failure, call));
        screen.showMessage(LIST_FAILED_TITLE, call.ok() ? QString() : call.errorMessage);
        return std::nullopt;
    }
    return records;
}

} // namespace

void setMemberSourceTypes(const QVector<MemberSourceType> &sourceTypes)
{
    for (const MemberSourceType &sourceType : sourceTypes)
        PosSession::current().memberSourceTypes.insert(sourceType.getId(), sourceType);
}

std::optional<RechargeRule> loadRechargeRule(MemberFormScreen &screen)
{
    // A cached rule is reused only when its id is a non-zero number; otherwise the cloud is asked
    // again.
    if (PosSession::current().rechargeRuleCache.hasId()
        && MemberFormRules::isNonZeroId(PosSession::current().rechargeRuleCache.getId()))
        return PosSession::current().rechargeRuleCache;
    const RechargeRuleGetRequest request;
    const CloudResult call = screen.callCloud(
        request.method, request.toJsonObject(), QStringLiteral("会员充值信息获取中……"));
    if (!call.ok()) {
        POS_LOG(memberCallFailure(QStringLiteral("会员充值规则获取失败"), call));
        screen.showMessage(QStringLiteral("提示"),
            call.errorMessage + QStringLiteral("\n充值信息获取异常,请重新获取"));
        return std::nullopt;
    }
    // Whatever came back is cached, even a rule without an id, which the next call then fetches
    // again.
    PosSession::current().rechargeRuleCache
        = RechargeRule(call.response.value(QStringLiteral("rechargeRule")).toObject());
    return PosSession::current().rechargeRuleCache;
}

std::optional<Lists> load(MemberFormScreen &screen)
{
    Lists lists;
    const std::optional<RechargeRule> rule = loadRechargeRule(screen);
    // The rule comes first; its failure stops the loading before any list is asked for.
    if (!rule)
        return std::nullopt;
    lists.rule = *rule;

    if (!PosSession::current().memberSourceTypes.isEmpty()) {
        lists.sourceTypes = cached(PosSession::current().memberSourceTypes);
    } else {
        const std::optional<QVector<MemberSourceType>> fetched
            = fetchList<MemberSourceType>(screen, MemberSourceTypeListGetRequest(),
                QStringLiteral("sourceTypes"), QStringLiteral("会员来源类型列表获取失败"));
        if (!fetched)
            return std::nullopt;
        lists.sourceTypes = *fetched;
        // Only a fetched list is written back; a cached one is already there.
        setMemberSourceTypes(*fetched);
    }

    if (!PosSession::current().memberLevels.isEmpty()) {
        lists.levels = cached(PosSession::current().memberLevels);
    } else {
        const std::optional<QVector<MemberLevel>> fetched
            = fetchList<MemberLevel>(screen, MemberLevelListGetRequest(), QStringLiteral("levels"),
                QStringLiteral("会员等级列表获取失败"));
        if (!fetched)
            return std::nullopt;
        lists.levels = *fetched;
        setMemberLevels(*fetched);
    }
    return lists;
}

void peekNextCardNumber(MemberFormScreen &screen, std::function<void(const QString &number)> shown)
{
    // State 0 means the cloud last answered without a number, so nothing is asked while it stays
    // 0; with the network down nothing is asked either.
    if (PosSession::current().nextCardNumberState == 0 || !PosSession::current().isNetworkUp()) {
        shown(QString());
        return;
    }
    NextMemberNumberGetRequest request;
    request.setIsOnlyRead(true);
    screen.callQuietly(request.method, request.toJsonObject(), [shown](const CloudResult &call) {
        // A failed call shows nothing and leaves the state as it was, so a later form asks again.
        if (!call.ok()) {
            shown(QString());
            return;
        }
        const QString number = NextMemberNumber(call.response).getSeqNumber();
        // An empty number sets the state to 0 and stops later peeks.
        PosSession::current().nextCardNumberState = number.isEmpty() ? 0 : 1;
        shown(number);
    });
}

void takeNextCardNumber(
    MemberFormScreen &screen, std::function<void(const std::optional<QString> &number)> taken)
{
    NextMemberNumberGetRequest request;
    // Unlike the peek, this takes the number and is asked whatever the state or network.
    request.setIsOnlyRead(false);
    screen.callQuietly(request.method, request.toJsonObject(), [taken](const CloudResult &call) {
        const QString number
            = call.ok() ? NextMemberNumber(call.response).getSeqNumber() : QString();
        if (number.isEmpty()) {
            taken(std::nullopt);
            return;
        }
        // A taken number sets the state back to 1, so peeks resume; an empty one leaves the state
        // unchanged.
        PosSession::current().nextCardNumberState = 1;
        taken(number);
    });
}

} // namespace MemberFormLoad
