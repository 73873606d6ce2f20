// The login of a cashier, without widgets: the form's checks, the login with the cloud (user
// record, session, rights, the account kept for offline use, the terminal record, the goods
// synchronisation when the data version asks for it) or against the accounts kept on the till and
// the cached terminal record, and the completion both share (work shift, coupon definitions when
// online, the check of the terminal record, the sales screen). Every question, message and wait
// goes through the screen. What a login learns goes into the session it is given.
#pragma once

#include <QString>

class LoginScreen;
class PosSession;
class PosSetting;

class LoginFlow
{
public:
    LoginFlow(LoginScreen &screen, PosSession &session);

    // The login button: an empty account or password is refused; otherwise the login goes online
    // when the cashier chose it, and offline else (after a notice when the network check failed).
    // True when the sales screen was opened.
    bool logIn(const QString &account, const QString &password, bool online, bool networkUp);
    bool loginOnline(const QString &account, const QString &password);
    bool loginOffline(const QString &account, const QString &password);

    // The shop divides its day into shifts and enables at least one: the login asks for the shift.
    static bool isShiftChoiceNeeded(const PosSetting &setting);

private:
    bool completeLogin(bool online);
    void loadCouponDefinitions();

    LoginScreen &m_screen;
    PosSession &m_session;
};
