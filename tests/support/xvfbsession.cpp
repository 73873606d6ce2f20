/*
 * Runs the test executable again as a child on a private X server. runAsParent loops over the
 * displays asked for. For each one, runChild starts Xvfb, reads the display number it picked,
 * optionally starts openbox with a private home and configuration, and then starts this executable
 * with the child flag, DISPLAY and the xcb platform set, collecting its merged output. XInput
 * loads Xlib and libXtst at run time, sends fake keys, pointer motion and button presses to the
 * display, and reads window and frame rectangles from the X window tree.
 */
#include "support/xvfbsession.h"

#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <type_traits>

namespace XvfbSession {

namespace {

// Set in the child's environment when openbox runs and removed when it does not;
// windowManagerRuns() reads it on the child's side.
const char WINDOW_MANAGER_VARIABLE[] = "POS_XVFB_WINDOW_MANAGER";

QString xvfbPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

QString openboxPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("openbox"));
}

// What a person's desktop has: a title bar with the window's name and a close key, by which the
// window is moved and closed, windows focused when they appear; no menus, key bindings or desktops
// beyond one.
const char OPENBOX_CONFIG[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>LC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

const char OPENBOX_MENU[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu"/>
)";

// The --startup command echoes this word; seeing it on openbox's output shows that start-up has
// finished.
const char OPENBOX_READY[] = "openbox-ready";

bool writeFile(const QString &path, const char *text)
{
    QFile file(path);
    // Succeeds only when the whole text, without its terminating zero, was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

// Starts openbox on the display with the configuration above, its home and XDG folders in `home`
// so that it reads and writes nothing of the user's, and waits until it manages windows (it then
// runs its start-up command, which prints to the output it shares). Empty when it runs, else why
// not.
QString startOpenbox(QProcess &wm, int display, const QString &home)
{
    const QString config = home + QStringLiteral("/config");
    if (!QDir().mkpath(config + QStringLiteral("/openbox"))
        || !writeFile(config + QStringLiteral("/openbox/rc.xml"), OPENBOX_CONFIG)
        || !writeFile(config + QStringLiteral("/openbox/menu.xml"), OPENBOX_MENU))
        return QStringLiteral("cannot write openbox's configuration in ") + home;
    // The environment starts empty rather than from the system, so PATH is the only one of the
    // caller's variables that reaches openbox.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share")); // its themes
    wm.setProcessEnvironment(env);
    wm.start(openboxPath(),
        { QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
            config + QStringLiteral("/openbox/rc.xml"), QStringLiteral("--startup"),
            QStringLiteral("echo ") + QLatin1String(OPENBOX_READY) });
    if (!wm.waitForStarted(10000))
        return QStringLiteral("openbox did not start: ") + wm.errorString();
    QByteArray said;
    // One 30-second budget covers all the reads, and each wait takes what remains. The loop ends
    // once the word is seen, or when a wait times out or the process ends.
    QDeadlineTimer deadline(30000);
    while (!said.contains(OPENBOX_READY) && wm.waitForReadyRead(int(deadline.remainingTime())))
        said += wm.readAllStandardOutput();
    if (said.contains(OPENBOX_READY))
        return QString();
    // The failure message carries everything read from standard output so far, plus whatever is
    // waiting on standard error.
    return QStringLiteral("openbox did not come up: ")
        + QString::fromLocal8Bit(said + wm.readAllStandardError());
}

void stop(QProcess &process)
{
    // A process that never started or has already ended is left alone. Otherwise it gets
    // terminate() and up to 10 seconds to end, then kill() and a further wait.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

QString Display::name() const
{
    // A screen of "1280x1024x24", 96 dpi and a window manager give "1280x1024x24 at 96 dpi, with
    // openbox".
    return QStringLiteral("%1 at %2 dpi, %3")
        .arg(screen)
        .arg(dpi)
        .arg(windowManager ? QStringLiteral("with openbox") : QStringLiteral("no window manager"));
}

bool available()
{
    // Only looks the executable up on PATH; nothing is run.
    return !xvfbPath().isEmpty();
}

bool windowManagerAvailable()
{
    return !openboxPath().isEmpty();
}

bool windowManagerRuns()
{
    return !qEnvironmentVariableIsEmpty(WINDOW_MANAGER_VARIABLE);
}

Result runChild(const QStringList &arguments, const Display &display,
    const QStringList &environment, int timeoutMs)
{
    Result result;
    // -displayfd: the server takes the first free display and writes its number to stdout.
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    // -nolisten tcp leaves only local connections; the screen spec and dpi come from the display
    // description.
    server.start(xvfbPath(),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), display.screen, QStringLiteral("-dpi"),
            QString::number(display.dpi), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!server.waitForStarted(10000)) {
        result.failure = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return result;
    }
    QByteArray number;
    QDeadlineTimer deadline(30000);
    // Reads until the number's line is complete, within 30 seconds in all. For example, "99\n"
    // gives display 99, while no output or a non-number stops the server and fails the run.
    while (!number.contains('\n') && server.waitForReadyRead(int(deadline.remainingTime())))
        number += server.readAllStandardOutput();
    bool ok = false;
    const int displayNumber = number.trimmed().toInt(&ok);
    if (!ok) {
        stop(server);
        result.failure = QStringLiteral("Xvfb reported no display number");
        return result;
    }

    // The folder is only used when a window manager is asked for, and it lives until runChild
    // returns, after openbox has been stopped.
    QTemporaryDir wmHome;
    QProcess wm;
    if (display.windowManager) {
        // An invalid temporary folder counts as a failure just like openbox not coming up; either
        // way, whatever has started is stopped before returning.
        const QString failure = wmHome.isValid()
            ? startOpenbox(wm, displayNumber, wmHome.path())
            : QStringLiteral("no temporary folder for openbox");
        if (!failure.isEmpty()) {
            stop(wm);
            stop(server);
            result.failure = failure;
            return result;
        }
    }

    QProcess child;
    // Unlike openbox, the child inherits the whole system environment, then gets the display, the
    // xcb platform and the window-manager marker, with XAUTHORITY removed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(displayNumber));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    if (display.windowManager)
        env.insert(QLatin1String(WINDOW_MANAGER_VARIABLE), QStringLiteral("openbox"));
    else
        env.remove(QLatin1String(WINDOW_MANAGER_VARIABLE));
    // Each extra entry is split at its first '=', so "A=b=c" sets A to "b=c" and an entry with no
    // '=' sets that name to an empty value. Entries come last, so they can override DISPLAY or the
    // platform.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    // Merged channels let readAll() below return standard output and standard error together,
    // which runAsParent prints.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool finished = child.waitForFinished(timeoutMs);
    // A child past the timeout is killed, and the second wait collects it before its output is
    // read.
    if (!finished)
        child.kill();
    child.waitForFinished();
    result.output = child.readAll();

    // Stopped only after the child has ended, so the display and window manager outlive it;
    // openbox goes first, then the server it runs on.
    stop(wm);
    stop(server);

    // A timeout is reported ahead of any exit status. Otherwise a crash or a non-zero exit code
    // fails the run.
    if (!finished)
        result.failure = QStringLiteral("the child did not finish in time");
    else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        result.failure = QStringLiteral("the child failed");
    result.ok = result.failure.isEmpty();
    return result;
}

// The one argument runAsParent passes to each child run.
const char childFlag[] = "--on-x-display";

int runAsParent(int argc, char **argv, const QVector<Display> &displays)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Without Xvfb the run prints SKIP and returns 0, so it counts as passed.
    if (!available()) {
        out << "SKIP: Xvfb is not installed (Debian package xvfb, see scripts/setup): the test "
               "needs a real X server\n";
        return 0;
    }
    bool passed = true;
    for (const Display &display : displays) {
        // A header line for each display is printed only when there are several.
        if (displays.size() > 1)
            out << "=== " << display.name() << '\n';
        // A missing openbox fails only that display and the loop moves on, so the other displays
        // still run.
        if (display.windowManager && !windowManagerAvailable()) {
            // scripts/setup installs it: a missing one is a broken set-up, not a reason to skip.
            out << "FAIL: openbox is not installed (Debian package openbox, see scripts/setup): "
                   "the run with a window manager needs it\n";
            passed = false;
            continue;
        }
        // A fresh TempAppDir for each display, made current before the child starts, so each child
        // inherits an empty working directory of its own.
        TempAppDir dir; // the child runs in its working directory
        const Result result = runChild({ QString::fromLatin1(childFlag) }, display);
        out << QString::fromLocal8Bit(result.output);
        if (!result.ok)
            out << "FAIL: " << result.failure << '\n';
        // Returns 1 if any display failed and 0 only when all of them passed.
        passed = passed && result.ok;
        out.flush();
    }
    return passed ? 0 : 1;
}

} // namespace XvfbSession

