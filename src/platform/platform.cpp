/*
 * Puts the operating-system services the till needs behind plain Platform functions, with
 * per-platform branches for raw printing, the system clock, starting programs, heap trimming and
 * process exit. Several of these can be replaced by a test hook: each hook is stored under one
 * mutex, copied out under the lock and then called after the lock is released, so a hook may call
 * back into these functions without blocking on the mutex. Raw printing on Linux goes to a device
 * file when one is given; otherwise it starts a queue program and reports its outcome
 * asynchronously through a callback.
 */
#include "platform/platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <ctime>
#endif

namespace {
// Guards the override variables below, and also the first computation of the real executable
// directory in exeDirectory.
QMutex platformMutex;
QString exeDirectoryOverride;
std::function<void(int)> exitOverride;
std::function<bool(const QDateTime &)> clockOverride;
std::function<bool(const QString &, const QByteArray &)> rawPrinterOverride;
std::function<bool(const QString &, const QStringList &)> browserOverride;

// On Linux the /proc/self/exe link is followed. When it yields nothing, the current working
// directory is used instead, which is also the only answer on other systems.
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
    // Computed once, on the first call made without an override; a later change of working
    // directory does not change it.
    static const QString real = runningExecutableDirectory();
    return real;
}

void setExeDirectoryOverride(const QString &dir)
{
    QMutexLocker lock(&platformMutex);
    // cleanPath folds "." and ".." and drops a trailing separator, so "/tmp/x/../y/" is stored as
    // "/tmp/y" (in native separators).
    exeDirectoryOverride
        = dir.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(dir));
}

void setProcessDpiUnaware()
{
    // Only Windows scales non-DPI-aware windows; Qt on other systems follows its own settings.
}

#ifdef Q_OS_WIN
namespace {
bool writeRawToSpooler(const QString &printerName, const QByteArray &bytes)
{
    std::wstring name = printerName.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return false;
    wchar_t documentName[] = L"BarCode";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document = {};
    document.pDocName = documentName;
    document.pDatatype = dataType;
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0) {
        ClosePrinter(printer);
        return false;
    }
    if (!StartPagePrinter(printer)) {
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure, but the page and the document are still ended and the
    // printer closed, so no job is left open.
    const bool sent = WritePrinter(printer, const_cast<char *>(bytes.constData()),
                          DWORD(bytes.size()), &written)
        && written == DWORD(bytes.size());
    const bool pageEnded = EndPagePrinter(printer);
    const bool documentEnded = EndDocPrinter(printer);
    ClosePrinter(printer);
    return sent && pageEnded && documentEnded;
}
} // namespace
#else
namespace {

// How long a raw job may take to be queued, start included, before its program is killed.
const int QUEUE_TIME_LIMIT_MS = 20000;

// CUPS queue names as lp gets them: nothing a program could take for an option, and no blanks,
// quotes or shell characters even though no shell ever sees them.
bool isPlainQueueName(const QString &name)
{
    // A name starting with "-" would be taken by lp as an option.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : name) {
        // "Zebra_1" passes; "my printer" fails on the blank.
        if (!c.isLetterOrNumber() && !QStringLiteral("_-.@+").contains(c))
            return false;
    }
    return true;
}

bool writeRawToDeviceFile(const QString &printerName, const QByteArray &bytes, const QString &path)
{
    // A device file must exist: creating a plain file in its place would swallow the bytes.
    QFile device(path);
    // ExistingOnly makes the open fail instead of creating a file, and Append writes after
    // whatever the device already holds.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        qCritical().noquote() << QStringLiteral("打印机 %1 的设备文件 %2 无法打开:%3")
                                     .arg(printerName, path, device.errorString());
        return false;
    }
    // A partial write or a failed flush is a failure.
    if (device.write(bytes) != bytes.size() || !device.flush()) {
        qCritical().noquote() << QStringLiteral("打印机 %1 的设备文件 %2 写入失败:%3")
                                     .arg(printerName, path, device.errorString());
        return false;
    }
    return true;
}

