// The one frameless tip window of the till: a short text shown just below a point. It has no timer;
// whoever shows it hides it. GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

class CToolTip : public QWidget
{
    Q_OBJECT

public:
    // The shared tip, created without a parent on the first call; the application object frees it
    // when it goes.
    static CToolTip *instance();
    ~CToolTip() override;

    // Shows the text with the tip's top-left corner 10 pixels below the point.
    void showTip(const QString &text, const QPoint &point);

private:
    CToolTip();

    QLabel *m_label;
    QVBoxLayout *m_layout;
};
