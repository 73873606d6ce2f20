/*
 * Holds the registered sales screen in a file-level pointer. A services object unregisters itself
 * when destroyed, which clears the pointer only while it is still the registered one.
 */
#include "session/SalesScreenServices.h"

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

TakeawayLink *SalesScreenServices::createFM()
{
    return nullptr;
}

TakeawayLink *SalesScreenServices::getFM()
{
    return nullptr;
}
