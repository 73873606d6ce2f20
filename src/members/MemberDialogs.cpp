#include "members/MemberDialogs.h"

#include "dialogs/POS_Dlg_Message.h"
#include "members/POS_Dlg_VIP_New_Create.h"

namespace {

MemberDialogs::Factory &installedFactory()
{
    static MemberDialogs::Factory factory;
    return factory;
}

void showUnavailable(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Ok, true);
}

} // namespace

MemberDialogs::~MemberDialogs() = default;

std::optional<NativeMember> MemberDialogs::registerMember()
{
    POS_Dlg_VIP_New_Create form(QJsonObject(), false);
    if (form.result() == -1)
        return std::nullopt; // the form could not load its lists; the cashier has been told
    if (form.exec() != 1)
        return std::nullopt;
    return form.member();
}

// This build has no top-up form: the cashier is told so and nothing changes.
bool MemberDialogs::recharge(const NativeMember &)
{
    showUnavailable(QStringLiteral("本版本不含会员充值"));
    return false;
}

std::unique_ptr<MemberDialogs> MemberDialogs::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<MemberDialogs>();
}

void MemberDialogs::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
