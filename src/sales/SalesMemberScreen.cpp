/*
 * Answers the member log-in's requests with the till's dialogs; each dialog that ends with a
 * result other than 1 yields nothing, which reads as cancelled. Messages use an OK box, and
 * questions use a yes/no box that answers true only for Yes.
 */
#include "sales/SalesMemberScreen.h"

#include "api/POS_Dlg_Http.h"
#include "dialogs/OnlineCheck.h"
#include "dialogs/POS_Dlg_Input.h"
#include "dialogs/POS_Dlg_Keyboard3.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/POS_Dlg_User_List.h"

bool SalesMemberScreen::checkOnline()
{
    return ::checkOnline();
}

std::optional<QString> SalesMemberScreen::askKeyword()
{
    POS_Dlg_Keyboard3 pad(POS_Dlg_Keyboard3::MemberMode);
    if (pad.exec() != 1)
        return std::nullopt;
    return pad.text();
}

std::optional<NativeMember> SalesMemberScreen::chooseMember(const QVector<NativeMember> &members)
{
    POS_Dlg_User_List list(members);
    if (list.exec() != 1)
        return std::nullopt;
    return list.selectedMember();
}

std::optional<QString> SalesMemberScreen::askPassword()
{
    const QString title = QStringLiteral("请输入交易密码");
    POS_Dlg_Input pad(title, title, true);
    if (pad.exec() != 1)
        return std::nullopt;
    return pad.text();
}

void SalesMemberScreen::showMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::Ok, true);
}

bool SalesMemberScreen::askYesNo(const QString &text)
{
    return POS_Dlg_Message(QStringLiteral("提示"), text).show(POS_Dlg_Message::YesNo, true)
        == POS_Dlg_Message::Yes;
}

// Runs the cloud call behind a waiting dialog and hands back its result as it comes.
CloudResult SalesMemberScreen::callCloud(
    const ApiRequest &request, const QString &waitText, bool showFailure)
{
    WaitingCall how;
    // Whether the waiting dialog stays up to show a failed call's error is the caller's choice.
    how.keepFailureShown = showFailure;
    return callWithWaitingDialog(request.method, request.toJsonObject(), waitText, how);
}
