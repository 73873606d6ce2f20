// What the parts below the sales screen ask of it. The sales screen registers itself here when it
// is built and unregisters when it goes; lower parts (checkout, returns, the takeaway bridge, the
// settings) call it through this interface instead of reaching up into the window.
#pragma once

class QWidget;

class SalesScreenServices
{
public:
    virtual ~SalesScreenServices();

    // The sales screen's window: dialogs that end while it is open activate it again so that it
    // takes the keyboard back.
    virtual QWidget *mainWindow() = 0;
};

// Registers the sales screen's services; null unregisters. Only the registered object is ever
// unregistered: a late call of an older window leaves its successor in place.
void registerSalesScreenServices(SalesScreenServices *services);
void unregisterSalesScreenServices(SalesScreenServices *services);

// The registered services; null while no sales screen exists.
SalesScreenServices *salesScreenServices();
