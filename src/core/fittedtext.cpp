/*
 * Fits a head and tail into a pixel width by stepping the point size down to a floor, then, at the
 * smallest size tried, by eliding the head so the tail stays whole, and finally by eliding the
 * whole text in its middle.
 */
#include "core/fittedtext.h"

#include <QFontMetrics>

FittedText fitText(
    const QString &head, const QString &tail, const QFont &font, int width, int smallestPointSize)
{
    const QString whole = head + tail;
    FittedText fitted { whole, font };
    const int largest = font.pointSize();
    // The size > 0 bound stops the loop at once for a font sized in pixels, whose pointSize() is
    // -1, so such a font is measured and elided at its own size.
    for (int size = largest; size >= smallestPointSize && size > 0; --size) {
        fitted.font.setPointSize(size);
        if (QFontMetrics(fitted.font).horizontalAdvance(whole) <= width)
            return fitted;
    }
    const QFontMetrics metrics(fitted.font);
    const int tailWidth = metrics.horizontalAdvance(tail);
    if (!tail.isEmpty() && tailWidth < width) {
        fitted.text = metrics.elidedText(head, Qt::ElideRight, width - tailWidth) + tail;
        // Elided apart, the two parts may come out a pixel wider than measured together.
        if (metrics.horizontalAdvance(fitted.text) <= width)
            return fitted;
    }
    fitted.text = metrics.elidedText(whole, Qt::ElideMiddle, width);
    return fitted;
}
