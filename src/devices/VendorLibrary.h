// Loading a device vendor's library by the name a Windows till knows it by. The file comes from
// the folder set in "pos.ini" ("devices/libraryFolder"; the program's folder when unset), under
// this system's file name for it (Platform::vendorLibraryFile). A library, once loaded, stays
// loaded for the rest of the run, so resolved entry points stay valid.
#pragma once

#include <QLibrary>
#include <QString>

// The file loaded for the library named windowsName (e.g. "tlzf.dll").
QString vendorLibraryPath(const QString &windowsName);

class VendorLibrary
{
public:
    // Loads the library; a missing or unloadable file is logged once per run and per file.
    explicit VendorLibrary(const QString &windowsName);

    bool isLoaded() const { return m_loaded; }

    // The entry point of that name as a function pointer of type Entry; null when the library is
    // not loaded or lacks the entry.
    template<class Entry> Entry entry(const char *name)
    {
        return m_loaded ? reinterpret_cast<Entry>(m_library.resolve(name)) : nullptr;
    }

private:
    QLibrary m_library;
    bool m_loaded = false;
};