// Function pointer types for the Xlib and XTest calls used here, with the display as opaque void
// and windows as unsigned long, so no X headers are needed.
struct XInput::Api
{
    using Display = void;
    using OpenDisplay = Display *(*)(const char *);
    using CloseDisplay = int (*)(Display *);
    using Sync = int (*)(Display *, int);
    using KeysymToKeycode = unsigned char (*)(Display *, unsigned long);
    using RootWindow = unsigned long (*)(Display *);
    using GetGeometry = int (*)(Display *, unsigned long, unsigned long *, int *, int *, unsigned *,
        unsigned *, unsigned *, unsigned *);
    using Translate
        = int (*)(Display *, unsigned long, unsigned long, int, int, int *, int *, unsigned long *);
    using FakeKey = int (*)(Display *, unsigned int, int, unsigned long);
    using FakeMotion = int (*)(Display *, int, int, int, unsigned long);
    using FakeButton = int (*)(Display *, unsigned, int, unsigned long);
    using QueryTree = int (*)(
        Display *, unsigned long, unsigned long *, unsigned long *, unsigned long **, unsigned *);
    using Free = int (*)(void *);

    // Each library is loaded by name and major version 6, which QLibrary turns into libX11.so.6
    // and libXtst.so.6.
    QLibrary x11 { QStringLiteral("X11"), 6 };
    QLibrary xtst { QStringLiteral("Xtst"), 6 };
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    RootWindow rootWindow = nullptr;
    GetGeometry getGeometry = nullptr;
    Translate translate = nullptr;
    FakeKey fakeKey = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    QueryTree queryTree = nullptr;
    Free free = nullptr;
    // The connection open() makes; the destructor closes it only when it is set.
    Display *display = nullptr;
};

