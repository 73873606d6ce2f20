/*
 * Keeps one display pointer; unregistering clears it only while it still names that display, so a
 * replaced display's destructor leaves its successor registered.
 */
#include "devices/CustomerDisplay.h"

namespace {

CustomerDisplay *registered = nullptr;

} // namespace

CustomerDisplay::~CustomerDisplay()
{
    unregisterCustomerDisplay(this);
}

CustomerDisplay *customerDisplay()
{
    return registered;
}

void registerCustomerDisplay(CustomerDisplay *display)
{
    registered = display;
}

void unregisterCustomerDisplay(CustomerDisplay *display)
{
    if (registered == display)
        registered = nullptr;
}
