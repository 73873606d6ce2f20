/*
 * Carries out a member card replacement: the texts and limits the card change dialog shows, then
 * one cloud request built from the cashier's entries, whose result is told to the cashier.
 */
#include "members/MemberCardChange.h"

#include "core/logging.h"

namespace MemberCardChange {

const QString NO_RULE_TEXT = QStringLiteral("未设置换卡规则，请系统管理员设置后再使用此功能！");
const QString WAIT_TEXT = QStringLiteral("会员换卡中……");
const QString DONE_TEXT = QStringLiteral("会员卡换卡成功");
const QString NO_ANSWER_TEXT = QStringLiteral("未收到换卡结果，请查询会员确认是否已换卡后再操作");

namespace {

const QString TITLE = QStringLiteral("提示");

} // namespace

bool isSetUp(const MemberSetting &setting)
{
    return setting.hasChangeCardFee();
}

QString feeText(const MemberSetting &setting, bool isMiss)
{
    // A default Money stands for no fee whenever the change is the operator's error.
    const Money fee = isMiss ? Money() : setting.getChangeCardFee();
    return QStringLiteral("换卡费：￥%1元").arg(fee.text());
}

int numberLimit(const MemberSetting &setting)
{
    // A negative length from the settings is read as no limit, 0.
    return qMax(0, setting.getNumberLength());
}

QString cardNumber(const QString &typed)
{
    return typed.trimmed();
}

MemberCardReissueRequest request(const NativeMember &member, const Entries &entries)
{
    MemberCardReissueRequest request;
    // Only the number is trimmed; the description goes as typed.
    request.setCardNumber(cardNumber(entries.cardNumber));
    request.setMemberId(member.getId());
    request.setDescription(entries.description);
    request.setIsMiss(entries.isMiss);
    return request;
}

bool reissue(MemberFormScreen &screen, const NativeMember &member, const Entries &entries)
{
    const MemberCardReissueRequest sent = request(member, entries);
    const CloudResult call = screen.callCloud(sent.method, sent.toJsonObject(), WAIT_TEXT);
    if (call.ok()) {
        screen.showMessage(TITLE, DONE_TEXT);
        return true;
    }
    // Every failure is logged, a refusal and a lost reply alike, before the cashier is told.
    POS_LOG(memberCallFailure(QStringLiteral("会员换卡失败"), call));
    // A refusal carries the cloud's reason; without one nobody knows whether the card changed.
    screen.showMessage(TITLE, call.errorMessage.isEmpty() ? NO_ANSWER_TEXT : call.errorMessage);
    return false;
}

} // namespace MemberCardChange
