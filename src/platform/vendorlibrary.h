// Where a device vendor's library is loaded from. The till loads such libraries by the name a
// Windows till knows them by ("tlzf.dll", "mwrf32.dll", "./CashBar_RTM.dll"); each system has its
// own build of the library under its own file name.
#pragma once

#include <QString>

namespace Platform {

// The absolute path of the file to load for the library named windowsName, in folder (the
// executable's directory when folder is empty; a relative folder counts from there). Only the
// name's last component is used, so the library never comes from elsewhere. On Windows that is
// the name itself; on other systems the vendor's shared object "lib<name>.so", e.g. "tlzf.dll"
// -> "<folder>/libtlzf.so".
QString vendorLibraryFile(const QString &windowsName, const QString &folder);

} // namespace Platform
