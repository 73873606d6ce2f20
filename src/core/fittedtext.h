// Texts that must be seen whole in the width a screen leaves them (a 1024 x 768 till screen leaves
// the sales screen's bottom bar little): at their own font when they fit, else at a smaller point
// size down to a floor, else shortened before their last part (a key's hint, a goods number, a
// role), which stays whole while it fits. Never cut by the edge of what shows them.
#pragma once

#include <QFont>
#include <QString>

struct FittedText
{
    QString text;
    QFont font;
};

// head + tail as it fits `width` pixels: in `font` when it fits, else in the largest point size
// down to `smallestPointSize` at which it does. When none does, at the smallest size the head is
// elided at its end and the tail kept, or, when the tail alone is too wide, the whole text is
// elided in its middle. A font sized in pixels keeps its size.
FittedText fitText(
    const QString &head, const QString &tail, const QFont &font, int width, int smallestPointSize);
