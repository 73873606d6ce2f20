#include "login/POS_Dlg_Login.h"

#include "api/ApiEnvironment.h"
#include "api/LoginReply.h"
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "config/GoodsSync.h"
#include "config/POS_Dlg_Sync.h"
#include "core/credentials.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/placement.h"
#include "core/version.h"
#include "dialogs/POS_Dlg_Keyboard.h"
#include "dialogs/POS_Dlg_Message.h"
#include "login/CustomCombobox.h"
#include "login/POS_Dlg_Shift.h"
#include "login/TestPageChecks.h"
#include "platform/platform.h"
#include "records/LoginRecords.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/POS_App.h"
#include "session/session.h"
#include "settings/POS_Dlg_Setting.h"
#include "storage/PosSettingTable.h"
#include "storage/PosUserTable.h"
#include "ui_POS_Dlg_Login.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace {

const QString TEST_PAGE_TEXT = QStringLiteral("this is a test page");
const QString ROUTER_ANSWER_TEXT = QStringLiteral("缺少appKey参数");
const QString MISSING_POS_DATA = QStringLiteral("缺少必要的POS数据,请在线同步相关数据后使用!");
const QString QUERYING_POS = QStringLiteral("POS信息查询中……");
const QString INVALID_LOGIN_REPLY = QStringLiteral("登录失败:云端未返回有效的登录信息,请重试!");
// The picture behind the window's left half is this wide and high.
const int BACKGROUND_WIDTH = 1610;
const int BACKGROUND_HEIGHT = 762;

void showMessage(const QString &title, const QString &text)
{
    POS_Dlg_Message(title, text, QPixmap(), nullptr).show(POS_Dlg_Message::Yes, true);
}

// Why a call failed, never empty: the cloud's message, or that the cloud could not be reached.
QString failureText(const CloudResult &call)
{
    return call.errorMessage.isEmpty() ? QStringLiteral("无法连接服务器,请检查网络后重试!")
                                       : call.errorMessage;
}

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
    const QJsonArray rows
        = settings.sqlSelect(QStringLiteral("VALUE"), QStringLiteral("KEY = ?"), { "TOKEN" });
    return rows.isEmpty() ? QString()
                          : rows.first().toObject().value(QStringLiteral("VALUE")).toString();
}

} // namespace

POS_Dlg_Login::POS_Dlg_Login(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Login_Class)
{
    // Logs and messages carry the version from here on.
    APP_VERSION = appFileVersion();

    ui->setupUi(this);
    ui->btn_lock->hide();
    ui->btn_lock_2->hide();
    ui->wg_login->setAttribute(Qt::WA_StyledBackground);

    setWindowState(windowState() | Qt::WindowFullScreen);
    // Typed keys reach the fields directly, never through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    startReachabilityChecks();

    ui->cbox_user->hide();
    m_account = new CustomCombobox(this);
    m_account->show();

    ui->lbl_sign->setText(ui->lbl_sign->text() + QStringLiteral("  v") + APP_VERSION);
    ui->lbl_sign->adjustSize();
    ui->btn_set->hide();
    ui->lbl_set->hide();

    const QRect screenRect = screen() ? screen()->geometry() : QRect(QPoint(), size());
    layoutWidgets(screenRect.width(), screenRect.height());

    fillAccounts();

    ui->btn_log->setFocus();
    ui->ledt_pwd->installEventFilter(this);

    m_keyboard = new POS_Dlg_Keyboard(false, this);
    m_keyboard->show();
}

POS_Dlg_Login::~POS_Dlg_Login() = default;

void POS_Dlg_Login::startReachabilityChecks()
{
    // The router of the production environment, whatever environment the command line chose:
    // it answers a call without parameters with a complaint about the missing app key.
    m_routerCheck = new POS_Http(apiRouterUrl(QString()), this);
    connect(m_routerCheck, QOverload<int, QString>::of(&POS_Http::signal_request_done), this,
        &POS_Dlg_Login::slot_http_Response);
    m_routerCheck->download(false);
    ui->lblOnline->setText(QStringLiteral("网络连接侦测中……"));

    m_testPageCheck = new POS_Http(Deploy::value(QStringLiteral("login/testPageUrl")), this);
    connect(m_testPageCheck, QOverload<int, QString>::of(&POS_Http::signal_request_done), this,
        &POS_Dlg_Login::slot_http_Response);
    m_testPageCheck->download(false);
}

