// Two small login functions that nothing in the till calls at present.
#pragma once

#include <QString>
#include <QtGlobal>

// Registers the window to receive raw keyboard input even when it is not in the foreground, so
// that a keyboard-wedge scanner's keys could be told from the keyboard's. Non-zero on success;
// 0 where the service does not exist (every platform but Windows).
int registerRawKeyboard(quintptr windowHandle);

// Replaces the settings row of the key with the value, the logged-in user as its creator.
// False when it could not be stored (logged).
bool saveSettingAsUser(const QString &key, const QString &value);
