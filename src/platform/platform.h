// Operating-system services the till needs that are not part of Qt. One small function each.
// On Windows these are the Win32 services of a real till; on Linux each does the nearest honest
// thing, or reports that the service is unavailable.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace Platform {

// Directory of the running executable ("the application directory"), without a trailing
// separator. Files beside the program ("pos.db", "log/", "temp/") are found from here.
QString exeDirectory();
// Makes exeDirectory() answer the given directory; an empty text restores the real one. For tests.
void setExeDirectoryOverride(const QString &dir);

// Windows scales the till's windows itself (the process is not DPI aware). No-op elsewhere.
void setProcessDpiUnaware();

// Where raw bytes for a printer go besides the printer's own queue (used on Linux only).
struct RawPrinterRoute
{
    // The program that queues a raw job: CUPS "lp", a name found on the search path or a path.
    QString spooler = QStringLiteral("lp");
    // When set, the bytes are written to this existing file (a printer's device file) instead.
    QString deviceFile;
};

// Sends bytes unchanged to a printer, past its driver, as one job named "BarCode". Windows: a
// "RAW" document of the spooler. Linux: written to route.deviceFile when that is set; otherwise
// `<spooler> -d <printer> -o raw -t BarCode` is started with an argument list (never a shell) and
// given the bytes on its standard input. A queue name of anything but letters, digits and "_-.@+",
// or one that starts with "-", is refused without starting anything. Nothing waits for the queue
// program: done gets true once every byte was handed over and false on a failure (logged), at once
// when there is nothing to wait for, otherwise from the calling thread's event loop when the
// program has ended (or was killed after 20 s). done may be empty.
void writeRawToPrinter(const QString &printerName, const QByteArray &bytes,
    const RawPrinterRoute &route = RawPrinterRoute(), std::function<void(bool)> done = {});
// Replaces what writeRawToPrinter does: it then only calls the function and returns its answer.
// An empty function restores the platform's own. For tests.
void setWriteRawToPrinterFunction(
    std::function<bool(const QString &printerName, const QByteArray &bytes)> rawFunction);

// Sets the PC clock to the given time; tillNow is what the till's clock reads now, for the log.
// Windows: SetLocalTime. Linux: clock_settime(CLOCK_REALTIME), which takes CAP_SYS_TIME. False when
// the service is unavailable or refused: the clock is then left alone and the log says why and how
// far the till's clock is off. Either way the log notes the offset.
bool setSystemClock(const QDateTime &utc, const QDateTime &tillNow);
// Replaces what setSystemClock does; an empty function restores the platform's own. For tests.
void setSystemClockFunction(std::function<bool(const QDateTime &utc)> clockFunction);

// Installs the handler that writes a text backtrace to "dumpfile.dmp" in the working directory
// when the process dies of a fault (no memory image: it would hold every secret in the clear);
// the system's default handling of the fault follows. The report names the program version given.
// False when this platform has none.
bool installCrashHandler(const QString &version);

// Registers the window for raw keyboard input delivered even in the background (Windows raw
// input, keyboard usage). Non-zero on success; 0 where the service does not exist.
int registerRawKeyboard(quintptr windowHandle);

// Starts the updater program, detached, with the arguments. program is a plain file name in the
// executable's directory; a name with a folder part, or one that is not a file there, is refused.
// False, with the reason logged, when it was refused or could not be started.
bool startUpdater(const QString &program, const QStringList &arguments);

// Path of the web browser program the till prefers for pages of the shop's web site, empty when
// none is configured. Windows: the default value of chrome.exe's "App Paths" registry key. Linux:
// none, and pages go to the desktop's handler for web addresses.
QString browserPath();
// Starts the browser program, detached, with the address as its only argument (never through a
// shell). False, with the reason logged, when it could not be started.
bool startBrowser(const QString &program, const QString &address);
// Replaces what startBrowser does: it then only calls the function with the program and the
// argument list and returns its answer. An empty function restores the platform's own. For tests.
void setStartBrowserFunction(
    std::function<bool(const QString &program, const QStringList &arguments)> startFunction);

// Hands the heap memory the process has freed back to the system, after work that used much of
// it for a while (a goods download): the allocator otherwise keeps it for the process. glibc:
// malloc_trim; elsewhere nothing (the allocator returns it on its own or not at all).
void releaseFreedMemory();

// Ends the process at once with the given code. Tests replace the ending with their own function,
// and then it returns: callers return right after calling it.
void exitProcess(int code);
void setExitProcessFunction(std::function<void(int)> exitFunction);

} // namespace Platform
