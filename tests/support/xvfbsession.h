// Tests that need a real X server run their own executable again on a private Xvfb display:
// the parent starts the server on a free display, runs the child there and reports its outcome.
#pragma once

#include "support/testsetup.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtTest>

namespace XvfbSession {

// The X display a child runs on: the server's one screen ("1366x768x24") at a resolution, and
// whether a window manager runs on it (openbox, as on a till's desktop).
struct Display
{
    QString screen;
    int dpi = 96;
    bool windowManager = false;
    // How the parent names the run: "1024x768x24 at 96 dpi, no window manager".
    QString name() const;
};

// Whether the Xvfb program is installed (Debian package xvfb).
bool available();
// Whether the window manager is installed (Debian package openbox).
bool windowManagerAvailable();
// In the child: whether its display has a window manager.
bool windowManagerRuns();

struct Result
{
    bool ok = false; // the child ran and exited with code 0
    QString failure; // what went wrong, when not ok
    QByteArray output; // the child's standard output and error
};

// Starts Xvfb with the display's screen and, when asked, openbox on it (with a configuration of
// its own in a temporary folder: it reads no user's files), runs this executable with the
// arguments there with the xcb platform, waits for it and stops the window manager and the server.
// Extra environment entries are "NAME=value".
Result runChild(const QStringList &arguments, const Display &display,
    const QStringList &environment = QStringList(), int timeoutMs = 120000);

// The argument that makes a test executable the child that runs on the X display.
extern const char childFlag[];

// The parent side of testMain: runs this executable with childFlag on each display in turn, from a
// throw-away working directory, prints each child's output under the display's name and returns 0
// when every child passed. Without Xvfb it says why and returns 0 (the test is skipped); a display
// with a window manager fails when openbox is not installed.
int runAsParent(int argc, char **argv, const QVector<Display> &displays);

// The main function of a test that needs a real X server: run by CTest, it starts Xvfb and runs
// itself again there, where ChildTest runs under a ChildApp (QApplication or POS_App):
//     int main(int argc, char **argv)
//     { return XvfbSession::testMain<QApplication, KeyboardOnX>(argc, argv, "1600x1200x24"); }
// The child runs once on each of the displays when it is given several.
template<typename ChildApp, typename ChildTest>
int testMain(int argc, char **argv, const QVector<Display> &displays)
{
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0) {
        ChildApp app(argc, argv);
        TestSetup::initResources();
        ChildTest test;
        return QTest::qExec(&test, 1, argv);
    }
    return runAsParent(argc, argv, displays);
}

template<typename ChildApp, typename ChildTest>
int testMain(int argc, char **argv, const QString &screen)
{
    return testMain<ChildApp, ChildTest>(argc, argv, { Display { screen } });
}

} // namespace XvfbSession

// Key strokes and pointer events sent through the X server (XTest), so that the window system
// delivers them as it would a keyboard's and a mouse's. Xlib and libXtst are loaded at run time:
// no X development files are needed.
class XInput
{
public:
    XInput();
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool open();
    QString error() const { return m_error; }
    // Presses and releases the key of an X key symbol (0xff09 is Tab).
    void click(unsigned long keysym);
    // The pointer, in screen coordinates; button 1.
    void moveTo(const QPoint &screen);
    void button(bool down);
    void clickAt(const QPoint &screen);
    // Where the X server has the window now, in screen coordinates; empty when unknown.
    QRect geometryOf(unsigned long window);
    // The window with what the window manager put around it (its frame window, a child of the
    // root window), border included, in screen coordinates; the window itself when it has no
    // frame; empty when unknown.
    QRect frameOf(unsigned long window);

private:
    struct Api;
    Api *m_api;
    QString m_error;
};
