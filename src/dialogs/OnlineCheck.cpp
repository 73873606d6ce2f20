/*
 * Checks the network state first and the session id second. The first check that fails picks the
 * message, and a box appears only on failure.
 */
#include "dialogs/OnlineCheck.h"

#include "api/POS_Http.h"
#include "core/ids.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "session/PosSession.h"

namespace {

void showOnlineMessage(const QString &text)
{
    POS_Dlg_Message(QStringLiteral("提示"), text, QPixmap(), nullptr).show(0x400, true);
}

} // namespace

bool checkOnline()
{
    if (!PosSession::current().isNetworkUp()) {
        showOnlineMessage(
            QStringLiteral("当前为离线状态,无法使用此功能,请稍后再试或者尝试重新登录!"));
        return false;
    }
    // A network that is up but has no cloud session still fails, with its own message.
    if (idValue(POS_Http::session()) != 0)
        return true;
    showOnlineMessage(QStringLiteral("当前为离线登录,请重新登录!"));
    return false;
}
