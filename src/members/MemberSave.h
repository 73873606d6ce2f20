// Saving the member form: the checks, the member's address record, the member itself, the card
// number the form showed, the new member's transaction password and the first deposit on the
// card; and opening the card of a member who has none. The form hands its fields over
// (MemberFormFields); messages and the waiting dialogs of the cloud calls are behind Screen, so
// the class holds no widgets and the tests drive it directly. GUI thread only.
//
// Money is never booked twice: a recharge carries nothing that identifies it, so a recharge whose
// outcome is unknown (no answer, a closed waiting dialog, an answer that is not JSON) is neither
// sent again nor reported as failed; the cashier is told to check the balance. An address record a
// failed save created is kept and updated by the next attempt, so a retry makes no second one.
#pragma once

#include "members/MemberFormRules.h"
#include "members/MemberFormScreen.h"
#include "records/MemberRecords.h"

#include <QJsonObject>
#include <QString>

class MemberSave
{
public:
    using Call = CloudResult;
    using Screen = MemberFormScreen;

    // The terminal and log-in values a save sends.
    struct Terminal
    {
        QString shopId;
        QString shiftType;
        QString tenantId;
        QString cashAccountId;
        QString bankAccountId;
        QString dateId; // today, "yyyyMMdd"
    };

    enum class Result {
        Stay, // nothing was saved, or the cashier must correct the form: the form stays open
        Saved // the member was created or updated: the form closes with 1
    };

    // member is the record the form was opened with; location its address record as the form
    // loaded it (empty when it has none or the load failed).
    MemberSave(Screen &screen, const Terminal &terminal, const RechargeRule &rule,
        const NativeMember &member, const QJsonObject &location);

    // One press of the finish button. nextCardNumberState is 1 when the cloud handed out the
    // card number the form shows.
    Result save(MemberFormFields &form, int nextCardNumberState);

    // The member: as given, or the created one with its card number and first recharge.
    const NativeMember &member() const { return m_member; }

    // The member has a non-zero id: a save updates it.
    static bool isStored(const NativeMember &member);
    // The member object the cloud's create and update take (without "locationId", "id" and
    // "isCheckCardNumber", which the save adds).
    static QJsonObject memberObject(
        const MemberFormFields &form, bool stored, const Terminal &terminal);
    // The address object (without "id").
    static QJsonObject addressObject(const MemberFormFields &form);

private:
    // The address record's id, or nothing when the save stops.
    std::optional<QString> writeAddress(MemberFormFields &form);
    Result writeMember(MemberFormFields &form, const QString &locationId, int nextCardNumberState);
    // False when the save stops (an empty password).
    bool setTransactionPassword(const MemberFormFields &form);
    void openMemberCard(const MemberFormFields &form);
    // Books the deposit; the first recharge of a new member also gets points and gift and notes
    // the booking on the member.
    void recharge(const MemberFormFields &form, Money deposit, bool first);
    bool passwordMissing(const MemberFormFields &form);
    void tell(const QString &text);

    Screen &m_screen;
    Terminal m_terminal;
    RechargeRule m_rule;
    NativeMember m_member;
    QJsonObject m_location;
    QString m_createdLocationId; // the address record of an earlier attempt that stopped later
};
