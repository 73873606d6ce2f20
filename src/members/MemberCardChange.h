// Replacing a member's card (a lost or broken one) by a new card number: the fee shown, the
// number field's limit, the request and its outcome. Widget-free; the card change dialog reads its
// entries for it and is its screen.
//
// The cloud decides on the number (empty, taken, too short): nothing is checked here but the
// blanks around it. The fee is only shown; the request carries whether the change was the
// operator's error, which costs no fee.
#pragma once

#include "members/MemberFormScreen.h"
#include "records/MemberRequests.h"
#include "records/TerminalRecords.h"

namespace MemberCardChange {

// Shown instead of the dialog when the shop has no card change fee set up.
extern const QString NO_RULE_TEXT;
extern const QString WAIT_TEXT;
extern const QString DONE_TEXT;
// A change that got no answer from the cloud (network, time-out, waiting dialog closed, a reply
// that is not the cloud's): it may have gone through, so the cashier looks before trying again.
extern const QString NO_ANSWER_TEXT;

// Whether the shop has set up card changes (its settings hold a fee, 0 included).
bool isSetUp(const MemberSetting &setting);

// The fee label: the settings' fee, or 0.00 while the change is the operator's error.
QString feeText(const MemberSetting &setting, bool isMiss);

// The most characters the new number may have; 0 when the settings set no limit.
int numberLimit(const MemberSetting &setting);

// What the cashier entered.
struct Entries
{
    QString cardNumber; // as typed
    bool isMiss = false; // the operator's error: no fee
    QString description; // as typed, line breaks and blanks kept
};

// The new number as sent and searched for: the typed text without blanks around it.
QString cardNumber(const QString &typed);

MemberCardReissueRequest request(const NativeMember &member, const Entries &entries);

// Sends the change through the waiting dialog and tells the cashier how it went. True when the
// cloud replaced the card; a failure is logged and leaves everything as it was, so the cashier may
// correct the entries and confirm again.
bool reissue(MemberFormScreen &screen, const NativeMember &member, const Entries &entries);

} // namespace MemberCardChange
