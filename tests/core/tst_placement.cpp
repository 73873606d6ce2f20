/*
 * Checks the placement helpers: centring a widget on another widget, on its parent or on the
 * primary screen, fitting a rectangle to an aspect ratio, and picking the non-primary screen. It
 * also checks fitting windows, with or without their frame, inside the available screen area.
 * centerWidget without a reference and customerScreenRect read a ScreenLayout that a test can put
 * in place with setScreenLayoutOverride; otherwise they read the toolkit's screens, here one 800 x
 * 600 offscreen screen. fittedGeometry, the pure computation, is checked with explicit frames and
 * areas, and fitWindowToScreen and fitWindowsWhenShown on real widgets.
 */
#include "core/placement.h"
#include "dialogs/CToolTip.h"
#include "support/tempappdir.h"
#include "support/testsetup.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QtTest>

// Data columns need registered metatypes, so these let ScreenLayout and QMargins go through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(ScreenLayout)
Q_DECLARE_METATYPE(QMargins)

namespace {

// Two screens side by side: an 800 x 600 one at the origin and a 1024 x 768 one right of it.
ScreenLayout twoScreens(int primary)
{
    ScreenLayout layout;
    // The desktop spans both screens: 800 + 1024 = 1824 wide and as high as the taller one, 768.
    layout.desktop = QRect(0, 0, 1824, 768);
    layout.screens = { QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768) };
    layout.primary = primary;
    return layout;
}

