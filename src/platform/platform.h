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

// Sends bytes unchanged to a printer queue ("RAW" document). False when the printer or the
// service is unavailable.
bool writeRawToPrinter(const QString &printerName, const QByteArray &bytes);

// Sets the PC clock to the given time; tillNow is what the till's clock reads now. False when the
// service is unavailable or refused. On Linux the till does not own the machine's clock: it logs
// how far the till's clock is off and leaves it alone.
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

// Path of the installed web browser, empty when none is known.
QString browserPath();

// Ends the process at once with the given code. Tests replace the ending with their own function,
// and then it returns: callers return right after calling it.
void exitProcess(int code);
void setExitProcessFunction(std::function<void(int)> exitFunction);

} // namespace Platform
