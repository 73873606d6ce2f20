// Tests that need a real X server run their own executable again on a private Xvfb display:
// the parent starts the server on a free display, runs the child there and reports its outcome.
#pragma once

#include "support/testsetup.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace XvfbSession {

// Whether the Xvfb program is installed (Debian package xvfb).
bool available();

struct Result
{
    bool ok = false; // the child ran and exited with code 0
    QString failure; // what went wrong, when not ok
    QByteArray output; // the child's standard output and error
};

// Starts Xvfb with one screen ("1366x768x24"), runs this executable with the arguments on it with
// the xcb platform, waits for it and stops the server. Extra environment entries are "NAME=value".
Result runChild(const QStringList &arguments, const QString &screen,
    const QStringList &environment = QStringList(), int timeoutMs = 120000);

// The argument that makes a test executable the child that runs on the X display.
extern const char childFlag[];

// The parent side of testMain: starts Xvfb with the screen ("1366x768x24"), runs this executable
// with childFlag on it from a throw-away working directory, prints the child's output and returns
// 0 when the child passed. Without Xvfb it says why and returns 0 (the test is skipped).
int runAsParent(int argc, char **argv, const QString &screen);

// The main function of a test that needs a real X server: run by CTest, it starts Xvfb and runs
// itself again there, where ChildTest runs under a ChildApp (QApplication or POS_App):
//     int main(int argc, char **argv)
//     { return XvfbSession::testMain<QApplication, KeyboardOnX>(argc, argv, "1600x1200x24"); }
template<typename ChildApp, typename ChildTest>
int testMain(int argc, char **argv, const QString &screen)
{
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0) {
        ChildApp app(argc, argv);
        TestSetup::initResources();
        ChildTest test;
        return QTest::qExec(&test, 1, argv);
    }
    return runAsParent(argc, argv, screen);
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

private:
    struct Api;
    Api *m_api;
    QString m_error;
};