// Puts a screen layout in place for one test and restores the toolkit's after.
struct LayoutOverride
{
    // Made as a local in each test, so the override ends even when a failing QCOMPARE returns
    // early.
    explicit LayoutOverride(const ScreenLayout &layout) { setScreenLayoutOverride(layout); }
    ~LayoutOverride() { setScreenLayoutOverride(std::nullopt); }
};

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void alignCentres_data()
    {
        QTest::addColumn<int>("referenceSize");
        QTest::addColumn<int>("widgetSize");
        QTest::addColumn<int>("offset");
        // The offset is the size difference halved with integer division: (41 - 20) / 2 = 10, and
        // (20 - 41) / 2 = -10 since division truncates toward zero.
        QTest::newRow("smaller widget") << 41 << 20 << 10;
        QTest::newRow("larger widget, halving toward zero") << 20 << 41 << -10;
        QTest::newRow("same size") << 30 << 30 << 0;
    }
    void alignCentres()
    {
        QFETCH(int, referenceSize);
        QFETCH(int, widgetSize);
        QFETCH(int, offset);
        QWidget parent;
        QWidget reference(&parent), widget(&parent);
        reference.setGeometry(50, 70, referenceSize, referenceSize);

        widget.setGeometry(5, 6, widgetSize, widgetSize);
        // alignVCenter changes only y, leaving x at 5; alignHCenter below changes only x.
        alignVCenter(&reference, &widget);
        QCOMPARE(widget.pos(), QPoint(5, 70 + offset));

        widget.setGeometry(5, 6, widgetSize, widgetSize);
        alignHCenter(&reference, &widget);
        QCOMPARE(widget.pos(), QPoint(50 + offset, 6));
    }

    void centresDialogOnMainWindow_data()
    {
        QTest::addColumn<QPoint>("windowPos");
        QTest::addColumn<QPoint>("expected");
        // A top-level dialog is placed in global coordinates at (1024 - 300) / 2 = 362 and (768 -
        // 161) / 2 = 303, plus the window's position. A window at x 800 therefore gives 1162.
        QTest::newRow("window at the origin") << QPoint(0, 0) << QPoint(362, 303);
        // The till's window on a primary screen right of the customer's screen.
        QTest::newRow("window right of another screen") << QPoint(800, 0) << QPoint(1162, 303);
    }
    void centresDialogOnMainWindow()
    {
        QFETCH(QPoint, windowPos);
        QFETCH(QPoint, expected);
        QWidget window;
        window.setGeometry(QRect(windowPos, QSize(1024, 768)));
        QWidget dialog(&window, Qt::Dialog);
        dialog.resize(300, 161);
        centerWidget(&window, &dialog);
        QCOMPARE(dialog.pos(), expected);
    }

    void centresChildOnItsParentAndOnASibling()
    {
        QWidget parent;
        parent.setGeometry(300, 200, 400, 300);
        QWidget child(&parent), sibling(&parent);
        child.resize(100, 50);
        // A child is centred in its parent's own coordinates at (400 - 100) / 2 = 150 and (300 -
        // 50) / 2 = 125, without the parent's screen position.
        centerWidget(&parent, &child);
        QCOMPARE(child.pos(), QPoint(150, 125));

        sibling.setGeometry(50, 40, 200, 100);
        // On a sibling the sibling's geometry counts: 50 + (200 - 100) / 2 = 100 and 40 + (100 -
        // 50) / 2 = 65.
        centerWidget(&sibling, &child);
        QCOMPARE(child.pos(), QPoint(100, 65));
    }

    void centresOnPrimaryScreenWithoutReference_data()
    {
        QTest::addColumn<ScreenLayout>("layout");
        QTest::addColumn<QPoint>("expected");
        // On the 800 x 600 primary, (800 - 300) / 2 = 250 and (600 - 161) / 2 = 219. On the second
        // screen, 800 + 362 = 1162 and 303.
        QTest::newRow("primary at the origin") << twoScreens(0) << QPoint(250, 219);
        QTest::newRow("primary right of the other") << twoScreens(1) << QPoint(1162, 303);
    }
    void centresOnPrimaryScreenWithoutReference()
    {
        QFETCH(ScreenLayout, layout);
        QFETCH(QPoint, expected);
        LayoutOverride screens(layout);
        QWidget dialog;
        dialog.resize(300, 161);
        centerWidget(nullptr, &dialog);
        QCOMPARE(dialog.pos(), expected);
    }

    void staysWithoutAnyScreen()
    {
        LayoutOverride screens(ScreenLayout {});
        QWidget dialog;
        dialog.setGeometry(7, 8, 300, 161);
        centerWidget(nullptr, &dialog);
        QCOMPARE(dialog.pos(), QPoint(7, 8));
    }

    void aspectRect_data()
    {
        QTest::addColumn<QRect>("source");
        QTest::addColumn<int>("ratioWidth");
        QTest::addColumn<int>("ratioHeight");
        QTest::addColumn<QRect>("expected");
        // The height follows from the source width and the ratio, whatever the source height: 400
        // x 3 / 4 = 300, and 1366 x 9 / 16 = 768.375, kept as 768. A zero or negative ratio part
        // gives an empty rectangle.
        QTest::newRow("4:3") << QRect(0, 0, 400, 100) << 4 << 3 << QRect(0, 0, 400, 300);
        QTest::newRow("moved to the origin")
            << QRect(30, 40, 1366, 10) << 16 << 9 << QRect(0, 0, 1366, 768);
        QTest::newRow("single precision truncates")
            << QRect(0, 0, 31, 31) << 7 << 5 << QRect(0, 0, 30, 22);
        QTest::newRow("zero ratio") << QRect(0, 0, 400, 300) << 0 << 3 << QRect();
        QTest::newRow("negative ratio") << QRect(0, 0, 400, 300) << 4 << -3 << QRect();
    }
    void aspectRect()
    {
        QFETCH(QRect, source);
        QFETCH(int, ratioWidth);
        QFETCH(int, ratioHeight);
        QFETCH(QRect, expected);
        QCOMPARE(::aspectRect(source, ratioWidth, ratioHeight), expected);
    }

    void customerScreen_data()
    {
        QTest::addColumn<ScreenLayout>("layout");
        QTest::addColumn<QRect>("expected");
        ScreenLayout one;
        one.desktop = QRect(0, 0, 1024, 768);
        one.screens = { QRect(0, 0, 1024, 768) };
        one.primary = 0;
        ScreenLayout none;
        none.desktop = QRect(0, 0, 640, 480);
        // The result is the screen that is not primary, or the only screen, or with no screens the
        // desktop rectangle.
        QTest::newRow("one screen") << one << QRect(0, 0, 1024, 768);
        QTest::newRow("primary first") << twoScreens(0) << QRect(800, 0, 1024, 768);
        QTest::newRow("primary second") << twoScreens(1) << QRect(0, 0, 800, 600);
        QTest::newRow("no screen") << none << QRect(0, 0, 640, 480);
    }
    void customerScreen()
    {
        QFETCH(ScreenLayout, layout);
        QFETCH(QRect, expected);
        LayoutOverride screens(layout);
        QCOMPARE(customerScreenRect(), expected);
    }

    // Without a layout put in place the toolkit's screens count: the offscreen platform has one.
    void customerScreenOfTheToolkit()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 1);
        const ScreenLayout layout = screenLayout();
        QCOMPARE(layout.primary, 0);
        QCOMPARE(layout.screens, QVector<QRect> { screens.first()->geometry() });
        QCOMPARE(customerScreenRect(), screens.first()->geometry());
    }

    // The offscreen platform activates every window it shows, so whether the tip leaves the focus
    // where it was is seen here only in the window settings that ask for it.
    void tooltipShowsBelowThePoint()
    {
        CToolTip *tip = CToolTip::instance();
        QCOMPARE(CToolTip::instance(), tip);
        QVERIFY(!tip->parent());
        QCOMPARE(tip->windowType(), Qt::Tool);
        QVERIFY(tip->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(tip->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(tip->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(tip->focusPolicy(), Qt::NoFocus);

        tip->showTip(QStringLiteral("第二份半价,限今日"), QPoint(100, 200));
        // The tip is placed 10 pixels below the given point, at the same x.
        QCOMPARE(tip->pos(), QPoint(100, 210));
        QVERIFY(tip->isVisible());
        QLabel *label = tip->findChild<QLabel *>(QStringLiteral("lbl_tip"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("第二份半价,限今日"));
        // The label fills the whole tip, and the tip is resized to each new text.
        QCOMPARE(label->geometry(), tip->rect());

        // The tip follows the text: a shorter text gives a narrower tip.
        const int longWidth = tip->width();
        tip->showTip(QStringLiteral("赠品"), QPoint(5, 6));
        QCOMPARE(tip->pos(), QPoint(5, 16));
        QVERIFY(tip->width() < longWidth);
        QCOMPARE(label->geometry(), tip->rect());
        tip->hide();
    }

    // The offscreen platform's one screen is 800 x 600, all of it available.
    void fitsAWindowToItsScreen_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        auto row = [](const char *name, QRect geometry, QSize minimum, QRect expected) {
            QTest::newRow(name) << geometry << minimum << expected;
        };
        row("fits: left as it is", QRect(50, 60, 300, 200), QSize(), QRect(50, 60, 300, 200));
        row("fills the screen exactly", QRect(0, 0, 800, 600), QSize(), QRect(0, 0, 800, 600));
        // A window too wide for the 800 x 600 screen is shrunk to 800 and centred, so a 500-high
        // one goes to y (600 - 500) / 2 = 50.
        row("too wide: shrunk and centred", QRect(10, 10, 1000, 500), QSize(),
            QRect(0, 50, 800, 500));
        row("too wide and too high", QRect(0, 0, 1024, 768), QSize(300, 200),
            QRect(0, 0, 800, 600));
        // Its minimum size stops the shrinking, and the 900-wide window then starts at x 0 rather
        // than off the left edge.
        row("shrunk no further than its minimum, top left in reach", QRect(30, 40, 1000, 500),
            QSize(900, 450), QRect(0, 50, 900, 500));
        // A window that fits in size but sticks out is moved in, to x 800 - 300 = 500 and y 600 -
        // 200 = 400, or to 0 on the left and top.
        row("sticks out right and below: moved in", QRect(700, 500, 300, 200), QSize(),
            QRect(500, 400, 300, 200));
        row("sticks out left and above: moved in", QRect(-50, -20, 300, 200), QSize(),
            QRect(0, 0, 300, 200));
    }
    void fitsAWindowToItsScreen()
    {
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
        QWidget window;
        if (minimum.isValid())
            window.setMinimumSize(minimum);
        window.setGeometry(geometry);
        fitWindowToScreen(&window);
        QCOMPARE(window.geometry(), expected);
    }

    // The window manager's frame (1 px at the sides, a 20-px title bar, 5 px below) counts: the
    // whole window, title bar and all, goes inside the area.
    void fitsAWindowWithItsFrame_data()
    {
        QTest::addColumn<QRect>("geometry"); // inside the frame
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        // Left 1, top 20, right 1, bottom 5. A 1024 x 768 area leaves 1022 x 743 of room, and a
        // window filling it starts at (1, 20).
        const QMargins framed(1, 20, 1, 5);
        const QRect small(0, 0, 1024, 768);
        const QRect large(0, 0, 1366, 768);
        auto row = [](const char *name, QRect geometry, QMargins frame, QSize minimum, QRect area,
                       QRect expected) {
            QTest::newRow(name) << geometry << frame << minimum << area << expected;
        };
        row("fits with its frame: left as it is", QRect(100, 100, 400, 300), framed, QSize(), small,
            QRect(100, 100, 400, 300));
        row("title bar above the screen: moved down", QRect(300, 0, 400, 300), framed, QSize(),
            small, QRect(300, 20, 400, 300));
        row("screen-sized on a small screen: shrunk by the frame", QRect(0, 0, 1024, 768), framed,
            QSize(), small, QRect(1, 20, 1022, 743));
        // On the 1366-wide area the framed width 1026 fits, so only the height is cut to 743.
        // Centring gives (1366 - 1026) / 2 = 170, plus the 1-pixel left frame, 171.
        row("screen-high on a large screen: shortened and centred", QRect(0, 0, 1024, 768), framed,
            QSize(), large, QRect(171, 20, 1024, 743));
        // The minimum width 1031 exceeds the 1022 of room, so the width stays 1031 and the frame's
        // left edge goes to x 0, putting the window at x 1.
        row("wider than the room at its minimum: frame's left edge in reach",
            QRect(0, 0, 1031, 768), framed, QSize(1031, 152), small, QRect(1, 20, 1031, 743));
        row("no frame: screen-sized fits", QRect(0, 0, 1024, 768), QMargins(), QSize(), small,
            QRect(0, 0, 1024, 768));
        row("area away from the origin", QRect(1366, 0, 1024, 768), framed, QSize(),
            QRect(1366, 0, 1024, 768), QRect(1367, 20, 1022, 743));
    }
    void fitsAWindowWithItsFrame()
    {
        QFETCH(QRect, geometry);
        QFETCH(QMargins, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        const QRect fitted = fittedGeometry(geometry, frame, minimum, area);
        QCOMPARE(fitted, expected);
        // Containment is checked only when the minimum width fits the room. The 1031 row is
        // skipped, while a QSize() minimum has width -1 and is checked.
        if (minimum.width() <= area.width() - frame.left() - frame.right())
            QVERIFY(area.contains(fitted.marginsAdded(frame)));
    }

    // Popups are placed by the toolkit; a widget inside a window is its layout's business.
    void leavesPopupsAndChildrenAlone()
    {
        const QRect large(20, 30, 1000, 700);
        QWidget popup(nullptr, Qt::Popup);
        // The popup is top-level and the child sits inside a window; both keep a geometry larger
        // than the screen.
        popup.setGeometry(large);
        QWidget parent;
        parent.setGeometry(0, 0, 400, 300);
        QWidget child(&parent);
        child.setGeometry(large);
        fitWindowToScreen(&popup);
        fitWindowToScreen(&child);
        QCOMPARE(popup.geometry(), large);
        QCOMPARE(child.geometry(), large);
    }

    // A full-screen window stays full screen; where the window system does not size it, it does
    // not reach beyond the screen.
    void fullScreenWindowStaysFullScreenInsideTheScreen()
    {
        QWidget window;
        window.setGeometry(20, 30, 1000, 700);
        window.setWindowState(Qt::WindowFullScreen);
        fitWindowToScreen(&window);
        QVERIFY(window.windowState() & Qt::WindowFullScreen);
        // The frame geometry, not only the inside, must lie within the screen.
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(window.frameGeometry()));
    }

    // Once asked for, every window is fitted as it is shown, however it was sized and placed; the
    // offscreen platform gives windows a 2-pixel frame.
    void windowsAreFittedWhenShown()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog before;
        before.setGeometry(0, 0, 1024, 768);
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        // Before fitWindowsWhenShown, a dialog larger than the screen keeps its size when shown.
        QCOMPARE(before.size(), QSize(1024, 768));

        fitWindowsWhenShown(qApp);
        // A second call must leave the fit the same as one call.
        fitWindowsWhenShown(qApp);
        QDialog tooLarge;
        tooLarge.setGeometry(0, 0, 1024, 768);
        tooLarge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tooLarge));
        QCOMPARE(tooLarge.frameGeometry(), screen);
        // The framed window fills the available area, and the 2-pixel frame on each side comes out
        // of the inside.
        QCOMPARE(tooLarge.geometry(), screen.adjusted(2, 2, -2, -2));
        QWidget fits;
        fits.setGeometry(100, 100, 200, 100);
        fits.show();
        // A window that already fits keeps its geometry.
        QCOMPARE(fits.geometry(), QRect(100, 100, 200, 100));
    }

private:
    TempAppDir m_dir;
};

POS_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
