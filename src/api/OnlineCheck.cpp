/*
 * Guards functions that need the cloud: it checks the network flag first, then the current
 * session. When either check fails, it sends one of two messages through a replaceable function.
 */
#include "api/OnlineCheck.h"

#include "api/POS_Http.h"
#include "app/globals.h"
#include "app/ids.h"
#include "app/logging.h"

namespace {

// Empty by default; while it is set, checkOnline's messages go here instead of to showMessageBox.
std::function<void(const QString &, const QString &)> messageOverride;

// One button, modal, no parent.
void showMessageBox(const QString &title, const QString &text)
{
    POS_LOG(title + QStringLiteral(": ") + text);
}

void showOnlineMessage(const QString &text)
{
    const QString title = QStringLiteral("提示");
    if (messageOverride)
        messageOverride(title, text);
    else
        showMessageBox(title, text);
}

} // namespace

bool checkOnline()
{
    if (!NETWORK_UP) {
        showOnlineMessage(
            QStringLiteral("当前为离线状态,无法使用此功能,请稍后再试或者尝试重新登录!"));
        return false;
    }
    // Reached only with the network up, so an offline login gets the second message, not the
    // first.
    if (idValue(POS_Http::session()) != 0)
        return true;
    showOnlineMessage(QStringLiteral("当前为离线登录,请重新登录!"));
    return false;
}

void setOnlineMessageFunction(std::function<void(const QString &title, const QString &text)> show)
{
    messageOverride = std::move(show);
}
