#include "members/MemberDialogs.h"

#include "dialogs/POS_Dlg_Message.h"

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

// This build has neither the member form nor the top-up form: the cashier is told so and nothing
// changes.
std::optional<NativeMember> MemberDialogs::registerMember()
{
    showUnavailable(QStringLiteral("本版本不含会员注册"));
    return std::nullopt;
}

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
