#include "core/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
QScreen *screenOf(const QWidget *window, const QRect &outer)
{
    if (QScreen *screen = QGuiApplication::screenAt(outer.center()))
        return screen;
    return window->screen();
}

// The position that keeps a span of the given length inside [start, start + room), moved as little
// as possible; a span longer than the room starts at its start, so its top or left stays in reach.
int clampedStart(int position, int length, int start, int room)
{
    return std::max(start, std::min(position, start + room - length));
}

// Popups and tool tips are placed by the toolkit itself, and the desktop is no window to place.
bool placedByToolkit(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}

// The frame the window system has put around the window, none before it has drawn one. A shown
// window's is asked of its native window, which follows the window manager: the widget's own copy
// is brought up to date only when the window next moves.
QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (handle && window->isVisible())
        return handle->frameMargins();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
        outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

} // namespace

QRect fittedGeometry(
    const QRect &geometry, const QMargins &frame, const QSize &minimum, const QRect &area)
{
    QRect outer = geometry.marginsAdded(frame);
    if (area.contains(outer))
        return geometry;
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = area.size() - frameSize;
    QSize size = geometry.size();
    if (size.width() > room.width() || size.height() > room.height()) {
        // As resize() does, the window stays at its minimum size when the room is smaller still.
        size = size.boundedTo(room).expandedTo(minimum);
        outer.setSize(size + frameSize);
        outer.moveTopLeft(area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2));
    }
    outer.moveTopLeft(QPoint(clampedStart(outer.left(), outer.width(), area.left(), area.width()),
        clampedStart(outer.top(), outer.height(), area.top(), area.height())));
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size);
}

void fitWindowToScreen(QWidget *window)
{
    if (!window || !window->isWindow() || placedByToolkit(window))
        return;
    const QMargins frame = frameOf(window);
    const QScreen *screen = screenOf(window, window->geometry().marginsAdded(frame));
    if (!screen)
        return;
    // A full-screen window may cover the task bar too. The window system sizes full-screen and
    // maximised windows itself, but not every one does, and none below their minimum size.
    const Qt::WindowStates state = window->windowState();
    const QRect area
        = state & Qt::WindowFullScreen ? screen->geometry() : screen->availableGeometry();
    const QRect fitted = fittedGeometry(window->geometry(), frame, window->minimumSize(), area);
    if (fitted == window->geometry())
        return;
    if (frame.isNull()) {
        // No frame yet: move() places the frame's corner once there is one (before the native
        // window exists) or the window's own (after, when the frame counts as none).
        window->resize(fitted.size());
        window->move(fitted.topLeft());
    } else {
        // setGeometry() places the inside of the window and the window system keeps it there;
        // move() would go by the widget's copy of the frame, which may not have caught up yet.
        window->setGeometry(fitted);
    }
    // Placing a full-screen or maximised window may clear that state; it is kept, with the fitted
    // geometry as the one it returns to.
    if (window->windowState() != state)
        window->setWindowState(state);
}

namespace {

const char WINDOW_FITTER_NAME[] = "windowFitter";

// Under a window manager the frame comes after the show event: the manager frames the window when
// it maps it, and the toolkit learns the frame's size from the manager. A window fitted without
// it may have its title bar, with its only close key, above the screen or its bottom below it, so
// it is fitted once more when it is first exposed, the frame then being known. Only then: a person
// who moves the window afterwards is not undone.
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
        switch (event->type()) {
        case QEvent::Show:
            // The show event comes before the window system maps the window, so the window
            // appears where it is fitted.
            if (QWidget *window = windowOf(watched)) {
                fitWindowToScreen(window);
                if (frameOf(window).isNull())
                    unframed.insert(window->windowHandle(), window);
            }
            break;
        case QEvent::Hide:
            if (QWidget *window = windowOf(watched))
                unframed.remove(window->windowHandle());
            break;
        case QEvent::Expose:
            if (!unframed.isEmpty())
                fitOnFirstExposure(watched);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The native windows shown without a frame and not yet exposed, with their widgets.
    QHash<const QObject *, QPointer<QWidget>> unframed;

    static QWidget *windowOf(QObject *object)
    {
        if (!object->isWidgetType())
            return nullptr;
        auto *widget = static_cast<QWidget *>(object);
        if (!widget->isWindow() || !widget->windowHandle() || placedByToolkit(widget))
            return nullptr;
        return widget;
    }

    void fitOnFirstExposure(QObject *watched)
    {
        const auto found = unframed.constFind(watched);
        if (found == unframed.constEnd() || !static_cast<QWindow *>(watched)->isExposed())
            return;
        const QPointer<QWidget> window = found.value();
        unframed.erase(found);
        // By the first exposure the window manager has framed the window and told its frame: the
        // frame the toolkit works out from the window tree before that may still be wrong. No frame
        // now: there is no window manager, or it draws none, and the window stays as it was fitted.
        // The manager sizes full-screen and maximised windows itself, frame and all.
        if (window && window->windowHandle() == watched && !frameOf(window).isNull()
            && !(window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)))
            fitWindowToScreen(window);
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
