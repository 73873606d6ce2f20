/*
 * Checks operation rights against the cloud and reads the shop's authorization switch from the
 * current session on every call. authorizeOperation first tries the logged-in user's rights and
 * only then prompts for a supervisor, whose right list it checks under the cashier's tenant. The
 * member-level path adds a clerk check: hasMemberLevelRight tests the logged-in user.
 * authorizeMemberLevelSet checks the supervisor's right, logs in as that account to learn its user
 * id, and then asks whether that user is a clerk of this shop.
 */
#include "dialogs/rights.h"

#include "api/POS_Dlg_Http.h"
#include "core/credentials.h"
#include "dialogs/POS_Dlg_Input2.h"
#include "dialogs/POS_Dlg_Message.h"
#include "records/LoginRecords.h"
#include "session/PosSession.h"

namespace {

const QString supervisorPrompt = QStringLiteral("请输入帐号和密码");
const QString checkingRights = QStringLiteral("权限验证中...");

bool authorizationEnabled()
{
    return PosSession::current().getPosDetail().getSetting().getEnableAuthorization();
}

// One call behind the closable waiting dialog; a failure or a closed dialog ends it at once.
CloudResult callCloud(const ApiRequest &request, const QString &waitText)
{
    return callWithWaitingDialog(request.method, request.params, waitText);
}

void showMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text, QPixmap(), nullptr)
        .show(POS_Dlg_Message::Yes, true);
}

// The supervisor's account and password, both trimmed; false when the prompt was not confirmed.
bool askSupervisor(QString *account, QString *password)
{
    POS_Dlg_Input2 dialog(supervisorPrompt, nullptr);
    // Any exec result other than 1 counts as not confirmed, and missing fields read as empty text.
    if (dialog.exec() != 1)
        return false;
    const QStringList texts = dialog.texts();
    *account = texts.value(0);
    *password = texts.value(1);
    return true;
}

} // namespace

bool isRightGranted(const QStringList &rights, const QString &code)
{
    // With the switch off this is false even when rights holds code.
    return authorizationEnabled() && rights.contains(code);
}

Passport loginForPassport(const QString &account, const QString &password)
{
    // Unlike authorizeOperation, this takes the tenant from the typed account.
    const AccountParts parts = splitAccount(account);
    PosLoginRequest request;
    request.setUserAccount(parts.userAccount);
    request.setPassword(passwordDigest(password));
    request.setTenantNumber(parts.tenantNumber);
    const CloudResult result = callCloud(request, QStringLiteral("登录中..."));
    if (!result.ok())
        return Passport();
    return Passport(result.response.value(QStringLiteral("passport")).toObject());
}

bool isShopClerk(const QString &userId)
{
    const PosSession &session = PosSession::current();
    const QString shopId = session.getPosDetail().getPos().getShopId();
    // An empty filter would ask about every clerk or every shop, and the answer would mean nothing.
    if (userId.isEmpty() || shopId.isEmpty())
        return false;
    ClerkFindRequest request;
    request.setUserId(userId);
    request.setShopId(shopId);
    const CloudResult result = callCloud(request, QStringLiteral("正在验证身份..."));
    // A successful reply with an empty result means the user is not a clerk of this shop.
    return result.ok() && !result.result().isEmpty();
}

Authorization authorizeOperation(const QString &code)
{
    if (!authorizationEnabled())
        return Authorization::NotRequired;
    const PosSession &session = PosSession::current();
    if (session.getRights().contains(code))
        return Authorization::Granted;

    QString account;
    QString password;
    if (!askSupervisor(&account, &password))
        return Authorization::Cancelled;
    // A blank account or password is refused here, before any cloud call.
    if (account.trimmed().isEmpty() || password.trimmed().isEmpty()) {
        showMessage(QStringLiteral("请输入账号和密码！"));
        return Authorization::Refused;
    }

    // The supervisor belongs to the cashier's tenant, whatever tenant was typed.
    AuthListByLoginRequest request;
    request.setPassword(passwordDigest(password));
    request.setTenantNumber(session.getPassport().getTenantNumber());
    request.setUserAccount(splitAccount(account).userAccount);
    const CloudResult result = callCloud(request, checkingRights);
    if (!result.ok()) {
        // A network failure or a closed wait leaves no server text to show.
        showMessage(
            result.errorMessage.isEmpty() ? QStringLiteral("权限验证失败") : result.errorMessage);
        return Authorization::Refused;
    }
    // Only the supervisor's list is searched here; the cashier's own rights were checked above.
    if (!AuthListByLoginResponse(result.response).getResult().contains(code)) {
        showMessage(QStringLiteral("你无权限使用此操作，请联系管理员！"));
        return Authorization::Refused;
    }
    return Authorization::Granted;
}

bool hasMemberLevelRight()
{
    const PosSession &session = PosSession::current();
    if (!isRightGranted(session.getRights(), RIGHT_MEMBER_LEVEL_SET))
        return false;
    // The cloud call runs only when the local right is granted.
    return isShopClerk(session.getPassport().getUserId());
}

int authorizeMemberLevelSet()
{
    QString account;
    QString password;
    if (!askSupervisor(&account, &password))
        return 0;
    // hasAccountRight applies the shop switch, so with authorization off the supervisor is refused
    // with -1. The login and the clerk check follow only for an account that holds the right,
    // which makes up to three cloud calls.
    if (!hasAccountRight(account, password, RIGHT_MEMBER_LEVEL_SET))
        return -1;
    const Passport supervisor = loginForPassport(account, password);
    return isShopClerk(supervisor.getUserId()) ? 1 : -1;
}

bool hasAccountRight(const QString &account, const QString &password, const QString &code)
{
    const AccountParts parts = splitAccount(account);
    AuthListByLoginRequest request;
    request.setPassword(passwordDigest(password));
    request.setTenantNumber(parts.tenantNumber);
    request.setUserAccount(parts.userAccount);
    const CloudResult result = callCloud(request, checkingRights);
    if (!result.ok())
        return false;
    // The tenant typed with the account is used here, and the outcome still depends on the shop
    // switch.
    return isRightGranted(AuthListByLoginResponse(result.response).getResult(), code);
}

const QString RIGHT_ORDER_RETURN = QStringLiteral("pos.client.order_return");
const QString RIGHT_MEMBER_LEVEL_SET = QStringLiteral("pos.member.level.set");
