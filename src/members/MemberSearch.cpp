/*
 * Widget-free member search: it sends the keyword search, turns a member object into a row's texts
 * and its card button, and carries out the card hold, the card activation and the
 * verification-code lookup. Each step reaches the cashier and the cloud only through a
 * MemberSearchScreen. The confirm and showUnlogged defined here sit on the message dialog; the
 * dialog or a test supplies the rest of the screen. Hold and activation ask first and call the
 * cloud only after a yes.
 */
#include "members/MemberSearch.h"

#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "records/MemberCardRecords.h"
#include "records/MemberRequests.h"

// True only when the cashier picks the yes button; closing the dialog any other way counts as no.
bool MemberSearchScreen::confirm(const QString &title, const QString &text)
{
    return POS_Dlg_Message(title, text).show(POS_Dlg_Message::YesNo, true) == POS_Dlg_Message::Yes;
}

void MemberSearchScreen::showUnlogged(const QString &title, const QString &text)
{
    // Uses showUnlogged, so the text stays out of the day's log.
    POS_Dlg_Message(title, text).showUnlogged(POS_Dlg_Message::Ok, true);
}

namespace MemberSearch {

const QString EMPTY_KEYWORD_TEXT = QStringLiteral("请输入搜索条件!");
const QString NOTHING_FOUND_TEXT = QStringLiteral("未搜到任何结果,请重新输入关键字");

namespace {

const QString NOTICE_TITLE = QStringLiteral("提示");

QString memberIdOf(const QJsonObject &member)
{
    return NativeMember(member).getId();
}

} // namespace

// Checked in order: a card never opened offers opening; an opened card on hold offers activation
// and hides the top-up; any other card offers holding. For example, open and held gives Activate
// with rechargeShown false.
CardState cardStateOf(const QJsonObject &member)
{
    const NativeMember record(member);
    if (!record.getIsOpenCard())
        return { CardAction::OpenCard, QStringLiteral("开卡"), true };
    if (record.getIsCardHold())
        return { CardAction::Activate, QStringLiteral("激活"), false };
    return { CardAction::Hold, QStringLiteral("挂失"), true };
}

QStringList rowTexts(const QJsonObject &member)
{
    const NativeMember record(member);
    return { record.getCardNumber(), record.getName(), record.getMobilePhone(), record.getEmail() };
}

std::optional<QJsonArray> search(MemberSearchScreen &screen, const QString &keyword)
{
    // An empty keyword sends nothing, so the rows already shown stay.
    if (keyword.isEmpty()) {
        screen.showMessage(NOTICE_TITLE, EMPTY_KEYWORD_TEXT);
        return std::nullopt;
    }
    MembersSearchRequest request;
    request.setKeyword(keyword);
    request.setType(QStringLiteral("ALL"));
    const CloudResult call = screen.callCloud(
        MembersSearchRequest::methodName(), request.toJsonObject(), QStringLiteral("查询中……"));
    // Built before the status check, so the failed call and the empty result log the same text.
    const QString failure = QStringLiteral("会员模糊查询失败:") + logExcerpt(call.errorMessage);
    if (!call.ok()) {
        POS_LOG(failure);
        return std::nullopt;
    }
    const QJsonArray members = JsonField::array(call.response, QStringLiteral("result"));
    // An empty result is still returned, so the rows are cleared. The notice puts the cloud's
    // message above the fixed not-found text.
    if (members.isEmpty()) {
        POS_LOG(failure);
        screen.showMessage(
            NOTICE_TITLE, call.errorMessage + QLatin1Char('\n') + NOTHING_FOUND_TEXT);
    }
    return members;
}

bool holdCard(MemberSearchScreen &screen, const QJsonObject &member)
{
    if (!screen.confirm(NOTICE_TITLE, QStringLiteral("是否挂失该会员卡?")))
        return false;
    MemberCardHoldRequest request;
    request.setMemberId(memberIdOf(member));
    const CloudResult call = screen.callCloud(MemberCardHoldRequest::methodName(),
        request.toJsonObject(), QStringLiteral("挂失会员中……"));
    if (call.ok()) {
        screen.showMessage(NOTICE_TITLE, QStringLiteral("会员卡挂失成功"));
    } else {
        POS_LOG_TIGHT(memberCallFailure(QStringLiteral("会员卡挂失失败"), call));
        screen.showMessage(NOTICE_TITLE, QStringLiteral("会员卡挂失失败"));
    }
    // True after any call, failed or not, so the list is searched again either way.
    return true;
}

bool activateCard(MemberSearchScreen &screen, const QJsonObject &member)
{
    if (!screen.confirm(NOTICE_TITLE, QStringLiteral("是否激活该会员卡?")))
        return false;
    MemberCardActiveRequest request;
    request.setMemberId(memberIdOf(member));
    const CloudResult call = screen.callCloud(MemberCardActiveRequest::methodName(),
        request.toJsonObject(), QStringLiteral("激活会员中……"));
    if (call.ok()) {
        screen.showMessage(NOTICE_TITLE, QStringLiteral("会员卡激活成功"));
    } else {
        POS_LOG_TIGHT(memberCallFailure(QStringLiteral("会员卡激活失败"), call));
        // Unlike the hold, a failed activation shows the cloud's own message rather than a fixed
        // text.
        screen.showMessage(NOTICE_TITLE, call.errorMessage);
    }
    return true;
}

void showVerificationCode(MemberSearchScreen &screen, const QString &keyword)
{
    const QString phone = keyword.trimmed();
    if (phone.isEmpty())
        return;
    VerificationCodeFindRequest request;
    request.setObject(phone);
    request.setType(QStringLiteral("SHORT_MOBILE"));
    const CloudResult call = screen.callCloud(VerificationCodeFindRequest::methodName(),
        request.toJsonObject(), QStringLiteral("验证码查询中……"));
    const QJsonArray codes = JsonField::array(call.response, QStringLiteral("result"));
    if (!call.ok() || codes.isEmpty()) {
        // The reply of a failure or of an empty list holds no code.
        POS_LOG_TIGHT(memberCallFailure(QStringLiteral("验证码查询失败"), call));
        screen.showMessage(NOTICE_TITLE, QStringLiteral("验证码查询失败"));
        return;
    }
    // Only the first entry's code is shown; it goes to the unlogged notice and never to POS_LOG.
    const QString code = JsonField::text(codes.first().toObject(), QStringLiteral("code"));
    screen.showUnlogged(NOTICE_TITLE, QStringLiteral("验证码:") + code);
}

std::optional<QString> rechargeRefusal(const QJsonObject &member)
{
    const NativeMember record(member);
    // The open-card test comes first, so a card that was never opened gets that refusal even when
    // its hold flag is set.
    if (!record.getIsOpenCard())
        return QStringLiteral("该会员未开卡, 不能进行充值");
    if (record.getIsCardHold())
        return QStringLiteral("该会员卡已挂失, 不能进行充值");
    return std::nullopt;
}

} // namespace MemberSearch
