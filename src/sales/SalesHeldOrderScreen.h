// The sales screen's side of holding and taking back orders: the number pad (POS_Dlg_Keyboard2 in
// its short-number mode), the message box, the held-order list (POS_Dlg_Gua), and the window's own
// member completion and member log-out, handed in as functions.
#pragma once

#include "sales/HeldOrders.h"

#include <functional>

class SalesHeldOrderScreen : public HeldOrderScreen
{
public:
    // The list shows the held orders of that shift and user (the user id).
    SalesHeldOrderScreen(const QString &shiftType, const QString &userId,
        std::function<NativeMember(const NativeMember &)> completeMember,
        std::function<void()> logOutMember);

    std::optional<QString> askNumber(const QString &preset) override;
    void showMessage(const QString &text) override;
    std::optional<TakenBack> chooseHeldOrder() override;
    NativeMember completeMember(const NativeMember &member) override;
    void logOutMember() override;

private:
    QString m_shiftType;
    QString m_userId;
    std::function<NativeMember(const NativeMember &)> m_completeMember;
    std::function<void()> m_logOutMember;
};
