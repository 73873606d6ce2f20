/*
 * Lays a translucent grey label over a dialog's whole area and deletes it in the destructor. The
 * QPointer turns null when the dialog has already deleted the label as its child, and deleting
 * null does nothing.
 */
#include "checkout/DimmingLayer.h"

#include <QLabel>
#include <QWidget>

const char *const DimmingLayer::STYLE = "background-color: rgba(50, 50, 50,50);";
const char *const DimmingLayer::OBJECT_NAME = "lbl_dimming";

DimmingLayer::DimmingLayer(QWidget *dialog)
{
    cover(dialog);
}

DimmingLayer::~DimmingLayer()
{
    delete m_label.data();
}

void DimmingLayer::cover(QWidget *dialog)
{
    // An existing layer or a missing dialog leaves everything as it is, which makes a second
    // cover() harmless.
    if (m_label || !dialog)
        return;
    m_label = new QLabel(dialog);
    m_label->setObjectName(QLatin1String(OBJECT_NAME));
    m_label->setStyleSheet(QLatin1String(STYLE));
    m_label->setGeometry(0, 0, dialog->width(), dialog->height());
    m_label->show();
    m_label->raise();
}
