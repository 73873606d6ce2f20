/*
 * Carries out the held-order screen's requests with the till's dialogs: a number pad for the held
 * number, a message box, and the held-order list for the shift and user given when the screen is
 * built. Member completion and member log-out go to the functions handed in, so the window decides
 * what they do.
 */
#include "sales/SalesHeldOrderScreen.h"

#include "cart/POS_Dlg_Gua.h"
#include "dialogs/POS_Dlg_Keyboard2.h"
#include "dialogs/POS_Dlg_Message.h"

namespace {

// The pad's mode for short numbers: digits only, at most five.
const int SHORT_NUMBER_MODE = 6;

} // namespace

SalesHeldOrderScreen::SalesHeldOrderScreen(const QString &shiftType, const QString &userId,
    std::function<NativeMember(const NativeMember &)> completeMember,
    std::function<void()> logOutMember)
    : m_shiftType(shiftType)
    , m_userId(userId)
    , m_completeMember(std::move(completeMember))
    , m_logOutMember(std::move(logOutMember))
{ }

std::optional<QString> SalesHeldOrderScreen::askNumber(const QString &preset)
{
    POS_Dlg_Keyboard2 pad(SHORT_NUMBER_MODE, nullptr, QStringLiteral("请输入挂单编号"));
    // Offered selected: Enter keeps the old number, a key typed starts a new one.
    if (!preset.isEmpty())
        pad.offerText(preset);
    // Any result of the pad other than 1 counts as cancelled and yields no number.
    if (pad.exec() != 1)
        return std::nullopt;
    return pad.text();
}

void SalesHeldOrderScreen::showMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Yes, true);
}

std::optional<HeldOrderScreen::TakenBack> SalesHeldOrderScreen::chooseHeldOrder()
{
    POS_Dlg_Gua list(m_shiftType, m_userId);
    // A list that could not load is reported and never shown, so the caller gets nothing, as if
    // the user had cancelled.
    if (!list.loadError().isEmpty()) {
        showMessage(QStringLiteral("挂单读取失败：") + list.loadError());
        return std::nullopt;
    }
    if (list.exec() != 1)
        return std::nullopt;
    return TakenBack { list.getMember(), list.copyOrderLines() };
}

NativeMember SalesHeldOrderScreen::completeMember(const NativeMember &member)
{
    return m_completeMember(member);
}

void SalesHeldOrderScreen::logOutMember()
{
    m_logOutMember();
}
