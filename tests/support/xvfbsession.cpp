#include "support/xvfbsession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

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

} // namespace XvfbSession

struct XKeyboard::Api
{
    using OpenDisplay = void *(*)(const char *);
    using CloseDisplay = int (*)(void *);
    using Sync = int (*)(void *, int);
    using KeysymToKeycode = unsigned char (*)(void *, unsigned long);
    using FakeKey = int (*)(void *, unsigned int, int, unsigned long);

    QLibrary x11 { QStringLiteral("X11"), 6 };
    QLibrary xtst { QStringLiteral("Xtst"), 6 };
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    FakeKey fakeKey = nullptr;
    void *display = nullptr;
};

XKeyboard::XKeyboard()
    : m_api(new Api)
{ }

XKeyboard::~XKeyboard()
{
    if (m_api->display)
        m_api->closeDisplay(m_api->display);
    delete m_api;
}

bool XKeyboard::open()
{
    Api &api = *m_api;
    if (!api.x11.load() || !api.xtst.load()) {
        m_error = api.x11.errorString() + QLatin1Char(' ') + api.xtst.errorString();
        return false;
    }
    api.openDisplay = reinterpret_cast<Api::OpenDisplay>(api.x11.resolve("XOpenDisplay"));
    api.closeDisplay = reinterpret_cast<Api::CloseDisplay>(api.x11.resolve("XCloseDisplay"));
    api.sync = reinterpret_cast<Api::Sync>(api.x11.resolve("XSync"));
    api.keysymToKeycode
        = reinterpret_cast<Api::KeysymToKeycode>(api.x11.resolve("XKeysymToKeycode"));
    api.fakeKey = reinterpret_cast<Api::FakeKey>(api.xtst.resolve("XTestFakeKeyEvent"));
    if (!api.openDisplay || !api.closeDisplay || !api.sync || !api.keysymToKeycode
        || !api.fakeKey) {
        m_error = QStringLiteral("Xlib or libXtst lacks an entry point");
        return false;
    }
    api.display = api.openDisplay(nullptr);
    if (!api.display)
        m_error = QStringLiteral("cannot open the X display");
    return api.display != nullptr;
}

void XKeyboard::click(unsigned long keysym)
{
    const unsigned int code = m_api->keysymToKeycode(m_api->display, keysym);
    m_api->fakeKey(m_api->display, code, 1, 0);
    m_api->fakeKey(m_api->display, code, 0, 0);
    m_api->sync(m_api->display, 0);
}
