// The checkout key of the sales screen, without widgets of its own: the cart becomes an order head
// and lines, the cloud's promotions may be previewed, the checkout dialog runs, and a finished sale
// is printed, the screen's order state is reset for the next customer and the pending orders are
// uploaded. A sale that checkout stored but left with its upload's answer unknown is over as
// well and ends the same way. A cancelled order empties the cart; a checkout that was left keeps
// the cart exactly as it was (the preview's prices live only in the hand-over's own copies).
//
// The sales screen hands in its sale state by reference and shows the outcome itself (labels,
// member panel, clerk button). Printing never stops the reset or the upload.
#pragma once

#include "orders/SaleState.h"
#include "records/LoginRecords.h"
#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>
#include <QVector>
#include <functional>

// What checkout handed back: its result (a POS_Dlg_Jiesuan::Result), the print switch as it left
// it and, once the order was stored, the order as it was stored.
struct CheckoutOutcome
{
    int result = 0;
    bool printReceipt = true;
    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> lines;
    PaymentHeadRecord paymentHead;
    QVector<PaymentLineCreateRequest> paymentLines;
    NativeMember member;
};

class CheckoutHandOver
{
public:
    // The sales screen's sale state the hand-over reads and changes, and what else it needs.
    struct Screen
    {
        SaleState &sale;
        QString shiftType;
        QString shopName; // as shown in the top bar
        // Loads the pending orders into an idle upload queue and starts uploading them.
        std::function<void()> uploadPendingOrders;
    };

    enum Outcome {
        Unchanged, // nothing to check out, refused, abandoned or left: the screen is as it was
        OrderCancelled, // checkout cancelled the whole order: cart and head emptied
        SaleFinished, // the sale was stored (its upload's answer may be unknown): head, cart,
                      // member and clerk emptied
    };

    // Runs the checkout dialog: the lines, head, member and print switch go in, the outcome
    // comes back.
    using CheckoutRunner = std::function<CheckoutOutcome(const QVector<OrderLineCreateRequest> &,
        const OrderHeadCreateRequest &, const NativeMember &, bool printReceipt)>;
    // Puts another checkout in place (tests); an empty runner restores the checkout dialog.
    static void setCheckoutRunner(CheckoutRunner runner);

    explicit CheckoutHandOver(Screen screen);

    Outcome run();

    // The order head and lines built from the sale state: what it collects is the sum of the
    // lines' amounts, each to the fen (points lines checked in whole fen). False
    // when the hand-over ends: a points line that does not add up (after its message) or a line
    // without goods id (silently).
    bool buildOrder(OrderHeadCreateRequest &head, QVector<OrderLineCreateRequest> &lines) const;

    // The sales person of an order: the chosen clerk when there is one (an id other than 0),
    // otherwise the cashier logged in.
    static void setSalesPerson(OrderHeadCreateRequest &head, const Clerk &clerk);

    // The after-sale slips of a finished sale with the print switch on: the receipt, a second
    // copy, the nutrition post, kitchen tickets or split receipts, goods labels of the lines.
    static void printAfterSale(const CheckoutOutcome &outcome,
        const QVector<OrderLineCreateRequest> &lines, const QString &shopName);

private:
    // The promotion preview when the shop uses promotions and the network is up; false when the
    // cashier cancelled the checkout in it.
    bool previewPromotions(OrderHeadCreateRequest &head, QVector<OrderLineCreateRequest> &lines);

    Screen screen;
};
