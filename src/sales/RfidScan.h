// Filling the cart from tagged goods held near the UHF RFID reader, without widgets. The scan key
// (btn_rfid_scan, F9) toggles a scan; while it runs, every tag the reader reports becomes one unit
// of its item in the cart, each tag counted once: a tag already recorded on an ordinary line of the
// cart ("rfIdDeviceIds") is recognised before any look-up. Starting a scan removes the cart's
// ordinary lines (split-order lines stay), so the cart then holds exactly the tagged goods. The
// sale state shows the scan on the button (tagScan); the window only shows it.
//
// A reader that ends by itself (it reported an error) returns the scan to idle like a stop.
// GUI thread; the reader's readings arrive through a blocking queued connection.
#pragma once

#include "devices/RFID_EPC.h"
#include "orders/SaleState.h"

#include <QObject>
#include <functional>
#include <memory>

class ItemScanner;

class RfidScan : public QObject
{
    Q_OBJECT

public:
    struct Screen
    {
        // A modal message titled "提示".
        std::function<void(const QString &text)> showMessage;
        // Adds an accepted line to the cart (merged, selected) and refreshes the totals.
        std::function<void(const OrderLineCreateRequest &line)> addLine;
        // Refreshes the totals (which may show the recorded tags on the idle button).
        std::function<void()> refreshTotals;
        // Paints the scan key's changed caption at once, before a slow step (opening the reader).
        std::function<void()> paintCaption;
        // Connects a new reader's sign_rfidItem to the screen's slot, which hands the reading to
        // slot_rfidItem (blocking queued). Unset: the reader is connected to slot_rfidItem here.
        std::function<void(RFID_EPC *reader)> connectReader;
    };

    RfidScan(SaleState &sale, const ItemScanner &scanner, Screen screen);
    ~RfidScan() override;

    bool isScanning() const { return static_cast<bool>(m_reader); }
    // The scan key: starts a scan, or asks the running one to stop (the scan becomes idle once
    // the reader's thread has ended; the key does nothing meanwhile). Refused with the coupon
    // message while the order uses a coupon.
    void toggle();
    // One reading of the reader.
    void slot_rfidItem(const RFIDItem &item);

    // Tags counted on the cart's ordinary lines.
    static int countedTags(const CartModel &cart);

private:
    bool refuseForCoupon();
    void start();
    void stop();
    // The reader's thread ended, after a stop or by itself.
    void readerEnded(int generation);
    void toIdle();

    SaleState &m_sale;
    const ItemScanner &m_scanner;
    Screen m_screen;
    std::unique_ptr<RFID_EPC> m_reader;
    int m_generation = 0; // of the current reader; an older reader's end is stale
    bool m_stopping = false; // asked to stop; the reader has not ended yet
    bool m_closing = false; // readings that still arrive are dropped
};
