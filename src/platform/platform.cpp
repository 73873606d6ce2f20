#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <cstdlib>

namespace {
QMutex platformMutex;
QString exeDirectoryOverride;
std::function<void(int)> exitOverride;

QString runningExecutableDirectory()
{
#if defined(Q_OS_LINUX)
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty())
        return QDir::toNativeSeparators(QFileInfo(target).absolutePath());
#endif
    return QDir::toNativeSeparators(QDir::currentPath());
}
} // namespace

namespace Platform {

QString exeDirectory()
{
    QMutexLocker lock(&platformMutex);
    if (!exeDirectoryOverride.isEmpty())
        return exeDirectoryOverride;
    static const QString real = runningExecutableDirectory();
    return real;
}

void setExeDirectoryOverride(const QString &dir)
{
    QMutexLocker lock(&platformMutex);
    exeDirectoryOverride
        = dir.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(dir));
}

void setProcessDpiUnaware()
{
    // Only Windows scales non-DPI-aware windows; Qt on other systems follows its own settings.
}

bool writeRawToPrinter(const QString &printerName, const QByteArray &bytes)
{
    Q_UNUSED(printerName)
    Q_UNUSED(bytes)
    return false; // no raw spooler access on this platform
}

bool setSystemClock(const QDateTime &utc)
{
    Q_UNUSED(utc)
    return false; // the till does not set the clock of a Linux machine
}

bool installCrashHandler()
{
    return false;  // no crash handler on this platform
}

bool startUpdater(const QString &program, const QStringList &arguments)
{
    Q_UNUSED(program)
    Q_UNUSED(arguments)
    return false;  // no updater on this platform
}

QString browserPath()
{
    return QString();
}

void exitProcess(int code)
{
    std::function<void(int)> exitFunction;
    {
        QMutexLocker lock(&platformMutex);
        exitFunction = exitOverride;
    }
    if (exitFunction) {
        exitFunction(code);
        return;
    }
    std::_Exit(code);
}

void setExitProcessFunction(std::function<void(int)> exitFunction)
{
    QMutexLocker lock(&platformMutex);
    exitOverride = std::move(exitFunction);
}

} // namespace Platform
