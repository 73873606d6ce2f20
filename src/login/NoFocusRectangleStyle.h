// A widget style that draws no dotted focus frame and everything else as the common style does.
// The account drop-down gives its list one, so that a touched entry shows no frame.
#pragma once

#include <QCommonStyle>

class NoFocusRectangleStyle : public QCommonStyle
{
    Q_OBJECT

public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};
