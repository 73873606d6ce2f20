// The guard of functions that need the cloud.
#pragma once

#include <QString>
#include <functional>

// True when cloud functions may be used now: the network is up and the session is a cloud
// session (a non-zero decimal number). Otherwise it shows why, in a modal message box titled
// "提示", and returns false.
bool checkOnline();

// Replaces how checkOnline shows its message (title, text); an empty function restores the
// message box. For tests.
void setOnlineMessageFunction(std::function<void(const QString &title, const QString &text)> show);
