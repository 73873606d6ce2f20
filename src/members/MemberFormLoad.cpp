#include "members/MemberFormLoad.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "members/MemberFormRules.h"
#include "records/MemberRequests.h"
#include "session/memberlevels.h"
#include "session/session.h"

#include <QJsonArray>

namespace MemberFormLoad {

namespace {

const QString LIST_WAIT_TEXT = QStringLiteral("创建会员表单获取中……");
const QString LIST_FAILED_TITLE = QStringLiteral("表单获取失败");

template<typename Record> QVector<Record> cached(const QMap<QString, Record> &cache)
{
    QVector<Record> records;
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
        MEMBER_SOURCE_TYPES.insert(sourceType.getId(), sourceType);
}

std::optional<RechargeRule> loadRechargeRule(MemberFormScreen &screen)
{
    if (RECHARGE_RULE_CACHE.hasId() && MemberFormRules::isNonZeroId(RECHARGE_RULE_CACHE.getId()))
        return RECHARGE_RULE_CACHE;
    const RechargeRuleGetRequest request;
    const CloudResult call = screen.callCloud(
        request.method, request.toJsonObject(), QStringLiteral("会员充值信息获取中……"));
    if (!call.ok()) {
        POS_LOG(memberCallFailure(QStringLiteral("会员充值规则获取失败"), call));
        screen.showMessage(QStringLiteral("提示"),
            call.errorMessage + QStringLiteral("\n充值信息获取异常,请重新获取"));
        return std::nullopt;
    }
    RECHARGE_RULE_CACHE
        = RechargeRule(call.response.value(QStringLiteral("rechargeRule")).toObject());
    return RECHARGE_RULE_CACHE;
}

std::optional<Lists> load(MemberFormScreen &screen)
{
    Lists lists;
    const std::optional<RechargeRule> rule = loadRechargeRule(screen);
    if (!rule)
        return std::nullopt;
    lists.rule = *rule;

    if (!MEMBER_SOURCE_TYPES.isEmpty()) {
        lists.sourceTypes = cached(MEMBER_SOURCE_TYPES);
    } else {
        const std::optional<QVector<MemberSourceType>> fetched
            = fetchList<MemberSourceType>(screen, MemberSourceTypeListGetRequest(),
                QStringLiteral("sourceTypes"), QStringLiteral("会员来源类型列表获取失败"));
        if (!fetched)
            return std::nullopt;
        lists.sourceTypes = *fetched;
        setMemberSourceTypes(*fetched);
    }

    if (!MEMBER_LEVELS.isEmpty()) {
        lists.levels = cached(MEMBER_LEVELS);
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

QString peekNextCardNumber(MemberFormScreen &screen)
{
    if (nextCardNumberState == 0 || !NETWORK_UP)
        return QString();
    NextMemberNumberGetRequest request;
    request.setIsOnlyRead(true);
    const CloudResult call = screen.callQuietly(request.method, request.toJsonObject());
    if (!call.ok())
        return QString();
    const QString number = NextMemberNumber(call.response).getSeqNumber();
    nextCardNumberState = number.isEmpty() ? 0 : 1;
    return number;
}

std::optional<QString> takeNextCardNumber(MemberFormScreen &screen)
{
    NextMemberNumberGetRequest request;
    request.setIsOnlyRead(false);
    const CloudResult call = screen.callQuietly(request.method, request.toJsonObject());
    const QString number = call.ok() ? NextMemberNumber(call.response).getSeqNumber() : QString();
    if (number.isEmpty())
        return std::nullopt;
    nextCardNumberState = 1;
    return number;
}

} // namespace MemberFormLoad
