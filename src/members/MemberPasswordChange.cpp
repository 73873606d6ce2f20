/*
 * Runs the logic of the transaction password dialog against the cloud through a MemberFormScreen.
 * probe verifies a fixed probe password and clears m_hasTransactionPassword only when the cloud
 * accepts it. Without probe the flag stays true, so the old password is asked for. confirm first
 * checks the typed texts locally, then verifies the old password's digest when one is required,
 * then sends the new digest in an update. It tells the cashier each outcome, and every call and
 * message goes through the verify and tell helpers to the screen.
 */
#include "members/MemberPasswordChange.h"

#include "core/credentials.h"
#include "core/logging.h"
#include "records/MemberRequests.h"

const QString MemberPasswordChange::WRONG_PASSWORD_REPLY
    = TransactionPasswordVerifyRequest::wrongPasswordMessage();
const QString MemberPasswordChange::VERIFY_WAIT_TEXT = QStringLiteral("正在获取会员信息...");
const QString MemberPasswordChange::UPDATE_WAIT_TEXT = QStringLiteral("正在修改交易密码...");
const QString MemberPasswordChange::OLD_MISSING_TEXT = QStringLiteral("请输入原密码!");
const QString MemberPasswordChange::MISMATCH_TEXT
    = QStringLiteral("您输入的密码不匹配, 请重新输入!");
const QString MemberPasswordChange::NEW_EMPTY_TEXT = QStringLiteral("新密码不能为空, 请重新输入!");
const QString MemberPasswordChange::WRONG_OLD_TEXT = QStringLiteral("旧密码不正确, 请重新输入!");
const QString MemberPasswordChange::VERIFY_FAILED_TEXT
    = QStringLiteral("原密码验证失败, 交易密码未修改\n");
const QString MemberPasswordChange::CHANGED_TEXT = QStringLiteral("交易密码修改成功!");
const QString MemberPasswordChange::UPDATE_FAILED_TEXT = QStringLiteral("交易密码设置失败\n");

namespace {

using Verdict = TransactionPasswordVerifyRequest::Verdict;

Verdict verdictOf(const CloudResult &call)
{
    // Reads the code, the error message and the reply together, so one verdict covers network
    // failures and the cloud's answers.
    return TransactionPasswordVerifyRequest::judge(call.code, call.errorMessage, call.response);
}

// Only the code and the cloud's message: a reply could echo what was sent.
QString failureLine(const QString &what, const QString &userId, const CloudResult &call)
{
    // The line holds only the member id, the call's code and the cloud's message.
    return what + QStringLiteral(": 会员 ") + userId + QStringLiteral(", ")
        + QString::number(call.code) + QLatin1Char(' ') + call.errorMessage;
}

} // namespace

MemberPasswordChange::MemberPasswordChange(
    MemberFormScreen &screen, QString userId, QString tenantId)
    : m_screen(screen)
    , m_userId(std::move(userId))
    , m_tenantId(std::move(tenantId))
{ }

CloudResult MemberPasswordChange::verify(const QString &password)
{
    TransactionPasswordVerifyRequest request;
    request.setUserId(m_userId);
    request.setTransactionPassword(password);
    // Sends whatever text it gets. The callers pass either the probe password or a digest, never a
    // typed password.
    return m_screen.callCloud(request.method, request.toJsonObject(), VERIFY_WAIT_TEXT);
}

void MemberPasswordChange::tell(const QString &text)
{
    m_screen.showMessage(QStringLiteral("提示"), text);
}

void MemberPasswordChange::probe()
{
    const CloudResult call = verify(TransactionPasswordVerifyRequest::probePassword());
    const Verdict verdict = verdictOf(call);
    // Refused and Unknown both leave the flag true. Only Accepted clears it.
    m_hasTransactionPassword = verdict != Verdict::Accepted;
    // A lost probe, another refusal or a reply of another shape proves nothing: the old password
    // stays required.
    if (verdict == Verdict::Unknown)
        POS_LOG(failureLine(QStringLiteral("交易密码状态获取失败"), m_userId, call));
}

MemberPasswordChange::Confirmed MemberPasswordChange::confirm(
    const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    // Checks run in order: the old password, then the match, then emptiness. A new "" with a
    // confirmation "x" reports Mismatch, and "" with "" reports NewEmpty.
    if (m_hasTransactionPassword && oldPassword.isEmpty()) {
        tell(OLD_MISSING_TEXT);
        return Confirmed::OldMissing;
    }
    if (newPassword != confirmation) {
        tell(MISMATCH_TEXT);
        return Confirmed::Mismatch;
    }
    if (newPassword.isEmpty()) {
        tell(NEW_EMPTY_TEXT);
        return Confirmed::NewEmpty;
    }

    // With no password on record, no verification call is made and the update follows at once.
    if (m_hasTransactionPassword) {
        const CloudResult verified = verify(utf8PasswordDigest(oldPassword));
        const Verdict verdict = verdictOf(verified);
        if (verdict == Verdict::Refused) {
            tell(WRONG_OLD_TEXT);
            return Confirmed::WrongOld;
        }
        // Any verdict other than Refused or Unknown counts as accepted and falls through to the
        // update.
        if (verdict == Verdict::Unknown) {
            POS_LOG(failureLine(QStringLiteral("交易密码验证失败"), m_userId, verified));
            tell(VERIFY_FAILED_TEXT + verified.errorMessage);
            return Confirmed::VerifyFailed;
        }
    }

    // The update is sent only after the local checks pass and, when required, after the old
    // password was accepted.
    UserTransactionPasswordUpdateRequest update;
    update.setTenantId(m_tenantId);
    update.setId(m_userId);
    update.setTransactionPassword(utf8PasswordDigest(newPassword));
    const CloudResult updated
        = m_screen.callCloud(update.method, update.toJsonObject(), UPDATE_WAIT_TEXT);
    // A failed update adds the cloud's message to the text. The outcome tells the dialog nothing
    // was stored.
    if (!updated.ok()) {
        POS_LOG(failureLine(QStringLiteral("交易密码设置失败"), m_userId, updated));
        tell(UPDATE_FAILED_TEXT + updated.errorMessage);
        return Confirmed::UpdateFailed;
    }
    tell(CHANGED_TEXT);
    return Confirmed::Changed;
}
