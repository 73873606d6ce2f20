// The sales screen's side of the member log-in: the member pad (POS_Dlg_Keyboard3 in member mode),
// the choice list (POS_Dlg_User_List), the password pad (POS_Dlg_Input with hidden input), the
// message box and the closable waiting dialog (POS_Dlg_Http) of each cloud call.
#pragma once

#include "sales/MemberLogin.h"

class SalesMemberScreen : public MemberScreen
{
public:
    bool checkOnline() override;
    std::optional<QString> askKeyword() override;
    std::optional<NativeMember> chooseMember(const QVector<NativeMember> &members) override;
    std::optional<QString> askPassword() override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    CloudResult callCloud(
        const ApiRequest &request, const QString &waitText, bool showFailure) override;
};
