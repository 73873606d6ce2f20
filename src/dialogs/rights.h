// Rights the cloud grants per user account, and the supervisor approval at the till when the
// cashier lacks one. Everything follows the shop switch "enableAuthorization" of the terminal
// record. Nothing is remembered: an approval covers the operation in hand only, and logging in as
// a supervisor never changes the till's user, rights or session.
//
// GUI thread only: the cloud calls run behind the modal waiting dialog, none of which shows a
// message of its own.
#pragma once

#include "records/Passport.h"

#include <QString>
#include <QStringList>

// True when the terminal's "enableAuthorization" is on and rights holds code.
bool isRightGranted(const QStringList &rights, const QString &code);

// Logs in as another account ("user@tenant"; without "@" the whole text is both) to learn its user
// record; an empty record when the call fails or is closed.
Passport loginForPassport(const QString &account, const QString &password);

// True when the cloud lists the user as a clerk of this terminal's shop; false for an empty id and
// when the call fails or is closed.
bool isShopClerk(const QString &userId);

// What authorizeOperation decided. Only NotRequired and Granted let the operation go ahead.
enum class Authorization {
    NotRequired, // the shop does not ask for rights
    Granted, // the cashier holds the right, or a supervisor approved
    Cancelled, // the supervisor prompt was closed without confirming
    Refused, // empty credentials, a failed check or a missing right; the cashier was told
};

inline bool mayProceed(Authorization outcome)
{
    return outcome == Authorization::NotRequired || outcome == Authorization::Granted;
}

// Checks the logged-in user's right code; when the shop asks for rights and the user lacks it,
// asks for a supervisor's account and password and checks that account's rights with the cloud
// (in the logged-in user's tenant).
Authorization authorizeOperation(const QString &code);

// The logged-in user holds "pos.member.level.set" under the shop's switch and is a clerk of this
// shop (a cloud call).
bool hasMemberLevelRight();

// Asks for a supervisor who may set member levels: 1 approved (holds the right and is a clerk of
// this shop), 0 the prompt was closed without confirming, -1 refused (no message shown).
int authorizeMemberLevelSet();

// The account ("user@tenant"; without "@" the whole text is both) holds code, under the shop's
// switch.
bool hasAccountRight(const QString &account, const QString &password, const QString &code);

// Right codes checked by the client.
extern const QString RIGHT_ORDER_RETURN; // "pos.client.order_return"
extern const QString RIGHT_MEMBER_LEVEL_SET; // "pos.member.level.set"
