// The program version, from the build.
#pragma once

#include <QString>

// "major.minor.patch", each part in full.
QString appFileVersion();

// The program version as written in log prefixes; set at the very start of start-up, so that
// every log line carries it.
extern QString APP_VERSION;
