#include "platform/platform.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <cstdlib>

namespace {
QMutex platformMutex;
QString exeDirectoryOverride;
std::function<void(int)> exitOverride;
std::function<bool(const QDateTime &)> clockOverride;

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

bool setSystemClock(const QDateTime &utc, const QDateTime &tillNow)
{
    std::function<bool(const QDateTime &)> clockFunction;
    {
        QMutexLocker lock(&platformMutex);
        clockFunction = clockOverride;
    }
    if (clockFunction)
        return clockFunction(utc);
    // A Linux machine keeps its clock with its own time service; the till only notes the offset.
    const qint64 offsetMs = utc.toMSecsSinceEpoch() - tillNow.toMSecsSinceEpoch();
    qCritical().noquote()
        << (QStringLiteral("网络时间与本机时钟相差 %1 毫秒,本机时钟未改动").arg(offsetMs));
    return false;
}

void setSystemClockFunction(std::function<bool(const QDateTime &utc)> clockFunction)
{
    QMutexLocker lock(&platformMutex);
    clockOverride = std::move(clockFunction);
}

bool startUpdater(const QString &program, const QStringList &arguments)
{
    // Only the program's own updater may run: a name that reaches into another folder is refused.
    const bool plainName = !program.isEmpty() && program != QLatin1String(".")
        && program != QLatin1String("..") && !program.contains(QLatin1Char('/'))
        && !program.contains(QLatin1Char('\\'));
    if (!plainName) {
        qCritical().noquote() << (QStringLiteral("更新程序名称无效:") + program);
        return false;
    }
    const QString path = QDir(exeDirectory()).absoluteFilePath(program);
    if (!QFileInfo(path).isFile()) {
        qCritical().noquote() << (QStringLiteral("更新程序不存在:")
            + QDir::toNativeSeparators(path));
        return false;
    }
    if (!QProcess::startDetached(path, arguments)) {
        qCritical().noquote() << (QStringLiteral("更新程序启动失败:")
            + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

int registerRawKeyboard(quintptr windowHandle)
{
    Q_UNUSED(windowHandle)
    return 0; // raw keyboard input is a Windows service; X11 and the console have no equivalent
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
