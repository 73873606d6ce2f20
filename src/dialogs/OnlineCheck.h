// The guard of functions that need the cloud.
#pragma once

#include <QString>

// True when cloud functions may be used now: the network is up and the session is a cloud
// session (a non-zero decimal number). Otherwise it shows why, in a modal message box titled
// "提示", and returns false.
bool checkOnline();