void POS_Dlg_Login::layoutWidgets(int width, int height)
{
    ui->btn_set->move(width - 160, 50);
    ui->lbl_set->move(width - 130, 50);

    ui->lblOnline->adjustSize();
    ui->lblOnline->setFixedWidth(80);
    ui->lblOnline->move(width - 80, height - ui->lblOnline->height() - 10);

    ui->lbl_logo->move(40, 40);
    ui->lbl_line->move(ui->lbl_logo->x() + ui->lbl_logo->width() + 29, ui->lbl_line->y());
    ui->lbl_login->adjustSize();
    ui->lbl_login->move(ui->lbl_line->x() + ui->lbl_line->width() + 29, ui->lbl_login->y());
    alignVCenter(ui->lbl_logo, ui->lbl_line);
    alignVCenter(ui->lbl_logo, ui->lbl_login);

    QWidget *panel = ui->wg_login;
    panel->move(width - panel->width() - 150, (height - panel->height()) / 2);
    // An unfolded list keeps its height.
    m_account->setGeometry(panel->x() + 37, panel->y() + 181, 291,
        m_account->listWidget()->isVisible() ? m_account->height() : 55);

    const int backgroundWidth = panel->x() - 30;
    const int backgroundHeight = backgroundWidth * BACKGROUND_HEIGHT / BACKGROUND_WIDTH;
    ui->lbl_bg->setGeometry(30, (height - backgroundHeight) / 2, backgroundWidth, backgroundHeight);

    ui->lbl_sign->move((width - ui->lbl_sign->width()) / 2, height - ui->lbl_sign->height() - 30);
}

void POS_Dlg_Login::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The window system may give the full screen only after the window first showed.
    if (m_account)
        layoutWidgets(width(), height());
}

void POS_Dlg_Login::fillAccounts()
{
    const QStringList accounts = localAccountsNewestFirst();
    if (!accounts.isEmpty())
        m_account->setText(accounts.first());
    for (const QString &account : accounts)
        m_account->addItem(account);
}

void POS_Dlg_Login::slot_http_Response(int iRet, QString response)
{
    Q_UNUSED(iRet)
    auto *reply = qobject_cast<POS_Http *>(sender());
    if (response.contains(TEST_PAGE_TEXT)) {
        // Update check (at most once per process), location and clock. Network state untouched.
        runTestPageChecks(this);
    } else if (reply && reply == m_routerCheck) {
        // Only the router tells whether the cloud is there; a test page that did not load says
        // nothing about it.
        NETWORK_UP = response.contains(ROUTER_ANSWER_TEXT);
        ui->lblOnline->setText(
            NETWORK_UP ? QStringLiteral("网络正常") : QStringLiteral("网络断开"));
        ui->btn_network->setChecked(NETWORK_UP);
        ui->btn_log->setEnabled(true);
    }
    if (reply)
        reply->deleteLater();
}

void POS_Dlg_Login::on_btn_log_clicked()
{
    if (m_loginRunning)
        return; // a click while a login runs in a nested event loop
    if (m_account->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("错误"), QStringLiteral("用户名为空"));
        return;
    }
    if (ui->ledt_pwd->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("错误"), QStringLiteral("密码为空"));
        return;
    }

    m_loginRunning = true;
    if (ui->btn_network->isChecked()) {
        loginOnline();
    } else {
        if (!NETWORK_UP)
            showMessage(QStringLiteral("提示"), QStringLiteral("网络检测异常,将进行离线登录！"));
        loginOffline();
    }
    m_loginRunning = false;
}

void POS_Dlg_Login::on_btn_exit_clicked()
{
    Platform::exitProcess(0);
}

void POS_Dlg_Login::on_btn_lock_2_clicked()
{
    ui->btn_lock->click();
}

void POS_Dlg_Login::on_btn_lock_clicked()
{
    ui->btn_log->setProperty("IS_LOCK", 1);
    ui->btn_log->click();
    ui->btn_log->setProperty("IS_LOCK", 0);
}

void POS_Dlg_Login::on_btn_set_clicked()
{
    // The button is hidden; the till is set up before anybody logs in.
    POS_Dlg_Setting dialog;
    dialog.exec();
}

void POS_Dlg_Login::on_btn_network_clicked()
{
    if (!NETWORK_UP && ui->btn_network->isChecked()) {
        showMessage(
            QStringLiteral("提示"), QStringLiteral("当前实际网络状态为离线状态，无法切换！"));
        ui->btn_network->setChecked(false);
    }
}

void POS_Dlg_Login::reject() { }

bool POS_Dlg_Login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ledt_pwd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            ui->btn_log->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

CloudResult POS_Dlg_Login::callCloud(const ApiRequest &request, const QString &waitText)
{
    return callWithWaitingDialog(request.method, request.params, waitText);
}

