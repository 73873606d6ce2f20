// The screen that faces the customer, as the rest of the till drives it: the cart mirror with its
// totals, the member page, the advert area and, during a wallet payment, the pay QR code in place
// of the adverts. The customer display window registers itself here while it exists; callers do
// nothing when no display is registered (the display is off, or this till has none).
#pragma once

#include "orders/SaleState.h"
#include "records/MemberRecords.h"

#include <QPixmap>
#include <QString>

class CustomerDisplay
{
public:
    virtual ~CustomerDisplay();

    // Mirrors the sale: its lines (the row selected at the till marked; -1 for none), the count
    // (SaleState::countText) and the amount of its totals.
    virtual void updateOrderList(const SaleState &sale, int selectedRow) = 0;
    // The member page for a record with an "id", else the walk-in page.
    virtual void setMemberInfo(const NativeMember &member) = 0;
    // One picture in the advert area; a null picture hides the advert label.
    virtual void showPixmap(const QPixmap &picture) = 0;
    // Starts the advert slideshow (the next advert shows at once) or stops it.
    virtual void startAdTimer() = 0;
    virtual void stopAdTimer() = 0;
    // Hides the advert label until the next slideshow step (a wallet dialog that showed its QR
    // code there does so as it goes).
    virtual void hideAdvert() = 0;
    // The wallet payment service finished a call (its completion signal): on a QR-code call the
    // display shows the code the service wrote while a wallet payment dialog is open.
    virtual void slot_wosaiSdkCall(int callType, const QString &reply) = 0;
};

// The registered display, or null. Registering replaces the previous one; a display unregisters
// itself when destroyed.
CustomerDisplay *customerDisplay();
void registerCustomerDisplay(CustomerDisplay *display);
void unregisterCustomerDisplay(CustomerDisplay *display);
