/*
 * Thin wrappers over the platform layer and the settings table.
 */
#include "login/SpareLoginFunctions.h"

#include "core/logging.h"
#include "platform/platform.h"
#include "storage/PosSettingTable.h"
#include "storage/storagelinks.h"

int registerRawKeyboard(quintptr windowHandle)
{
    return Platform::registerRawKeyboard(windowHandle);
}

bool saveSettingAsUser(const QString &key, const QString &value)
{
    PosSettingTable settings;
    // The logged-in user's id is recorded as the row's creator.
    if (settings.setValue(key, value, loggedInUserId()))
        return true;
    POS_LOG(QStringLiteral("保存设置失败:") + key);
    return false;
}
