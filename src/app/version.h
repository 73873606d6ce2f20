// The program version, from the build.
#pragma once

#include <QString>

// "major.minor.patch", each part in full.
QString appFileVersion();
