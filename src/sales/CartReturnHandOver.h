// The return keys of the sales screen, without widgets of their own: the goods rung up in the cart
// are brought back. The cashier's right to return is checked (a supervisor may approve), the cart
// becomes a return head and negated lines, the refund checkout collects the refund lines when the
// shop pays returns back by several kinds, and the cart return dialog stores and prints the
// return. Only once it is stored are the head, the cart and the member emptied (the chosen clerk
// stays for the sales that follow) and the pending orders uploaded; every other ending leaves the
// cart exactly as it was.
//
// The sales screen hands in its sale state by reference and shows the outcome itself.
#pragma once

#include "orders/SaleState.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <functional>

class CartReturnHandOver
{
public:
    struct Screen
    {
        SaleState &sale;
        // Loads the pending orders into an idle upload queue and starts uploading them.
        std::function<void()> uploadPendingOrders;
    };

    enum Outcome {
        Unchanged, // empty cart, refused, left or not stored: the screen is as it was
        ReturnStored, // the return was stored: head, cart and member emptied, the clerk kept
    };

    // A coupon used on a line: the cashier cancels it before returning.
    static const QString COUPON_REFUSAL;

    // The return as built from the cart, before any refund line.
    struct Draft
    {
        OrderHeadCreateRequest head; // amounts, count, sales person, "returnType"
        QVector<OrderLineCreateRequest> lines; // negated
        QString refusal; // COUPON_REFUSAL when a line carries a coupon; nothing else is built
    };
    // part: a partial return ("PART"), else the whole order ("ALL").
    static Draft build(const SaleState &sale, bool part);

    explicit CartReturnHandOver(Screen screen);

    Outcome run(bool part);

private:
    Screen screen;
};
