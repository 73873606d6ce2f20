// The on-screen keyboard on a real X server: taps are real pointer clicks (XTest), so the window
// system decides who gets activated, as it would on a till. The test starts its own Xvfb on a free
// display and runs itself there as a child process (with the flag below).
#include "app/resources.h"
#include "dialogs/POS_Dlg_Keyboard.h"
#include "support/tempappdir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char childFlag[] = "--on-x-display";

// The pointer of the X server, driven through the XTest extension. Xlib and libXtst are loaded at
// run time, so the test needs no X development files to build.
class XPointer
{
public:
    ~XPointer()
    {
        if (m_display)
            m_closeDisplay(m_display);
    }

    bool open()
    {
        QLibrary x11(QStringLiteral("X11"), 6);
        QLibrary xtst(QStringLiteral("Xtst"), 6);
        if (!x11.load() || !xtst.load()) {
            m_error = x11.errorString() + QLatin1Char(' ') + xtst.errorString();
            return false;
        }
        m_openDisplay = reinterpret_cast<OpenDisplay>(x11.resolve("XOpenDisplay"));
        m_closeDisplay = reinterpret_cast<CloseDisplay>(x11.resolve("XCloseDisplay"));
        m_sync = reinterpret_cast<Sync>(x11.resolve("XSync"));
        m_rootWindow = reinterpret_cast<RootWindow>(x11.resolve("XDefaultRootWindow"));
        m_getGeometry = reinterpret_cast<GetGeometry>(x11.resolve("XGetGeometry"));
        m_translate = reinterpret_cast<Translate>(x11.resolve("XTranslateCoordinates"));
        m_motion = reinterpret_cast<FakeMotion>(xtst.resolve("XTestFakeMotionEvent"));
        m_button = reinterpret_cast<FakeButton>(xtst.resolve("XTestFakeButtonEvent"));
        if (!m_openDisplay || !m_closeDisplay || !m_sync || !m_rootWindow || !m_getGeometry
            || !m_translate || !m_motion || !m_button) {
            m_error = QStringLiteral("Xlib or libXtst lacks an entry point");
            return false;
        }
        m_display = m_openDisplay(nullptr);
        if (!m_display)
            m_error = QStringLiteral("cannot open the X display");
        return m_display != nullptr;
    }
    QString error() const { return m_error; }

    void moveTo(const QPoint &screen)
    {
        m_motion(m_display, -1, screen.x(), screen.y(), 0);
        m_sync(m_display, 0);
    }
    void button(bool down)
    {
        m_button(m_display, 1, down ? 1 : 0, 0);
        m_sync(m_display, 0);
    }
    void click(const QPoint &screen)
    {
        moveTo(screen);
        button(true);
        button(false);
    }

    // Where the X server has the window now, in screen coordinates.
    QRect geometryOf(WId window)
    {
        unsigned long root = 0;
        unsigned long child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!m_getGeometry(m_display, window, &root, &x, &y, &width, &height, &border, &depth))
            return QRect();
        if (!m_translate(m_display, window, m_rootWindow(m_display), 0, 0, &x, &y, &child))
            return QRect();
        return QRect(x, y, int(width), int(height));
    }

private:
    using Display = void;
    using OpenDisplay = Display *(*)(const char *);
    using CloseDisplay = int (*)(Display *);
    using Sync = int (*)(Display *, int);
    using RootWindow = unsigned long (*)(Display *);
    using GetGeometry = int (*)(Display *, unsigned long, unsigned long *, int *, int *, unsigned *,
        unsigned *, unsigned *, unsigned *);
    using Translate
        = int (*)(Display *, unsigned long, unsigned long, int, int, int *, int *, unsigned long *);
    using FakeMotion = int (*)(Display *, int, int, int, unsigned long);
    using FakeButton = int (*)(Display *, unsigned, int, unsigned long);

    OpenDisplay m_openDisplay = nullptr;
    CloseDisplay m_closeDisplay = nullptr;
    Sync m_sync = nullptr;
    RootWindow m_rootWindow = nullptr;
    GetGeometry m_getGeometry = nullptr;
    Translate m_translate = nullptr;
    FakeMotion m_motion = nullptr;
    FakeButton m_button = nullptr;
    Display *m_display = nullptr;
    QString m_error;
};

} // namespace

