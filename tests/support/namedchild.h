// A dialog's widget found by its object name, as the tests drive forms: a missing one ends the run,
// since the form itself is broken then.
#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

template<class Widget> Widget *namedChild(QWidget *form, const char *name)
{
    auto *widget = form->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}
