#include "core/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
