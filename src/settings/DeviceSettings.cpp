/*
 * Checks the scale sign and drives the bank terminal's dialog for the settings. Every type or port
 * change first resets the terminal's port-checked state.
 */
#include "settings/DeviceSettings.h"

#include "devices/POS_Dlg_Bank_Universal.h"

QString scaleSignError(bool scaleOn, const QString &sign)
{
    // For example a sign of " 2 " trims to one character and fails while scales are on; with
    // scales off any sign passes.
    if (scaleOn && sign.trimmed().size() < 2)
        return QStringLiteral("电子秤标识位不正确，请重新输入！");
    return QString();
}

std::optional<bool> bankTypeChanged(const QString &type)
{
    POS_Dlg_Bank_Universal::resetPortChecked();
    if (type == QStringLiteral("通联支付"))
        return false;
    if (type == QStringLiteral("新大陆"))
        return true;
    return std::nullopt;
}

void bankPortChanged()
{
    POS_Dlg_Bank_Universal::resetPortChecked();
}

void testBankTerminal(const QString &type, const QString &port)
{
    POS_Dlg_Bank_Universal dialog(type, false, nullptr);
    dialog.readPortInfo(port);
    dialog.exec();
}
