/*
 * Builds the detail dialog's texts for one member. load runs six cloud lookups in a fixed order,
 * each behind the screen's waiting dialog and each run whether or not the earlier ones succeeded,
 * and fills a Figures from their replies; the text helpers read only the member object and fall
 * back to UNPROVIDED_TEXT where a value is missing. Money figures go through formatMoney and
 * counts through wholeNumber, and both are then wrapped as links.
 */
#include "members/MemberDetailView.h"

#include "core/helpers.h"
#include "core/logging.h"
#include "records/MemberRecords.h"

#include <optional>

namespace MemberDetailView {

const QString UNPROVIDED_TEXT = QStringLiteral("未提供");

namespace {

// The member's value as it stands, a JSON null for a missing key: a lookup runs whatever the
// member holds.
QJsonValue valueOrNull(const QJsonObject &member, const QString &key)
{
    const QJsonValue value = member.value(key);
    // A missing key becomes null because a QJsonObject built with an undefined value drops that
    // key, so the lookup would otherwise go without the parameter at all.
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// One lookup; the reply object, or nothing after its failure was logged.
std::optional<QJsonObject> lookUp(MemberFormScreen &screen, const QString &method,
    const QJsonObject &params, const QString &waitText, const QString &failureText)
{
    const CloudResult call = screen.callCloud(method, params, waitText);
    // Only a successful call gives its response; the caller then reads whatever fields the reply
    // holds.
    if (call.ok())
        return call.response;
    // The log line is the failure text, a colon, and logExcerpt of the error message.
    POS_LOG(failureText + QLatin1Char(':') + logExcerpt(call.errorMessage));
    return std::nullopt;
}

QString joinedLocation(const QJsonObject &location)
{
    QString text;
    // The four parts are joined in this order with no separator between them.
    for (const char *key : { "provinceName", "cityName", "districtName", "address" })
        text += JsonField::text(location, QLatin1String(key));
    return text;
}

} // namespace

Figures load(MemberFormScreen &screen, const QJsonObject &member)
{
    const QString idKey = QStringLiteral("id");
    const QString memberIdKey = QStringLiteral("memberId");
    // One memberId value serves the balance, point and summary lookups.
    const QJsonValue memberId = valueOrNull(member, idKey);
    Figures figures;

    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.membership.level.get"),
            { { idKey, valueOrNull(member, QStringLiteral("levelId")) } },
            QStringLiteral("会员等级获取中……"), QStringLiteral("会员等级获取失败")))
        figures.levelName = JsonField::text(
            JsonField::object(*reply, QStringLiteral("level")), QStringLiteral("name"));

    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.membership.memberBalance.get"),
            { { memberIdKey, memberId } }, QStringLiteral("会员充值余额获取中……"),
            QStringLiteral("会员充值余额获取失败")))
        figures.balanceLink
            = linkText(formatMoney(JsonField::number(*reply, QStringLiteral("balance"))));

    // The location id goes as text, unlike the other ids, which go as the member holds them.
    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.foundation.location.get"),
            { { idKey, JsonField::text(member, QStringLiteral("locationId")) } },
            QStringLiteral("会员住址信息获取中……"), QStringLiteral("获取会员地址失败")))
        figures.locationText
            = joinedLocation(JsonField::object(*reply, QStringLiteral("location")));

    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.humanresource.shop.get"),
            { { idKey, valueOrNull(member, QStringLiteral("shopId")) } },
            QStringLiteral("门店信息获取中……"), QStringLiteral("获取门店失败")))
        figures.shopName = JsonField::text(
            JsonField::object(*reply, QStringLiteral("shop")), QStringLiteral("name"));

    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.membership.memberPoint.get"),
            { { memberIdKey, memberId } }, QStringLiteral("会员积分余额获取中……"),
            QStringLiteral("会员积分获取失败")))
        figures.pointLink
            = linkText(QString::number(JsonField::wholeNumber(*reply, QStringLiteral("point"))));

    // The summary gives two figures; when its lookup fails both links stay empty.
    if (const auto reply = lookUp(screen, QStringLiteral("api.pos.membership.summaryByMember.get"),
            { { memberIdKey, memberId } }, QStringLiteral("会员汇总信息获取中……"),
            QStringLiteral("会员汇总信息查询失败"))) {
        const QJsonObject summary = JsonField::object(*reply, QStringLiteral("summary"));
        figures.spendingAmountLink
            = linkText(formatMoney(JsonField::number(summary, QStringLiteral("spendingAmount"))));
        figures.spendingCountLink = linkText(
            QString::number(JsonField::wholeNumber(summary, QStringLiteral("spendingCount"))));
    }
    return figures;
}

QString titleText(const QJsonObject &member, const QString &levelName)
{
    // Each part is HTML-escaped before it is inserted, so markup in a name shows as plain text.
    return QStringLiteral("<p>%1 <span style=' color:#ff0000;'>%2</span> %3</p></body>")
        .arg(JsonField::text(member, QStringLiteral("name")).toHtmlEscaped(),
            JsonField::text(member, QStringLiteral("cardNumber")).toHtmlEscaped(),
            levelName.toHtmlEscaped());
}

QString linkText(const QString &figure)
{
    return QStringLiteral("<a href = 'about:blank'>%1</a>").arg(figure);
}

QString sexText(const QJsonObject &member)
{
    const QString sex = JsonField::text(member, QStringLiteral("sex"));
    // The codes match case-sensitively; any other value, empty included, counts as unprovided.
    if (sex == QLatin1String("F"))
        return QStringLiteral("女");
    if (sex == QLatin1String("M"))
        return QStringLiteral("男");
    return UNPROVIDED_TEXT;
}

QString birthdayText(const QJsonObject &member)
{
    const NativeMember record(member);
    QString text;
    // Each part is added only when present, e.g. year 1990, month 5, day 3 and LUNAR give "1990 年5
    // 月 3 日 [农历]".
    if (record.hasBirthYear())
        text = QStringLiteral("%1 年").arg(record.getBirthYear());
    if (record.hasBirthMonth())
        text += QStringLiteral("%1 月 ").arg(record.getBirthMonth());
    if (record.hasBirthDate())
        text += QStringLiteral("%1 日").arg(record.getBirthDate());
    // A calendar type other than the two known ones adds nothing; a known type alone still makes
    // the text non-empty.
    if (record.hasBirthdateType()) {
        const QString type = record.getBirthdateType();
        if (type == QLatin1String("LUNAR"))
            text += QStringLiteral(" [农历]");
        else if (type == QLatin1String("GREGORIAN"))
            text += QStringLiteral(" [公历]");
    }
    return text.isEmpty() ? UNPROVIDED_TEXT : text;
}

QString textOrUnprovided(const QJsonObject &member, const QString &key)
{
    // jsonHasValue decides presence; a present value goes through JsonField::text.
    return jsonHasValue(member, key) ? JsonField::text(member, key) : UNPROVIDED_TEXT;
}

} // namespace MemberDetailView