// Runs on the X display, in the child process.
class KeyboardOnX : public QObject
{
    Q_OBJECT

private:
    // Lays the keys out and waits until the X server has the keyboard where and as large as the
    // till thinks, so that a click lands on the key the test aims at.
    bool keyboardSettled()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return QTest::qWaitFor(
            [this] { return pointer.geometryOf(keyboard->winId()) == keyboard->geometry(); });
    }
    QPushButton *key(const char *name) { return keyboard->findChild<QPushButton *>(name); }
    QPoint centreOf(QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); }
    bool tillHasTheFocus()
    {
        return QApplication::activeWindow() == till
            && QGuiApplication::focusWindow() == till->windowHandle()
            && QApplication::focusWidget() == field;
    }

    XPointer pointer;
    TempAppDir *dir = nullptr;
    QWidget *till = nullptr;
    QLineEdit *field = nullptr;
    POS_Dlg_Keyboard *keyboard = nullptr;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(pointer.open(), qPrintable(pointer.error()));
        posInitResources();
        dir = new TempAppDir;

        till = new QWidget;
        till->setObjectName(QStringLiteral("till"));
        till->setGeometry(50, 50, 400, 300);
        field = new QLineEdit(till);
        field->setObjectName(QStringLiteral("ledt_field"));
        till->show();
        QVERIFY(QTest::qWaitForWindowExposed(till));
        till->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(till));
        field->setFocus();
        QVERIFY(tillHasTheFocus());

        keyboard = new POS_Dlg_Keyboard(false, till);
        keyboard->show();
        QVERIFY(QTest::qWaitForWindowExposed(keyboard));
        QVERIFY(keyboardSettled());
        QCOMPARE(keyboard->size(), QSize(60, 60));
        QVERIFY(tillHasTheFocus());
    }

    void cleanupTestCase()
    {
        delete till;
        delete dir;
    }

    void tappedKeysTypeIntoTheTillWindow()
    {
        pointer.click(centreOf(key("btn_key_pan")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(false, 1.0));
        QVERIFY(keyboardSettled());

        struct Tap
        {
            const char *key;
            const char *text;
        };
        const Tap taps[] = { { "btn_H", "h" }, { "btn_I", "hi" }, { "btn_letter_1", "hi1" },
            { "btn_space", "hi1 " }, { "btn_shift", "hi1 " }, { "btn_letter_2", "hi1 @" },
            { "btn_backspace", "hi1 " } };
        for (const Tap &tap : taps) {
            pointer.click(centreOf(key(tap.key)));
            QTRY_COMPARE(field->text(), QString::fromUtf8(tap.text));
            QVERIFY2(tillHasTheFocus(), tap.key);
            QVERIFY(keyboard->isVisible());
        }

        pointer.click(centreOf(key("btn_number")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QVERIFY(keyboardSettled());
        pointer.click(centreOf(key("btn_percent")));
        QTRY_COMPARE(field->text(), QStringLiteral("hi1 %"));
        QVERIFY(tillHasTheFocus());
    }

    void dragMovesTheIconAndATapOpensIt()
    {
        pointer.click(centreOf(key("btn_close2")));
        QTRY_COMPARE(keyboard->size(), QSize(60, 60));
        QVERIFY(keyboardSettled());
        const QPoint corner = keyboard->pos();

        const QPoint start = centreOf(key("btn_key_pan"));
        pointer.moveTo(start);
        pointer.button(true);
        pointer.moveTo(start + QPoint(20, 10));
        pointer.moveTo(start + QPoint(60, 40));
        pointer.button(false);
        QTRY_COMPARE(keyboard->pos(), corner + QPoint(60, 40));
        QVERIFY(keyboardSettled());
        QCOMPARE(keyboard->size(), QSize(60, 60));

        pointer.click(centreOf(key("btn_key_pan")));
        QTRY_COMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QCOMPARE(keyboard->pos(), corner + QPoint(60, 40));
        QVERIFY(tillHasTheFocus());
    }

    void followsTheActivationOfItsWindow()
    {
        QWidget other;
        other.setGeometry(600, 600, 200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(!keyboard->isVisible());

        till->activateWindow();
        QTRY_VERIFY(keyboard->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(till));
        QCOMPARE(keyboard->size(), POS_Dlg_Keyboard::pageSize(true, 1.0));
        QVERIFY(key("btn_shift")->isChecked());
    }
};

// Runs under ctest: starts the X server and the child.
class TestKeyboardXvfb : public QObject
{
    Q_OBJECT

private slots:
    void fieldInAnotherWindowKeepsTheFocus()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (Debian package xvfb, see scripts/setup): the test "
                  "needs a real X server");
        TempAppDir dir;

        // -displayfd: the server takes the first free display and writes its number to stdout.
        QProcess server;
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(xvfb,
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1600x1200x24"), QStringLiteral("-dpi"),
                QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
        QByteArray number;
        QDeadlineTimer deadline(30000);
        while (!number.contains('\n') && server.waitForReadyRead(int(deadline.remainingTime())))
            number += server.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        QVERIFY2(ok, "Xvfb reported no display number");

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("XAUTHORITY"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(childFlag) });
        const bool finished = child.waitForFinished(120000);
        if (!finished)
            child.kill();
        child.waitForFinished();
        const QByteArray output = child.readAll();

        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();

        QVERIFY2(finished, output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            output.constData());
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], childFlag) == 0) {
        QApplication app(argc, argv);
        KeyboardOnX test;
        return QTest::qExec(&test, 1, argv);
    }
    QCoreApplication app(argc, argv);
    TestKeyboardXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard_xvfb.moc"
