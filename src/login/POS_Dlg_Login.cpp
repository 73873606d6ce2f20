/*
 * Lays the login window out over the whole screen, fills the account box from the till's accounts
 * and sends two reachability requests whose replies both arrive in slot_http_Response. A reply is
 * told apart by its body and its sender: the test page starts the update, location and clock
 * checks, while the router reply sets the session's network state, presets the online switch and
 * enables the login button. A click, or Enter in the password field, hands the account, password,
 * the switch and the real network state to a LoginFlow. The flow calls back here for messages,
 * cloud calls, goods synchronisation, the shift choice and the sales screen. m_loginRunning keeps
 * a second click from starting a nested login while the first waits inside a modal dialog.
 */
#include "login/POS_Dlg_Login.h"

#include "api/ApiEnvironment.h"
#include "api/POS_Dlg_Http.h"
#include "api/POS_Http.h"
#include "config/POS_Dlg_Sync.h"
#include "core/deploy.h"
#include "core/placement.h"
#include "core/version.h"
#include "dialogs/POS_Dlg_Keyboard.h"
#include "dialogs/POS_Dlg_Message.h"
#include "login/CustomCombobox.h"
#include "login/LoginFlow.h"
#include "login/POS_Dlg_Shift.h"
#include "login/TestPageChecks.h"
#include "platform/platform.h"
#include "records/ApiObject.h"
#include "sales/POS_Dlg_Main2.h"
#include "session/PosSession.h"
#include "settings/POS_Dlg_Setting.h"
#include "storage/PosUserTable.h"
#include "ui_POS_Dlg_Login.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace {

// Any reply whose body contains this text counts as the test page, whichever request sent it.
const QString TEST_PAGE_TEXT = QStringLiteral("this is a test page");
// Only when the router's body holds this complaint is the network taken as up.
const QString ROUTER_ANSWER_TEXT = QStringLiteral("缺少appKey参数");
// The picture behind the window's left half is this wide and high.
const int BACKGROUND_WIDTH = 1610;
const int BACKGROUND_HEIGHT = 762;

} // namespace

POS_Dlg_Login::POS_Dlg_Login(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::POS_Dlg_Login_Class)
{
    // Logs and messages carry the version from here on.
    APP_VERSION = appFileVersion();

    // setupUi has to run before any ui-> widget is touched below.
    ui->setupUi(this);
    ui->btn_lock->hide();
    ui->btn_lock_2->hide();
    ui->wg_login->setAttribute(Qt::WA_StyledBackground);

    setWindowState(windowState() | Qt::WindowFullScreen);
    // Typed keys reach the fields directly, never through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    startReachabilityChecks();

    // The form's combo box stays hidden; the CustomCombobox takes its place and layoutWidgets
    // positions it.
    ui->cbox_user->hide();
    m_account = new CustomCombobox(this);
    m_account->show();

    ui->lbl_sign->setText(ui->lbl_sign->text() + QStringLiteral("  v") + APP_VERSION);
    ui->lbl_sign->adjustSize();
    ui->btn_set->hide();
    ui->lbl_set->hide();

    // A window without a screen yet is laid out over its own size instead.
    const QRect screenRect = screen() ? screen()->geometry() : QRect(QPoint(), size());
    // m_account must already exist here, because layoutWidgets sizes it and resizeEvent skips the
    // layout until it is set.
    layoutWidgets(screenRect.width(), screenRect.height());

    fillAccounts();

    ui->btn_log->setFocus();
    // Lets eventFilter turn Enter in the password field into a login click.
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
    // Both requests report to the same slot, which tells them apart by body and sender.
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
    // The settings button and label are hidden but still placed near the top right corner.
    ui->btn_set->move(width - 160, 50);
    ui->lbl_set->move(width - 130, 50);

    ui->lblOnline->adjustSize();
    ui->lblOnline->setFixedWidth(80);
    // The network label is fixed at 80 px wide, flush with the right edge and 10 px above the
    // bottom.
    ui->lblOnline->move(width - 80, height - ui->lblOnline->height() - 10);

    ui->lbl_logo->move(40, 40);
    // Logo, divider line and title sit in a row 29 px apart, each vertically centred on the logo.
    ui->lbl_line->move(ui->lbl_logo->x() + ui->lbl_logo->width() + 29, ui->lbl_line->y());
    ui->lbl_login->adjustSize();
    ui->lbl_login->move(ui->lbl_line->x() + ui->lbl_line->width() + 29, ui->lbl_login->y());
    alignVCenter(ui->lbl_logo, ui->lbl_line);
    alignVCenter(ui->lbl_logo, ui->lbl_login);

    QWidget *panel = ui->wg_login;
    // The login panel sits 150 px from the right edge, centred vertically.
    panel->move(width - panel->width() - 150, (height - panel->height()) / 2);
    // An unfolded list keeps its height.
    m_account->setGeometry(panel->x() + 37, panel->y() + 181, 291,
        m_account->listWidget()->isVisible() ? m_account->height() : 55);

    const int backgroundWidth = panel->x() - 30;
    // The background runs from x = 30 to 30 px before the panel and keeps the picture's
    // proportions: a panel at x 1340 gives width 1310 and height 1310 * 762 / 1610 = 620 after
    // integer division. Multiplying first keeps the precision.
    const int backgroundHeight = backgroundWidth * BACKGROUND_HEIGHT / BACKGROUND_WIDTH;
    ui->lbl_bg->setGeometry(30, (height - backgroundHeight) / 2, backgroundWidth, backgroundHeight);

    // The version line is centred, 30 px above the bottom.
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
    // With no stored account, the box keeps whatever text it had; otherwise the first, newest one
    // is preselected.
    if (!accounts.isEmpty())
        m_account->setText(accounts.first());
    for (const QString &account : accounts)
        m_account->addItem(account);
}

