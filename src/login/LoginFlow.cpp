/*
 * Carries out the cashier's login against the screen and session it is given. logIn checks the
 * form and picks loginOnline or loginOffline. Each of those fills the session's passport, rights
 * and terminal record, then hands over to completeLogin, which asks for the shift, loads coupon
 * definitions when online and opens the sales screen. A failing step shows its message through the
 * screen and returns false, so the caller learns only whether the sales screen opened. The helpers
 * in the anonymous namespace give the terminal identity for the terminal-record call and turn
 * rights arrays into text lists.
 */
#include "login/LoginFlow.h"

#include "api/LoginReply.h"
#include "api/POS_Http.h"
#include "config/GoodsSync.h"
#include "core/credentials.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "login/LoginScreen.h"
#include "records/LoginRecords.h"
#include "session/PosSession.h"
#include "storage/PosSettingTable.h"
#include "storage/PosUserTable.h"

#include <QJsonDocument>

namespace {

const QString MISSING_POS_DATA = QStringLiteral("缺少必要的POS数据,请在线同步相关数据后使用!");
const QString QUERYING_POS = QStringLiteral("POS信息查询中……");
const QString INVALID_LOGIN_REPLY = QStringLiteral("登录失败:云端未返回有效的登录信息,请重试!");

// Rights codes and the like: each element as text, in order.
QStringList textsOf(const QJsonArray &array)
{
    QStringList texts;
    for (const QJsonValue &value : array)
        texts.append(value.isString() ? value.toString() : value.toVariant().toString());
    return texts;
}

// The installation's identifier at the cloud, as an unsigned 64-bit decimal number.
QString terminalDeviceId()
{
    return QString::number(idValue(Deploy::value(QStringLiteral("terminal/deviceId")).trimmed()));
}

// The token that goes with the identifier: the installation setting, or on a till installed
// without one, the 'TOKEN' row of the settings table.
QString terminalToken()
{
    const QString configured = Deploy::value(QStringLiteral("terminal/token"));
    if (!configured.isEmpty())
        return configured;
    PosSettingTable settings;
    // Only the first row with KEY = 'TOKEN' counts. With no row the token is empty and the request
    // carries it as such.
    const QJsonArray rows
        = settings.sqlSelect(QStringLiteral("VALUE"), QStringLiteral("KEY = ?"), { "TOKEN" });
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("VALUE")).toString();
}

} // namespace

LoginCloudReply LoginCloudReply::from(const CloudResult &call)
{
    LoginCloudReply reply;
    reply.ok = call.ok();
    reply.response = call.response;
    reply.result = call.result();
    reply.error = call.errorMessage;
    reply.unreadable = call.unreadable();
    // This keeps the rule that error is never empty after a failure: a failed call with no message
    // of its own gets the generic network text.
    if (!reply.ok && reply.error.isEmpty())
        reply.error = QStringLiteral("无法连接服务器,请检查网络后重试!");
    return reply;
}

LoginFlow::LoginFlow(LoginScreen &screen, PosSession &session)
    : m_screen(screen)
    , m_session(session)
{ }

bool LoginFlow::isShiftChoiceNeeded(const PosSetting &setting)
{
    // Dividing shifts alone is not enough. With the division on but the early, swing and night
    // shifts all disabled, this is false and completeLogin records the shift type NONE.
    return setting.getIsDivideShift()
        && (setting.getEnableEarlyShift() || setting.getEnableSwingShift()
            || setting.getEnableNightShift());
}

bool LoginFlow::logIn(const QString &account, const QString &password, bool online, bool networkUp)
{
    // Both checks look at trimmed text, so a field of only spaces is refused, yet the logins
    // receive the untrimmed account and password.
    if (account.trimmed().isEmpty()) {
        m_screen.showMessage(QStringLiteral("错误"), QStringLiteral("用户名为空"));
        return false;
    }
    if (password.trimmed().isEmpty()) {
        m_screen.showMessage(QStringLiteral("错误"), QStringLiteral("密码为空"));
        return false;
    }
    if (online)
        return loginOnline(account, password);
    // networkUp matters only here: the notice is shown and the offline login still runs once the
    // cashier closes it.
    if (!networkUp)
        m_screen.showMessage(
            QStringLiteral("提示"), QStringLiteral("网络检测异常,将进行离线登录！"));
    return loginOffline(account, password);
}

