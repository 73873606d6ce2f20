#include "session/SalesScreenServices.h"

#include <QWidget>

namespace {

SalesScreenServices *registered = nullptr;

} // namespace

SalesScreenServices::~SalesScreenServices()
{
    unregisterSalesScreenServices(this);
}

void registerSalesScreenServices(SalesScreenServices *services)
{
    registered = services;
}

void unregisterSalesScreenServices(SalesScreenServices *services)
{
    if (registered == services)
        registered = nullptr;
}

SalesScreenServices *salesScreenServices()
{
    return registered;
}

void activateSalesScreen()
{
    if (!registered)
        return;
    if (QWidget *window = registered->mainWindow())
        window->activateWindow();
}