void POS_Dlg_Login::slot_http_Response(int iRet, QString response)
{
    // The status code is ignored: for the router, a failed request carries no complaint text and
    // so reads as network down.
    Q_UNUSED(iRet)
    auto *reply = qobject_cast<POS_Http *>(sender());
    // A test page that failed to load matches neither branch and changes nothing.
    if (response.contains(TEST_PAGE_TEXT)) {
        // Update check (at most once per process), location and clock. Network state untouched.
        runTestPageChecks(this);
    } else if (reply && reply == m_routerCheck) {
        // Only the router tells whether the cloud is there; a test page that did not load says
        // nothing about it.
        PosSession::current().setNetworkUp(response.contains(ROUTER_ANSWER_TEXT));
        ui->lblOnline->setText(PosSession::current().isNetworkUp() ? QStringLiteral("网络正常")
                                                                   : QStringLiteral("网络断开"));
        ui->btn_network->setChecked(PosSession::current().isNetworkUp());
        // The login button is enabled here, once the network state is known.
        ui->btn_log->setEnabled(true);
    }
    // Each request is freed after its one reply, which nulls the matching QPointer member.
    if (reply)
        reply->deleteLater();
}

void POS_Dlg_Login::on_btn_log_clicked()
{
    if (m_loginRunning)
        return; // a click while a login waits behind one of its dialogs
    m_loginRunning = true;
    // logIn runs its dialogs modally and returns when the flow ends, so the flag can be cleared
    // right after.
    LoginFlow flow(*this, PosSession::current());
    // The cashier's switch and the real network state are passed separately.
    flow.logIn(m_account->text(), ui->ledt_pwd->text(), ui->btn_network->isChecked(),
        PosSession::current().isNetworkUp());
    m_loginRunning = false;
}

void POS_Dlg_Login::on_btn_exit_clicked()
{
    // Ends the process at once; this is the window's exit path besides openSalesScreen.
    Platform::exitProcess(0);
}

void POS_Dlg_Login::on_btn_lock_2_clicked()
{
    ui->btn_lock->click();
}

void POS_Dlg_Login::on_btn_lock_clicked()
{
    // IS_LOCK is 1 only while this click runs; the click calls on_btn_log_clicked synchronously,
    // and the property is reset afterwards.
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
    // Switching online while the network is down is refused and undone; switching offline is
    // always allowed.
    if (!PosSession::current().isNetworkUp() && ui->btn_network->isChecked()) {
        showMessage(
            QStringLiteral("提示"), QStringLiteral("当前实际网络状态为离线状态，无法切换！"));
        ui->btn_network->setChecked(false);
    }
}

void POS_Dlg_Login::reject() { }

bool POS_Dlg_Login::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter and Return in the password field are swallowed; every other event goes on to
    // QDialog.
    if (watched == ui->ledt_pwd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            ui->btn_log->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void POS_Dlg_Login::showMessage(const QString &title, const QString &text)
{
    POS_Dlg_Message(title, text, QPixmap(), nullptr).show(POS_Dlg_Message::Yes, true);
}

LoginCloudReply POS_Dlg_Login::callCloud(const ApiRequest &request, const QString &waitText)
{
    // The request's method and params go to callWithWaitingDialog, and its result is converted
    // into the flow's reply type.
    return LoginCloudReply::from(callWithWaitingDialog(request.method, request.params, waitText));
}

bool POS_Dlg_Login::synchroniseGoods()
{
    POS_Dlg_Sync dialog(nullptr);
    // Only an accepted synchronisation dialog counts as success.
    return dialog.exec() == QDialog::Accepted;
}

bool POS_Dlg_Login::chooseShift(QString *shiftType)
{
    // A semi-transparent grey label covers the window while the shift dialog is open; as a stack
    // object, it disappears on every return path.
    QLabel dimming(this);
    dimming.setStyleSheet(QStringLiteral("background-color: rgba(50, 50, 50,50);"));
    dimming.setGeometry(rect());
    dimming.show();
    dimming.raise();
    POS_Dlg_Shift dialog(nullptr);
    // Closing the shift dialog returns false and leaves *shiftType untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *shiftType = dialog.getShiftType();
    return true;
}

void POS_Dlg_Login::openSalesScreen()
{
    // The window owns itself: whatever closes it frees it.
    auto *salesScreen = new POS_Dlg_Main2(PosSession::current().getShiftType());
    salesScreen->setAttribute(Qt::WA_DeleteOnClose);
    salesScreen->show();
    // Closes the login window with result -1 only after the sales screen is shown.
    done(-1);
}
