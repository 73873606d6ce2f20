// The login window, the first window of the till. It fills the screen, finds out at once whether
// the cloud can be reached (which presets the online/offline switch) and, when the maker's test
// page loads, runs the update check, the PC location query and the clock setting. A cashier logs
// in online against the cloud or offline against the accounts kept on the till; both end in the
// same completion (shift, required terminal data, sales screen), after which this window closes.
// It never closes otherwise: its exit button ends the process.
#pragma once

#include "api/CloudResult.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <memory>

class ApiRequest;
class CustomCombobox;
class POS_Dlg_Keyboard;
class POS_Http;

namespace Ui {
class POS_Dlg_Login_Class;
}

class POS_Dlg_Login : public QDialog
{
    Q_OBJECT

public:
    explicit POS_Dlg_Login(QWidget *parent = nullptr);
    ~POS_Dlg_Login() override;

    // The login with the cloud: user record, session, rights, the account kept for offline use,
    // the terminal record, the goods synchronisation when needed, then the completion.
    void loginOnline();
    // The login against the accounts kept on the till and the cached terminal record.
    void loginOffline();

    CustomCombobox *accountBox() const { return m_account; }
    POS_Dlg_Keyboard *keyboard() const { return m_keyboard; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // A reachability reply: the test page starts the checks it allows; the router's reply sets
    // the network state.
    void slot_http_Response(int iRet, QString response);
    void on_btn_log_clicked();
    void on_btn_exit_clicked();
    void on_btn_lock_2_clicked();
    void on_btn_lock_clicked();
    void on_btn_set_clicked();
    void on_btn_network_clicked();
    // Escape and the window system's close request do not close the login window.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // One cloud call behind the waiting dialog.
    static CloudResult callCloud(const ApiRequest &request, const QString &waitText);

    void startReachabilityChecks();
    void layoutWidgets(int width, int height);
    void fillAccounts();
    // The work shift, the coupon definitions (online only), the check of the terminal record and
    // the sales screen.
    void completeLogin(bool online);
    bool chooseShift();
    void loadCouponDefinitions();

    std::unique_ptr<Ui::POS_Dlg_Login_Class> ui;
    CustomCombobox *m_account = nullptr;
    POS_Dlg_Keyboard *m_keyboard = nullptr;
    QPointer<POS_Http> m_routerCheck;
    QPointer<POS_Http> m_testPageCheck;
    bool m_loginRunning = false;
};
