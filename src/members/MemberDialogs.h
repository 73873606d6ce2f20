// The member dialogs the sales screen and the member search open: registering, editing and showing
// a member, topping up a member's stored value, setting a member's transaction password and
// replacing a member's card, behind one seam so that tests can script their answers (as the
// checkout's payment dialogs are).
//
// The base class is the production form. The sales screen makes one object per action (create()).
#pragma once

#include "records/MemberRecords.h"

#include <functional>
#include <memory>
#include <optional>

class MemberDialogs
{
public:
    using Factory = std::function<std::unique_ptr<MemberDialogs>()>;

    virtual ~MemberDialogs();

    // Registers a new member. The registered member with its "cardNumber" and, after a first
    // top-up in the form, "rechargeAmount" and "addPoint"; nothing when none was registered.
    virtual std::optional<NativeMember> registerMember();
    // Tops up the member's stored value; true after a successful top-up.
    virtual bool recharge(const NativeMember &member);
    // Sets or changes the member's transaction password; true after the new one was stored.
    virtual bool changePassword(const NativeMember &member);
    // Opens the member form on a stored member (edit), or on one whose card is to be opened. True
    // when the form was shown, saved or not; false when it could not load (the cashier was told).
    virtual bool editMember(const QJsonObject &member, bool openCard);
    // The member's detail with its histories.
    virtual void showDetail(const QJsonObject &member);
    // Replaces the member's card by a new number; true after the cloud replaced it. A shop whose
    // member settings have no card change fee is told so and gets no dialog.
    virtual bool changeCard(const NativeMember &member);
    // After an accepted card change: the new number as sent (without blanks around it).
    QString changedCardNumber() const { return m_changedCardNumber; }

    // The dialogs for one action: the factory's, or the production form when none is set.
    static std::unique_ptr<MemberDialogs> create();
    // Installs how the seam is made; an empty factory restores the production form.
    static void setFactory(Factory factory);

protected:
    QString m_changedCardNumber;
};
