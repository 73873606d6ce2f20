#include "devices/VendorLibrary.h"

#include "core/deploy.h"
#include "platform/vendorlibrary.h"

#include <QDebug>
#include <QMutex>
#include <QSet>

namespace {

QMutex reportedMutex;
QSet<QString> reported;

} // namespace

QString vendorLibraryPath(const QString &windowsName)
{
    return Platform::vendorLibraryFile(
        windowsName, Deploy::value(QStringLiteral("devices/libraryFolder")));
}

VendorLibrary::VendorLibrary(const QString &windowsName)
    : m_library(vendorLibraryPath(windowsName))
{
    m_loaded = m_library.load();
    if (m_loaded)
        return;
    // Every operation of a device without its library fails on its own; one note per file is
    // enough to tell why.
    QMutexLocker lock(&reportedMutex);
    if (!reported.contains(m_library.fileName())) {
        reported.insert(m_library.fileName());
        qWarning().noquote() << QStringLiteral("设备库加载失败:") + m_library.errorString();
    }
}
