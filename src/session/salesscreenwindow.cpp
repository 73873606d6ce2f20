// The one part of the sales screen's services that touches its window; in the widgets library.
#include "session/SalesScreenServices.h"

#include <QWidget>

void activateSalesScreen()
{
    SalesScreenServices *services = salesScreenServices();
    if (!services)
        return;
    if (QWidget *window = services->mainWindow())
        window->activateWindow();
}