bool LoginFlow::loginOnline(const QString &account, const QString &password)
{
    const AccountParts parts = splitAccount(account);
    const QString digest = passwordDigest(password);

    PosLoginRequest loginRequest;
    loginRequest.setUserAccount(parts.userAccount);
    loginRequest.setPassword(digest);
    loginRequest.setTenantNumber(parts.tenantNumber);
    const LoginCloudReply login = m_screen.callCloud(loginRequest, QStringLiteral("登录中"));
    // A plain failure shows the cloud's own error. An unreadable answer falls through to the next
    // check, which shows the fixed invalid-reply text instead.
    if (!login.ok && !login.unreadable) {
        m_screen.showMessage(QStringLiteral("登录错误"), login.error);
        return false;
    }
    // Only a reply with the user's passport is a login the cloud accepted; anything else would
    // go on without a user and keep the typed, unchecked password for offline use.
    Passport passport;
    if (!login.ok || !usableLoginPassport(login.response, &passport)) {
        m_screen.showMessage(QStringLiteral("登录错误"), INVALID_LOGIN_REPLY);
        return false;
    }

    // The digest stays in memory only, for the client's silent new login.
    passport.setPassword(digest);
    passport.setAccount(parts.userAccount);
    // From here on the passport, rights and HTTP session are set, and a later step that returns
    // false does not undo them.
    m_session.setPassport(passport);
    const QJsonArray authList = login.response.value(QStringLiteral("authList")).toArray();
    m_session.setRights(textsOf(authList));
    POS_Http::setSession(passport.getId());
    // The whole typed account, tenant part included, is saved with the digest and the rights as
    // JSON text.
    saveLoginUser(
        passport.getUserId(), account, passport.getUserName(), digest, jsonArrayToString(authList));

    PosDetailGetByDeviceIdRequest detailRequest;
    detailRequest.setDeviceId(terminalDeviceId());
    detailRequest.setToken(terminalToken());
    const LoginCloudReply detail = m_screen.callCloud(detailRequest, QUERYING_POS);
    const PosDetail fresh(detail.response);
    // An id of zero counts as no terminal record even when the call succeeded. The message then
    // says the cloud returned none instead of showing a call error.
    if (!detail.ok || idValue(fresh.getPos().getId()) == 0) {
        m_screen.showMessage(QStringLiteral("错误"),
            QStringLiteral("请尝试重新登录\n")
                + (detail.ok ? QStringLiteral("云端未返回本机POS信息") : detail.error));
        return false;
    }
    m_session.setPosDetail(fresh);

    // When the goods need no sync, the fresh record is cached under posDetail here, and a failed
    // write is only logged. Otherwise synchroniseGoods caches it itself, and a refusal ends the
    // login.
    if (GoodsSync::canSkipItemSync(fresh)) {
        PosSettingTable settings;
        if (!settings.setValue(
                QStringLiteral("posDetail"), fresh.toJsonText(), passport.getUserId()))
            POS_LOG(QStringLiteral("保存POS信息失败:") + settings.lastResult().text());
    } else if (!m_screen.synchroniseGoods()) {
        return false;
    }
    return completeLogin(true);
}

bool LoginFlow::loginOffline(const QString &account, const QString &password)
{
    const QJsonObject row = findLocalAccount(account);
    if (row.isEmpty()) {
        m_screen.showMessage(QStringLiteral("登录错误"), QStringLiteral("登录错误!"));
        return false;
    }
    const QString digest = passwordDigest(password);
    const OfflineCheck check
        = checkOfflineLogin(row.value(QStringLiteral("LOGIN_PASSWORD")).toString(),
            row.value(QStringLiteral("LOGIN_SALT")).toString(), password);
    // Only Mismatch refuses. A legacy match passes and records a verifier made from the digest;
    // any other match records the login with an empty verifier.
    if (check == OfflineCheck::Mismatch) {
        m_screen.showMessage(QStringLiteral("登录错误"), QStringLiteral("密码错误!"));
        return false;
    }
    const QString userId = row.value(QStringLiteral("ID")).toString();
    if (idValue(userId) == 0) {
        // Without a user id nothing written in this session could be traced to its cashier.
        m_screen.showMessage(QStringLiteral("登录错误"),
            QStringLiteral("本地账号信息不完整,请联网登录一次后再使用离线登录!"));
        return false;
    }
    recordOfflineLogin(account,
        check == OfflineCheck::LegacyMatch ? makeOfflineVerifier(digest) : OfflineVerifier());

    // Nothing of an earlier online attempt carries over: neither its user record nor its session.
    const AccountParts parts = splitAccount(account);
    Passport passport;
    passport.setUserId(userId);
    passport.setUserName(row.value(QStringLiteral("NAME")).toString());
    passport.setPassword(digest);
    passport.setAccount(parts.userAccount);
    passport.setTenantNumber(parts.tenantNumber);
    m_session.setPassport(passport);
    POS_Http::setSession(QString());
    // The account row's AUTH column holds the rights as JSON text, parsed back to an array here.
    m_session.setRights(textsOf(stringToJsonArray(row.value(QStringLiteral("AUTH")).toString())));

    PosSettingTable settings;
    const PosDetail cached = settings.getPosDetail();
    // Without a cached terminal record the offline login cannot go on, and the message asks for an
    // online sync first.
    if (cached.toJsonObject().isEmpty()) {
        m_screen.showMessage(QStringLiteral("错误"), MISSING_POS_DATA);
        return false;
    }
    m_session.setPosDetail(cached);
    return completeLogin(false);
}

bool LoginFlow::completeLogin(bool online)
{
    // The shift is settled before the completeness check, so a closed choice stops the login with
    // no message.
    if (!isShiftChoiceNeeded(m_session.getPosDetail().getSetting())) {
        m_session.shiftType = QStringLiteral("NONE");
    } else {
        QString shift;
        if (!m_screen.chooseShift(&shift))
            return false;
        m_session.shiftType = shift;
    }
    if (online)
        loadCouponDefinitions();
    // This is checked on both paths after the coupon load, so an online record that passed the id
    // check can still stop the login here.
    if (!GoodsSync::isPosDetailComplete(m_session.getPosDetail())) {
        m_screen.showMessage(QStringLiteral("错误"), MISSING_POS_DATA);
        return false;
    }
    m_screen.openSalesScreen();
    return true;
}

void LoginFlow::loadCouponDefinitions()
{
    CouponDefinitionFindRequest request;
    request.setPageSize(QStringLiteral("0"));
    // The page size is sent as the text 0, and the reply's result array is read as the list of
    // definitions.
    const LoginCloudReply reply = m_screen.callCloud(request, QUERYING_POS);
    // Without an answer the definitions held before stay.
    if (reply.ok)
        m_session.setCouponDefinitions(JsonField::recordList<CouponDefinition>(reply.result));
}