XInput::XInput()
    : m_api(new Api)
{ }

XInput::~XInput()
{
    if (m_api->display)
        m_api->closeDisplay(m_api->display);
    delete m_api;
}

bool XInput::open()
{
    Api &api = *m_api;
    if (!api.x11.load() || !api.xtst.load()) {
        m_error = api.x11.errorString() + QLatin1Char(' ') + api.xtst.errorString();
        return false;
    }
    // Casts the resolved symbol to the exact pointer type of the member it is stored in, and
    // returns false when the symbol is missing.
    const auto resolve = [](QLibrary &library, auto &function, const char *name) {
        function
            = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        return function != nullptr;
    };
    // The && chain stops at the first missing symbol, leaving the later pointers null, and open()
    // then fails as a whole.
    const bool resolved = resolve(api.x11, api.openDisplay, "XOpenDisplay")
        && resolve(api.x11, api.closeDisplay, "XCloseDisplay")
        && resolve(api.x11, api.sync, "XSync")
        && resolve(api.x11, api.keysymToKeycode, "XKeysymToKeycode")
        && resolve(api.x11, api.rootWindow, "XDefaultRootWindow")
        && resolve(api.x11, api.getGeometry, "XGetGeometry")
        && resolve(api.x11, api.translate, "XTranslateCoordinates")
        && resolve(api.x11, api.queryTree, "XQueryTree") && resolve(api.x11, api.free, "XFree")
        && resolve(api.xtst, api.fakeKey, "XTestFakeKeyEvent")
        && resolve(api.xtst, api.fakeMotion, "XTestFakeMotionEvent")
        && resolve(api.xtst, api.fakeButton, "XTestFakeButtonEvent");
    if (!resolved) {
        m_error = QStringLiteral("Xlib or libXtst lacks an entry point");
        return false;
    }
    // nullptr opens the display named by DISPLAY, which runChild sets for the child.
    api.display = api.openDisplay(nullptr);
    if (!api.display)
        m_error = QStringLiteral("cannot open the X display");
    return api.display != nullptr;
}

void XInput::click(unsigned long keysym)
{
    // A press and then a release of the key this keysym maps to, with no delay between them; XSync
    // waits until the server has handled both.
    const unsigned int code = m_api->keysymToKeycode(m_api->display, keysym);
    m_api->fakeKey(m_api->display, code, 1, 0);
    m_api->fakeKey(m_api->display, code, 0, 0);
    m_api->sync(m_api->display, 0);
}

void XInput::moveTo(const QPoint &screen)
{
    // Screen -1 means the current screen, and the coordinates are absolute.
    m_api->fakeMotion(m_api->display, -1, screen.x(), screen.y(), 0);
    m_api->sync(m_api->display, 0);
}

void XInput::button(bool down)
{
    // Button 1, pressed or released; sync waits until the server has handled it.
    m_api->fakeButton(m_api->display, 1, down ? 1 : 0, 0);
    m_api->sync(m_api->display, 0);
}

void XInput::clickAt(const QPoint &screen)
{
    // Moves first, so the press and release both land at the point.
    moveTo(screen);
    button(true);
    button(false);
}

QRect XInput::geometryOf(unsigned long window)
{
    unsigned long root = 0;
    unsigned long child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry gives the size, and the position is then replaced by the window's origin
    // translated into root coordinates, giving its screen rectangle without the border. An empty
    // rectangle means either call failed.
    if (!m_api->getGeometry(
            m_api->display, window, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    if (!m_api->translate(
            m_api->display, window, m_api->rootWindow(m_api->display), 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, int(width), int(height));
}

QRect XInput::frameOf(unsigned long window)
{
    // Up the window tree to the ancestor that is a child of the root window: the window manager
    // puts its frame there, with the window inside it.
    unsigned long outer = window;
    for (;;) {
        unsigned long root = 0;
        unsigned long parent = 0;
        unsigned long *children = nullptr;
        unsigned count = 0;
        if (!m_api->queryTree(m_api->display, outer, &root, &parent, &children, &count))
            return QRect();
        // The list of children is not needed, only freed.
        if (children)
            m_api->free(children);
        // Stops at a top-level window, whose parent is root, or when no parent is reported; with
        // no window manager the window itself is the outer one.
        if (parent == root || parent == 0)
            break;
        outer = parent;
    }
    unsigned long root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // Only the border width from this call is used; the position and size come from geometryOf.
    if (!m_api->getGeometry(m_api->display, outer, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    const QRect inside = geometryOf(outer);
    if (inside.isEmpty())
        return QRect();
    // The frame is widened by the border on every side: a 300x200 frame at (10,20) with a border
    // of 2 becomes 304x204 at (8,18).
    return inside.adjusted(-int(border), -int(border), int(border), int(border));
}
