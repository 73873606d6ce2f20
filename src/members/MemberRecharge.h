// The top-up of a member's stored value, without widgets: what the recharge dialog loads before it
// is shown, and one press of its submit button. Messages and the cloud calls go through
// MemberFormScreen, the card terminal and the wallet through the checkout's PaymentDialogs, the
// slip through the slips in use; the tests drive it directly. GUI thread only.
//
// A payment is given back only when the cloud refused the recharge: a recharge carries nothing
// that identifies it, so one whose outcome is unknown may have been booked. Then nothing is given
// back or sent again; the cashier is told to check the balance.
#pragma once

#include "members/MemberFormScreen.h"
#include "members/MemberRechargeRules.h"
#include "records/MemberRecords.h"
#include "records/TerminalRecords.h"

class PaymentDialogs;

#include <QString>
#include <optional>

namespace MemberRecharge {

// What the dialog shows beside the entries.
struct Loaded
{
    QString balanceText; // two decimals
    QString pointText; // whole points, rounded
    RechargeRule rule; // the shop's rule, shared with the member form's cache
};

// The member's balance, points and the shop's recharge rule, in that order; nothing when one of
// them could not be had (the cashier has been told, the failure logged and nothing later asked).
std::optional<Loaded> load(MemberFormScreen &screen, const NativeMember &member);

// What a submission needs of the till besides the member and the rule.
struct Till
{
    PosDetail detail; // the terminal record: accounts, shop, receipt template
    QString shiftType;
    QString dateId; // today, "yyyyMMdd"
    QString userName; // the cashier, on the slip
    bool terminalConfigured = false; // a card terminal type is set up
    QString printerName; // the main ticket printer; empty: the system's default
};

// The entries of the dialog at the press of submit.
struct Entries
{
    QString amountText;
    MemberRechargeRules::Tender tender = MemberRechargeRules::Tender::Cash;
    bool invoiced = false;
    QString remark;
};

enum class Submitted {
    Stay, // refused, cancelled or refused by the cloud: the dialog is enabled again
    Booked, // the dialog closes with 1
    Unknown // the outcome is unknown: the entries lock, only leaving remains
};

class Submission
{
public:
    Submission(MemberFormScreen &screen, PaymentDialogs &payments, const NativeMember &member,
        const RechargeRule &rule, const Till &till);

    Submitted submit(const Entries &entries);

    // The member with the recharge keys of the slip after a booking.
    const NativeMember &member() const { return m_member; }

    static const QString PAID_OTHER_AMOUNT_TEXT;

private:
    // The payment's transaction id; nothing when the payment was not taken.
    std::optional<QString> takePayment(const MemberRechargeRules::RechargeEntries &entries);
    // Gives a card or wallet payment of amount back and tells the cashier how it went.
    void giveBack(const MemberRechargeRules::RechargeEntries &entries, Money amount);
    void finishBooking(const MemberRechargeRules::RechargeEntries &entries);

    MemberFormScreen &m_screen;
    PaymentDialogs &m_payments;
    NativeMember m_member;
    RechargeRule m_rule;
    Till m_till;
};

} // namespace MemberRecharge