// The queue program runs without anybody waiting for it; done gets its outcome once it has
// ended, or once it failed to start or overran its time.
void writeRawToQueue(const QString &printerName, const QByteArray &bytes, const QString &spooler,
    std::function<void(bool)> done)
{
    if (!isPlainQueueName(printerName)) {
        qCritical().noquote() << QStringLiteral("打印机名称无效,未发送原始数据:") + printerName;
        done(false);
        return;
    }
    if (spooler.isEmpty()) {
        qCritical().noquote() << QStringLiteral("未设置打印队列程序,未发送原始数据");
        done(false);
        return;
    }
    // It has no parent; report() deletes it once an outcome is known.
    auto *process = new QProcess;
    // Exactly one outcome per job, whichever of the process's signals comes first.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    // finish is shared by the three handlers. The first to call report moves done out and clears
    // it, so any later signal returns at once. For example, when the timer fires, report(false)
    // runs and the process is killed; the finished() that the kill causes then finds finish empty.
    const auto report = [process, finish](bool ok) {
        if (!*finish)
            return;
        const std::function<void(bool)> once = std::move(*finish);
        *finish = nullptr;
        // deleteLater, because report runs inside one of the process's own signals.
        process->deleteLater();
        once(ok);
    };
    // The bytes are written only once the program runs, and closing the write channel gives it the
    // end of its input.
    QObject::connect(process, &QProcess::started, process, [process, bytes] {
        process->write(bytes);
        process->closeWriteChannel();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, spooler, report](QProcess::ProcessError error) {
            // Errors other than FailedToStart are followed by finished(), which reports them.
            if (error != QProcess::FailedToStart)
                return; // a crash or a kill ends in finished()
            qCritical().noquote() << QStringLiteral("打印队列程序 %1 无法启动:%2")
                                         .arg(spooler, process->errorString());
            report(false);
        });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
        process, [process, printerName, report](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && exitCode == 0) {
                report(true);
                return;
            }
            // The program's error output becomes the logged reason, trimmed and cut to 300
            // characters.
            const QString reason
                = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
            qCritical().noquote() << QStringLiteral("打印机 %1 未接收原始数据(%2):%3")
                                         .arg(printerName)
                                         .arg(exitCode)
                                         .arg(reason.left(300));
            report(false);
        });
    // The process is the context object, so the timer is cancelled if the process has already been
    // deleted after an earlier outcome.
    QTimer::singleShot(QUEUE_TIME_LIMIT_MS, process, [process, spooler, report] {
        qCritical().noquote() << QStringLiteral("打印队列程序 %1 未在时限内结束").arg(spooler);
        report(false);
        // Reported before the kill, so the finished() that follows is ignored.
        process->kill();
    });
    // An argument list, with no shell involved: printer "Zebra" becomes lp -d Zebra -o raw -t
    // BarCode.
    process->start(spooler,
        { QStringLiteral("-d"), printerName, QStringLiteral("-o"), QStringLiteral("raw"),
            QStringLiteral("-t"), QStringLiteral("BarCode") });
}

} // namespace
#endif

void writeRawToPrinter(const QString &printerName, const QByteArray &bytes,
    const RawPrinterRoute &route, std::function<void(bool)> done)
{
    // A no-op stands in, so every path below can call done unconditionally.
    if (!done)
        done = [](bool) {};
    std::function<bool(const QString &, const QByteArray &)> rawFunction;
    {
        QMutexLocker lock(&platformMutex);
        rawFunction = rawPrinterOverride;
    }
    if (rawFunction) {
        done(rawFunction(printerName, bytes));
        return;
    }
#ifdef Q_OS_WIN
    Q_UNUSED(route)
    done(writeRawToSpooler(printerName, bytes));
#else
    // A device file takes precedence over the queue program.
    if (!route.deviceFile.isEmpty()) {
        done(writeRawToDeviceFile(printerName, bytes, route.deviceFile));
        return;
    }
    writeRawToQueue(printerName, bytes, route.spooler, std::move(done));
#endif
}

