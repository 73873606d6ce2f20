// The login window, the first window of the till. It fills the screen, finds out at once whether
// the cloud can be reached (which presets the online/offline switch) and, when the maker's test
// page loads, runs the update check, the PC location query and the clock setting. A cashier logs
// in online against the cloud or offline against the accounts kept on the till; both end in the
// same completion (shift, required terminal data, sales screen), after which this window closes.
// It never closes otherwise: its exit button ends the process. The login's rules are LoginFlow's;
// this window is its screen (form, messages, waits, synchronisation, shift choice).
#pragma once

#include "login/LoginScreen.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class CustomCombobox;
class POS_Dlg_Keyboard;
class POS_Http;

namespace Ui {
class POS_Dlg_Login_Class;
}

class POS_Dlg_Login : public QDialog, private LoginScreen
{
    Q_OBJECT

public:
    explicit POS_Dlg_Login(QWidget *parent = nullptr);
    ~POS_Dlg_Login() override;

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
    // LoginScreen
    void showMessage(const QString &title, const QString &text) override;
    // The call behind the waiting dialog.
    LoginCloudReply callCloud(const ApiRequest &request, const QString &waitText) override;
    bool synchroniseGoods() override;
    // The login window stays dimmed while the shift is chosen.
    bool chooseShift(QString *shiftType) override;
    void openSalesScreen() override;

    void startReachabilityChecks();
    void layoutWidgets(int width, int height);
    void fillAccounts();

    std::unique_ptr<Ui::POS_Dlg_Login_Class> ui;
    CustomCombobox *m_account = nullptr;
    POS_Dlg_Keyboard *m_keyboard = nullptr;
    QPointer<POS_Http> m_routerCheck;
    QPointer<POS_Http> m_testPageCheck;
    bool m_loginRunning = false;
};
