// Setting or changing a member's transaction password, without widgets: the probe that tells
// whether the member has one, and one press of the confirm button. Messages and the cloud calls go
// through MemberFormScreen; the tests drive it directly. GUI thread only.
//
// Only the lower-case hex MD5 of a password's UTF-8 bytes travels, and neither a password nor its
// digest is logged or shown. The member counts as one without a password only when the cloud
// accepted the probe ({"verifyResult": true}); the new password is stored only after the cloud
// accepted the old one. Replies are read as the member log-in reads them
// (TransactionPasswordVerifyRequest::judge).
#pragma once

#include "members/MemberFormScreen.h"

#include <QString>

class MemberPasswordChange
{
public:
    // How a press of confirm ended, and where the dialog puts the focus.
    enum class Confirmed {
        Changed, // stored: the dialog closes with 1
        OldMissing, // focus to the old password
        Mismatch, // new and confirmation differ: focus to the new password
        NewEmpty, // focus to the new password
        WrongOld, // the cloud refused the old password: it is emptied and focused
        VerifyFailed, // the old password could not be checked: nothing was stored
        UpdateFailed // the cloud did not store the new password
    };

    static const QString WRONG_PASSWORD_REPLY;
    static const QString VERIFY_WAIT_TEXT;
    static const QString UPDATE_WAIT_TEXT;
    static const QString OLD_MISSING_TEXT;
    static const QString MISMATCH_TEXT;
    static const QString NEW_EMPTY_TEXT;
    static const QString WRONG_OLD_TEXT;
    static const QString VERIFY_FAILED_TEXT;
    static const QString CHANGED_TEXT;
    static const QString UPDATE_FAILED_TEXT;

    MemberPasswordChange(MemberFormScreen &screen, QString userId, QString tenantId);

    // Asks the cloud whether the member has a transaction password; shows nothing.
    void probe();
    // True unless the probe was accepted: the old password is then asked for and checked.
    bool hasTransactionPassword() const { return m_hasTransactionPassword; }

    // The texts as typed (untrimmed).
    Confirmed confirm(
        const QString &oldPassword, const QString &newPassword, const QString &confirmation);

private:
    CloudResult verify(const QString &password);
    void tell(const QString &text);

    MemberFormScreen &m_screen;
    QString m_userId;
    QString m_tenantId;
    bool m_hasTransactionPassword = true;
};