void setWriteRawToPrinterFunction(
    std::function<bool(const QString &printerName, const QByteArray &bytes)> rawFunction)
{
    QMutexLocker lock(&platformMutex);
    rawPrinterOverride = std::move(rawFunction);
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
    // Positive when the given time is ahead of the till: 12:00:01.500 against 12:00:00 gives 1500.
    // The offset is logged whether the clock is set or left alone.
    const qint64 offsetMs = utc.toMSecsSinceEpoch() - tillNow.toMSecsSinceEpoch();
    const auto leftAlone = [offsetMs](const QString &reason) {
        qCritical().noquote() << QStringLiteral("网络时间与本机时钟相差 %1 毫秒,本机时钟未改动:%2")
                                     .arg(offsetMs)
                                     .arg(reason);
        return false;
    };
    // An invalid time is refused before any clock call.
    if (!utc.isValid())
        return leftAlone(QStringLiteral("时间无效"));
#if defined(Q_OS_WIN)
    // SetLocalTime takes local time, hence the conversion from UTC.
    const QDateTime local = utc.toLocalTime();
    SYSTEMTIME time = {};
    time.wYear = WORD(local.date().year());
    time.wMonth = WORD(local.date().month());
    time.wDay = WORD(local.date().day());
    time.wHour = WORD(local.time().hour());
    time.wMinute = WORD(local.time().minute());
    time.wSecond = WORD(local.time().second());
    time.wMilliseconds = WORD(local.time().msec());
    if (!SetLocalTime(&time))
        return leftAlone(QStringLiteral("系统拒绝设置时间(错误 %1)").arg(GetLastError()));
#elif defined(Q_OS_LINUX)
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec time = {};
    // Milliseconds are split into seconds and nanoseconds: 5123 ms becomes 5 s and 123000000 ns.
    time.tv_sec = time_t(ms / 1000);
    time.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &time) != 0) {
        // errno is saved at once, before the logging calls can change it.
        const int error = errno;
        // Setting the clock takes CAP_SYS_TIME: root, or the capability given to the program.
        if (error == EPERM)
            return leftAlone(QStringLiteral("本程序没有设置系统时间的权限(CAP_SYS_TIME)"));
        return leftAlone(QString::fromLocal8Bit(std::strerror(error)));
    }
#else
    return leftAlone(QStringLiteral("本系统不支持设置时间"));
#endif
    qCritical().noquote()
        << QStringLiteral("本机时钟已按网络时间设置,原相差 %1 毫秒").arg(offsetMs);
    return true;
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
    // Resolved against exeDirectory, so the override applies here too.
    const QString path = QDir(exeDirectory()).absoluteFilePath(program);
    if (!QFileInfo(path).isFile()) {
        qCritical().noquote() << (QStringLiteral("更新程序不存在:")
            + QDir::toNativeSeparators(path));
        return false;
    }
    // Detached, so the updater keeps running after the till exits.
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
#ifdef Q_OS_WIN
    // Read through QSettings' native format, which on Windows reads the registry.
    const QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
                                       "CurrentVersion\\App Paths\\chrome.exe"),
        QSettings::NativeFormat);
    for (const QString &name : key.childKeys()) {
        // Only the value named "." is taken, and the first non-empty one is returned.
        if (name.toUpper() != QLatin1String("."))
            continue;
        const QString path = key.value(name).toString();
        if (!path.isEmpty())
            return path;
    }
#endif
    return QString();
}

bool startBrowser(const QString &program, const QString &address)
{
    // The address is passed as a single argument, whatever it contains.
    const QStringList arguments { address };
    std::function<bool(const QString &, const QStringList &)> startFunction;
    {
        QMutexLocker lock(&platformMutex);
        startFunction = browserOverride;
    }
    if (startFunction)
        return startFunction(program, arguments);
    if (!QProcess::startDetached(program, arguments)) {
        qCritical().noquote() << (QStringLiteral("浏览器启动失败:")
            + QDir::toNativeSeparators(program));
        return false;
    }
    return true;
}

void setStartBrowserFunction(
    std::function<bool(const QString &program, const QStringList &arguments)> startFunction)
{
    QMutexLocker lock(&platformMutex);
    browserOverride = std::move(startFunction);
}

void releaseFreedMemory()
{
#ifdef __GLIBC__
    // The argument 0 asks that no extra padding be kept at the top of the heap.
    malloc_trim(0);
#endif
}

void exitProcess(int code)
{
    std::function<void(int)> exitFunction;
    {
        QMutexLocker lock(&platformMutex);
        exitFunction = exitOverride;
    }
    // A hook returns to the caller instead of ending the process.
    if (exitFunction) {
        exitFunction(code);
        return;
    }
    // _Exit ends at once, without running atexit handlers or the destructors of static objects.
    std::_Exit(code);
}

void setExitProcessFunction(std::function<void(int)> exitFunction)
{
    QMutexLocker lock(&platformMutex);
    exitOverride = std::move(exitFunction);
}

} // namespace Platform
