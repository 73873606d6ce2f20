// The grey layer a checkout lays over itself while a notice, a chooser or a payment dialog of one
// of its actions is open. It goes when the object goes, that is when the action ends, however it
// ends.
#pragma once

#include <QPointer>

class QLabel;
class QWidget;

class DimmingLayer
{
public:
    DimmingLayer() = default;
    // Covers the dialog at once.
    explicit DimmingLayer(QWidget *dialog);
    ~DimmingLayer();
    DimmingLayer(const DimmingLayer &) = delete;
    DimmingLayer &operator=(const DimmingLayer &) = delete;

    // Covers the whole dialog with the layer, shown and raised; a second call changes nothing.
    void cover(QWidget *dialog);

    static const char *const STYLE; // "background-color: rgba(50, 50, 50,50);"
    static const char *const OBJECT_NAME; // "lbl_dimming"

private:
    QPointer<QLabel> m_label;
};
