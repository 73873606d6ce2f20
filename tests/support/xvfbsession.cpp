#include "support/xvfbsession.h"

#include "support/tempappdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <type_traits>

namespace XvfbSession {

namespace {

QString xvfbPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

} // namespace

bool available()
{
    return !xvfbPath().isEmpty();
}

Result runChild(const QStringList &arguments, const QString &screen, const QStringList &environment,
    int timeoutMs)
{
    Result result;
    // -displayfd: the server takes the first free display and writes its number to stdout.
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(xvfbPath(),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), screen, QStringLiteral("-dpi"), QStringLiteral("96"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    if (!server.waitForStarted(10000)) {
        result.failure = QStringLiteral("Xvfb did not start: ") + server.errorString();
        return result;
    }
    QByteArray number;
    QDeadlineTimer deadline(30000);
    while (!number.contains('\n') && server.waitForReadyRead(int(deadline.remainingTime())))
        number += server.readAllStandardOutput();
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        server.kill();
        server.waitForFinished();
        result.failure = QStringLiteral("Xvfb reported no display number");
        return result;
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XAUTHORITY"));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished)
        child.kill();
    child.waitForFinished();
    result.output = child.readAll();

    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();

    if (!finished)
        result.failure = QStringLiteral("the child did not finish in time");
    else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        result.failure = QStringLiteral("the child failed");
    result.ok = result.failure.isEmpty();
    return result;
}

const char childFlag[] = "--on-x-display";

int runAsParent(int argc, char **argv, const QString &screen)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!available()) {
        out << "SKIP: Xvfb is not installed (Debian package xvfb, see scripts/setup): the test "
               "needs a real X server\n";
        return 0;
    }
    TempAppDir dir; // the child runs in its working directory
    const Result result = runChild({ QString::fromLatin1(childFlag) }, screen);
    out << QString::fromLocal8Bit(result.output);
    if (!result.ok)
        out << "FAIL: " << result.failure << '\n';
    return result.ok ? 0 : 1;
}

} // namespace XvfbSession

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
    const auto resolve = [](QLibrary &library, auto &function, const char *name) {
        function
            = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        return function != nullptr;
    };
    const bool resolved = resolve(api.x11, api.openDisplay, "XOpenDisplay")
        && resolve(api.x11, api.closeDisplay, "XCloseDisplay")
        && resolve(api.x11, api.sync, "XSync")
        && resolve(api.x11, api.keysymToKeycode, "XKeysymToKeycode")
        && resolve(api.x11, api.rootWindow, "XDefaultRootWindow")
        && resolve(api.x11, api.getGeometry, "XGetGeometry")
        && resolve(api.x11, api.translate, "XTranslateCoordinates")
        && resolve(api.xtst, api.fakeKey, "XTestFakeKeyEvent")
        && resolve(api.xtst, api.fakeMotion, "XTestFakeMotionEvent")
        && resolve(api.xtst, api.fakeButton, "XTestFakeButtonEvent");
    if (!resolved) {
        m_error = QStringLiteral("Xlib or libXtst lacks an entry point");
        return false;
    }
    api.display = api.openDisplay(nullptr);
    if (!api.display)
        m_error = QStringLiteral("cannot open the X display");
    return api.display != nullptr;
}

void XInput::click(unsigned long keysym)
{
    const unsigned int code = m_api->keysymToKeycode(m_api->display, keysym);
    m_api->fakeKey(m_api->display, code, 1, 0);
    m_api->fakeKey(m_api->display, code, 0, 0);
    m_api->sync(m_api->display, 0);
}

void XInput::moveTo(const QPoint &screen)
{
    m_api->fakeMotion(m_api->display, -1, screen.x(), screen.y(), 0);
    m_api->sync(m_api->display, 0);
}

void XInput::button(bool down)
{
    m_api->fakeButton(m_api->display, 1, down ? 1 : 0, 0);
    m_api->sync(m_api->display, 0);
}

void XInput::clickAt(const QPoint &screen)
{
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
    if (!m_api->getGeometry(
            m_api->display, window, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    if (!m_api->translate(
            m_api->display, window, m_api->rootWindow(m_api->display), 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, int(width), int(height));
}
