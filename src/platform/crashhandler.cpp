// The crash handler: when the process dies of a fault, a text backtrace goes to "dumpfile.dmp" in
// the working directory, and then the system's default handling of the fault follows. A memory
// image is deliberately not written: it would hold the session, the database key and every
// password digest in the clear.
#include "platform/platform.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX)

const int CRASH_SIGNALS[] = { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };
const int MAX_FRAMES = 128;

// Prepared at installation: nothing may be formatted or allocated once the process has crashed.
char crashHeader[128];
// A stack of its own, so that a stack overflow can still be reported.
char alternateStack[64 * 1024];

// Everything below runs inside the signal handler: only async-signal-safe calls.
void writeAll(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    writeAll(fd, text, length);
}

void writeNumber(int fd, int value)
{
    char digits[16];
    int at = int(sizeof digits);
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[--at] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && at > 1);
    if (value < 0)
        digits[--at] = '-';
    writeAll(fd, digits + at, sizeof digits - size_t(at));
}

extern "C" void writeCrashDump(int signalNumber, siginfo_t *, void *)
{
    const int fd = ::open("dumpfile.dmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeText(fd, crashHeader);
        writeText(fd, "signal ");
        writeNumber(fd, signalNumber);
        writeText(fd, "\nbacktrace:\n");
        void *frames[MAX_FRAMES];
        const int count = ::backtrace(frames, MAX_FRAMES);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The default action follows: the signal raised here is delivered as soon as this handler
    // returns (it is blocked until then), and a fault's instruction faults again anyway.
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);
}

#endif

} // namespace

namespace Platform {

bool installCrashHandler(const QString &version)
{
#if defined(Q_OS_UNIX)
    std::snprintf(
        crashHeader, sizeof crashHeader, "pos %s crashed\n", version.toLatin1().constData());

    // backtrace() loads its unwinder on first use; that must not happen inside the handler.
    void *frame[1];
    ::backtrace(frame, 1);

    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    const bool haveStack = ::sigaltstack(&stack, nullptr) == 0;

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = writeCrashDump;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | (haveStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (const int signalNumber : CRASH_SIGNALS)
        installed = ::sigaction(signalNumber, &action, nullptr) == 0 && installed;
    return installed;
#else
    Q_UNUSED(version)
    return false; // no crash handler on this platform
#endif
}

} // namespace Platform