void POS_Dlg_Login::loginOnline()
{
    POS_App *app = POS_App::instance();
    const QString account = m_account->text();
    const AccountParts parts = splitAccount(account);
    const QString digest = passwordDigest(ui->ledt_pwd->text());

    PosLoginRequest loginRequest;
    loginRequest.setUserAccount(parts.userAccount);
    loginRequest.setPassword(digest);
    loginRequest.setTenantNumber(parts.tenantNumber);
    const CloudResult login = callCloud(loginRequest, QStringLiteral("登录中"));
    if (!login.ok() && !login.unreadable()) {
        showMessage(QStringLiteral("登录错误"), failureText(login));
        return;
    }
    // Only a reply with the user's passport is a login the cloud accepted; anything else would
    // go on without a user and keep the typed, unchecked password for offline use.
    Passport passport;
    if (!login.ok() || !usableLoginPassport(login.response, &passport)) {
        showMessage(QStringLiteral("登录错误"), INVALID_LOGIN_REPLY);
        return;
    }

    // The digest stays in memory only, for the client's silent new login.
    passport.setPassword(digest);
    passport.setAccount(parts.userAccount);
    app->setPassport(passport);
    const QJsonArray authList = login.response.value(QStringLiteral("authList")).toArray();
    app->setRights(textsOf(authList));
    POS_Http::setSession(passport.getId());
    saveLoginUser(
        passport.getUserId(), account, passport.getUserName(), digest, jsonArrayToString(authList));

    PosDetailGetByDeviceIdRequest detailRequest;
    detailRequest.setDeviceId(terminalDeviceId());
    detailRequest.setToken(terminalToken());
    const CloudResult detail = callCloud(detailRequest, QUERYING_POS);
    const PosDetail fresh(detail.response);
    if (!detail.ok() || idValue(fresh.getPos().getId()) == 0) {
        showMessage(QStringLiteral("错误"),
            QStringLiteral("请尝试重新登录\n")
                + (detail.ok() ? QStringLiteral("云端未返回本机POS信息") : failureText(detail)));
        return;
    }
    app->setPosDetail(fresh);

    if (GoodsSync::canSkipItemSync(fresh)) {
        PosSettingTable settings;
        if (!settings.setValue(
                QStringLiteral("posDetail"), fresh.toJsonText(), passport.getUserId()))
            POS_LOG(QStringLiteral("保存POS信息失败:") + settings.lastResult().text());
    } else {
        // The synchronisation caches the terminal record itself when it completes.
        POS_Dlg_Sync dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    completeLogin(true);
}

void POS_Dlg_Login::loginOffline()
{
    POS_App *app = POS_App::instance();
    const QString account = m_account->text();
    const QJsonObject row = findLocalAccount(account);
    if (row.isEmpty()) {
        showMessage(QStringLiteral("登录错误"), QStringLiteral("登录错误!"));
        return;
    }
    const QString digest = passwordDigest(ui->ledt_pwd->text());
    const OfflineCheck check
        = checkOfflineLogin(row.value(QStringLiteral("LOGIN_PASSWORD")).toString(),
            row.value(QStringLiteral("LOGIN_SALT")).toString(), ui->ledt_pwd->text());
    if (check == OfflineCheck::Mismatch) {
        showMessage(QStringLiteral("登录错误"), QStringLiteral("密码错误!"));
        return;
    }
    const QString userId = row.value(QStringLiteral("ID")).toString();
    if (idValue(userId) == 0) {
        // Without a user id nothing written in this session could be traced to its cashier.
        showMessage(QStringLiteral("登录错误"),
            QStringLiteral("本地账号信息不完整,请联网登录一次后再使用离线登录!"));
        return;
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
    app->setPassport(passport);
    POS_Http::setSession(QString());
    app->setRights(textsOf(stringToJsonArray(row.value(QStringLiteral("AUTH")).toString())));

    PosSettingTable settings;
    const PosDetail cached = settings.getPosDetail();
    if (cached.toJsonObject().isEmpty()) {
        showMessage(QStringLiteral("错误"), MISSING_POS_DATA);
        return;
    }
    app->setPosDetail(cached);
    completeLogin(false);
}

void POS_Dlg_Login::completeLogin(bool online)
{
    POS_App *app = POS_App::instance();
    if (!chooseShift())
        return;
    if (online)
        loadCouponDefinitions();
    if (!GoodsSync::isPosDetailComplete(app->getPosDetail())) {
        showMessage(QStringLiteral("错误"), MISSING_POS_DATA);
        return;
    }
    // The window owns itself: whatever closes it frees it.
    auto *salesScreen = new POS_Dlg_Main2(app->getShiftType());
    salesScreen->setAttribute(Qt::WA_DeleteOnClose);
    salesScreen->show();
    done(-1);
}

bool POS_Dlg_Login::chooseShift()
{
    POS_App *app = POS_App::instance();
    if (!POS_Dlg_Shift::isShiftChoiceNeeded(app->getPosDetail().getSetting())) {
        app->shiftType = QStringLiteral("NONE");
        return true;
    }
    // The login window stays dimmed while the shift is chosen.
    QLabel dimming(this);
    dimming.setStyleSheet(QStringLiteral("background-color: rgba(50, 50, 50,50);"));
    dimming.setGeometry(rect());
    dimming.show();
    dimming.raise();
    POS_Dlg_Shift dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    app->shiftType = dialog.getShiftType();
    return true;
}

void POS_Dlg_Login::loadCouponDefinitions()
{
    CouponDefinitionFindRequest request;
    request.setPageSize(QStringLiteral("0"));
    const CloudResult reply = callCloud(request, QUERYING_POS);
    // Without an answer the definitions held before stay.
    if (reply.ok())
        POS_App::instance()->setCouponDefinitions(
            JsonField::recordList<CouponDefinition>(reply.result()));
}
