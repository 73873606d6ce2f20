// Small geometry for the till's dialogs: centring one widget on another or on the screen, fitting
// a window to its screen, a rectangle of a given aspect ratio, and the screen for the customer
// display. GUI thread only.
#pragma once

#include <QMargins>
#include <QObjectList>
#include <QRect>
#include <QVector>
#include <optional>

class QCoreApplication;
class QWidget;

// Moves the widget vertically so that its vertical centre meets the reference's; x stays.
void alignVCenter(const QWidget *reference, QWidget *widget);
// Moves the widget horizontally so that its horizontal centre meets the reference's; y stays.
void alignHCenter(const QWidget *reference, QWidget *widget);
// Moves the widget to the centre of the reference, or of the primary screen when there is none.
void centerWidget(const QWidget *reference, QWidget *widget);
// Many forms are drawn larger than a 1024 x 768 till screen, or than what its task bar leaves. A
// window that does not fit the available area of the screen it opens on (the whole screen for a
// full-screen window, which stays full screen) is shrunk, no smaller than its minimum size, and
// centred there; one that only sticks out is moved in. The window counts with the frame the window
// system has drawn around it, none before it has drawn one. A window that fits is left where it
// is, as are popups and tool tips, which the toolkit places itself.
void fitWindowToScreen(QWidget *window);
// The rule of fitWindowToScreen on numbers: the geometry (inside the frame) that puts a window of
// the given geometry, frame and minimum size inside the area.
QRect fittedGeometry(
    const QRect &geometry, const QMargins &frame, const QSize &minimum, const QRect &area);
// From now on every top-level window of the application is fitted to its screen just before it
// appears, whoever made it and however it was placed, and once more when a window manager has
// framed it (the frame comes after the window appears). Start-up installs it once; installing it
// again changes nothing.
void fitWindowsWhenShown(QCoreApplication *app);
// A rectangle at the origin with the source's width and the height the ratio gives.
QRect aspectRect(const QRect &source, int ratioWidth, int ratioHeight);
// Geometry of the screen for the customer display: the first screen that is not the primary one,
// else the primary screen, else the whole desktop.
QRect customerScreenRect();
// Dialog constructors hand their children here once they are built. Nothing to do yet.
void processChildren(const QObjectList &children);

// The screens as the functions above see them.
struct ScreenLayout
{
    QRect desktop; // the whole virtual desktop
    QVector<QRect> screens; // geometry of each screen, in the toolkit's order
    int primary = -1; // index of the primary screen, -1 when there is no screen
};
// The toolkit's screens, or the layout put in place by setScreenLayoutOverride.
ScreenLayout screenLayout();
// Makes screenLayout() answer the given layout; no value restores the toolkit's. For tests: the
// offscreen platform has a single screen.
void setScreenLayoutOverride(std::optional<ScreenLayout> layout);
