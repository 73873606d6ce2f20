/*
 * Production implementation of the member dialog seam: each method builds the matching dialog,
 * runs it modally and turns its result into a return value, while create hands out either this
 * implementation or the factory installed by setFactory.
 */
#include "members/MemberDialogs.h"

#include "dialogs/POS_Dlg_Message.h"
#include "members/MemberCardChange.h"
#include "members/POS_Dlg_Card_Change.h"
#include "members/POS_Dlg_VIP_ChangePassword.h"
#include "members/POS_Dlg_VIP_Detail.h"
#include "members/POS_Dlg_VIP_New_Create.h"
#include "members/POS_Dlg_VIP_Recharge.h"
#include "session/PosSession.h"

namespace {

MemberDialogs::Factory &installedFactory()
{
    // A function-local static, built on first use, so setFactory and create share one factory.
    static MemberDialogs::Factory factory;
    return factory;
}

} // namespace

MemberDialogs::~MemberDialogs() = default;

std::optional<NativeMember> MemberDialogs::registerMember()
{
    POS_Dlg_VIP_New_Create form(QJsonObject(), false);
    // A result of -1 before exec means the form failed while loading.
    if (form.result() == -1)
        return std::nullopt; // the form could not load its lists; the cashier has been told
    if (form.exec() != 1)
        return std::nullopt;
    return form.member();
}

bool MemberDialogs::recharge(const NativeMember &member)
{
    // Released through the event loop: a waiting dialog of its own may still be unwinding.
    auto *dialog = new POS_Dlg_VIP_Recharge(member, nullptr);
    // exec runs only when the dialog loaded; a top-up counts only when the dialog was accepted.
    const bool booked = dialog->result() != -1 && dialog->exec() == 1;
    dialog->deleteLater();
    return booked;
}

bool MemberDialogs::changePassword(const NativeMember &member)
{
    // Released through the event loop, as the top-up is.
    auto *dialog = new POS_Dlg_VIP_ChangePassword(member.getUserId(), nullptr);
    const bool stored = dialog->exec() == 1;
    dialog->deleteLater();
    return stored;
}

bool MemberDialogs::editMember(const QJsonObject &member, bool openCard)
{
    POS_Dlg_VIP_New_Create form(member, openCard);
    if (form.result() == -1)
        return false;
    // The form's outcome is ignored: having shown it is what counts as success.
    form.exec();
    return true;
}

void MemberDialogs::showDetail(const QJsonObject &member)
{
    POS_Dlg_VIP_Detail detail(member);
    detail.exec();
}

bool MemberDialogs::changeCard(const NativeMember &member)
{
    const PosSession &session = PosSession::current();
    const MemberSetting setting = session.getPosDetail().getMemberSetting();
    // A zero fee still counts as set up; only a missing one stops here.
    if (!MemberCardChange::isSetUp(setting)) {
        POS_Dlg_Message(QStringLiteral("提示"), MemberCardChange::NO_RULE_TEXT)
            .show(POS_Dlg_Message::Ok, true);
        return false;
    }
    POS_Dlg_Card_Change dialog(setting, Member(member.toJsonObject()));
    if (dialog.exec() != 1)
        return false;
    // Set only after an accepted change; a rejected dialog leaves the earlier value.
    m_changedCardNumber = dialog.cardNumber();
    return true;
}

std::unique_ptr<MemberDialogs> MemberDialogs::create()
{
    // An empty std::function tests false, so resetting the factory restores this class.
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<MemberDialogs>();
}

void MemberDialogs::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
