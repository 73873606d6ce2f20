// What the parts below the sales screen ask of it. The sales screen registers itself here when it
// is built and unregisters when it goes; lower parts (checkout, returns, the takeaway bridge, the
// settings) call it through this interface instead of reaching up into the window.
#pragma once

class QWidget;
class TakeawayLink;

class SalesScreenServices
{
public:
    virtual ~SalesScreenServices();

    // The sales screen's window: dialogs that end while it is open activate it again so that it
    // takes the keyboard back.
    virtual QWidget *mainWindow() = 0;

    // The order upload queue (see sales/OrderUploadQueue.h).
    // Tests the network and uploads the next queued order; loads nothing. A part that stored an
    // order outside the queue's loads (the takeaway bridge, a whole-order return) calls it: the
    // round that runs picks the order up at its next load, and the call refreshes the network
    // state and the counter.
    virtual void syncNextOrder() = 0;
    // When the queue is idle, loads the pending orders (fewer than three failed attempts) and
    // starts uploading them; a queue at work is left alone. After a sale or a return was stored.
    virtual void uploadPendingOrders() = 0;
    // Refreshes the counter of orders not yet uploaded.
    virtual void countUnsyncOrders() = 0;

    // The link with the takeaway aggregator (session/TakeawayLink.h), owned by the sales screen:
    // createFM makes it when there is none and returns it; getFM returns it or null. Screens
    // without a link answer null.
    virtual TakeawayLink *createFM();
    virtual TakeawayLink *getFM();
};

// Registers the sales screen's services; null unregisters. Only the registered object is ever
// unregistered: a late call of an older window leaves its successor in place.
void registerSalesScreenServices(SalesScreenServices *services);
void unregisterSalesScreenServices(SalesScreenServices *services);

// The registered services; null while no sales screen exists.
SalesScreenServices *salesScreenServices();

// Gives the sales screen's window the keyboard back (a dialog that ends while it is open), when
// there is one. In the widgets library (salesscreenwindow.cpp).
void activateSalesScreen();
