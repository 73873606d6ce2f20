#include "core/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
std::optional<ScreenLayout> layoutOverride;
}

ScreenLayout screenLayout()
{
    if (layoutOverride)
        return *layoutOverride;
    ScreenLayout layout;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        layout.desktop = primary->virtualGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen == primary)
            layout.primary = layout.screens.size();
        layout.screens.append(screen->geometry());
    }
    return layout;
}

void setScreenLayoutOverride(std::optional<ScreenLayout> layout)
{
    layoutOverride = std::move(layout);
}

void alignVCenter(const QWidget *reference, QWidget *widget)
{
    widget->move(widget->x(), reference->y() + (reference->height() - widget->height()) / 2);
}

void alignHCenter(const QWidget *reference, QWidget *widget)
{
    widget->move(reference->x() + (reference->width() - widget->width()) / 2, widget->y());
}

void centerWidget(const QWidget *reference, QWidget *widget)
{
    // The centre is worked out in screen coordinates and then brought into the widget's own, so a
    // dialog lands on its reference window wherever that window is (the till's window need not
    // sit at the desktop's origin when a customer screen comes first).
    QRect area;
    if (reference) {
        area = QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size());
    } else {
        const ScreenLayout layout = screenLayout();
        if (layout.primary < 0)
            return;
        area = layout.screens.at(layout.primary);
    }
    QPoint target = area.topLeft()
        + QPoint((area.width() - widget->width()) / 2, (area.height() - widget->height()) / 2);
    if (!widget->isWindow() && widget->parentWidget())
        target = widget->parentWidget()->mapFromGlobal(target);
    widget->move(target);
}

namespace {

// The screen a window opens on: the one under its centre, else the one the toolkit gave it.
QScreen *screenOf(const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    return window->screen();
}

// The position that keeps a span of the given length inside [start, start + room), moved as little
// as possible; a span longer than the room starts at its start, so its top or left stays in reach.
int clampedStart(int position, int length, int start, int room)
{
    return std::max(start, std::min(position, start + room - length));
}

} // namespace

void fitWindowToScreen(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return;
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    // A full-screen window may cover the task bar too. The window system sizes full-screen and
    // maximised windows itself, but not every one does, and none below their minimum size.
    const QRect area = window->windowState() & Qt::WindowFullScreen ? screen->geometry()
                                                                    : screen->availableGeometry();
    QRect outer = window->frameGeometry();
    if (area.contains(outer))
        return;

    const Qt::WindowStates state = window->windowState();
    // The frame is known once the window system has drawn one; before that it counts as none.
    const QSize frame = outer.size() - window->geometry().size();
    const QSize room = area.size() - frame;
    if (window->width() > room.width() || window->height() > room.height()) {
        // resize() keeps the window at its minimum size when the room is smaller still.
        window->resize(window->size().boundedTo(room));
        outer.setSize(window->size() + frame);
        outer.moveTopLeft(area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2));
    }
    window->move(clampedStart(outer.left(), outer.width(), area.left(), area.width()),
        clampedStart(outer.top(), outer.height(), area.top(), area.height()));
    // Placing a full-screen or maximised window may clear that state; it is kept, with the fitted
    // geometry as the one it returns to.
    if (window->windowState() != state)
        window->setWindowState(state);
}

namespace {

const char WINDOW_FITTER_NAME[] = "windowFitter";

class WindowFitter : public QObject
{
public:
    explicit WindowFitter(QObject *parent)
        : QObject(parent)
    {
        setObjectName(QLatin1String(WINDOW_FITTER_NAME));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window system maps the window, so the window appears
        // where it is fitted.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                fitWindowToScreen(widget);
        }
        return false;
    }
};

} // namespace

void fitWindowsWhenShown(QCoreApplication *app)
{
    if (!app
        || app->findChild<QObject *>(QLatin1String(WINDOW_FITTER_NAME), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new WindowFitter(app));
}

QRect aspectRect(const QRect &source, int ratioWidth, int ratioHeight)
{
    if (ratioWidth <= 0 || ratioHeight <= 0)
        return QRect();
    const float scale = float(source.width()) / float(ratioWidth);
    return QRect(0, 0, int(float(ratioWidth) * scale), int(float(ratioHeight) * scale));
}

QRect customerScreenRect()
{
    const ScreenLayout layout = screenLayout();
    QRect result = layout.desktop;
    for (int i = 0; i < layout.screens.size(); ++i) {
        result = layout.screens.at(i);
        if (i != layout.primary)
            break;
    }
    return result;
}

void processChildren(const QObjectList &children)
{
    Q_UNUSED(children)
}
