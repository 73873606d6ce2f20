// The whole-order coupon on the cart: whether the cart may take one, and spreading the chosen
// coupon's benefit over every line once the cashier has picked it. No widgets; the sales screen's
// coupon entry shows the refusals and refreshes its totals afterwards.
//
// Spreading works out one rate for the whole order: a percent coupon pays "profitQuantity" %, an
// amount coupon pays (cart total - amount) / cart total, any other kind pays in full. Every line
// then costs "listPrice" x rate (to the fen) with "discountRate" rate and "enableDiscount" true,
// and goes back through CartModel::refreshOrderLine, so a line never drops below its lowest
// discount price. The head's "promotionObjectAmount" is what the coupon really took: the list total
// less the cart total of the lines as stored.
#pragma once

#include "core/Money.h"
#include "orders/CartModel.h"
#include "records/OrderRecords.h"

#include <QString>

class OrderCoupon
{
public:
    enum class Outcome {
        NoCoupon, // the chosen head carries no coupon: head and lines stay as they were
        Applied, // the head took the coupon and the lines its prices
        AmountAboveTotal, // an amount coupon worth more than the cart: nothing changed
        ZeroTotal, // an amount coupon on a cart worth nothing: nothing changed
    };

    struct Result
    {
        Outcome outcome = Outcome::NoCoupon;
        QString message; // the refusal's text; empty unless refused
        bool refused() const { return !message.isEmpty(); }
    };

    // "物料 <name> 已优惠,无法使用优惠券" for the first line whose price differs from its list
    // price in whole fen (a coupon only goes on a cart at list prices); empty when none does.
    static QString discountedLineRefusal(const CartModel &cart);

    // Takes the head the coupon dialog handed back after OK. With a coupon in its
    // "couponDefinition" the head becomes `chosen` and the lines are spread; without one the head
    // becomes `chosen` (which then holds no coupon keys) and the lines stay. A refused coupon
    // leaves head and lines as they were.
    static Result apply(
        CartModel &cart, OrderHeadCreateRequest &head, const OrderHeadCreateRequest &chosen);

    static QString amountAboveTotalMessage();
    static QString zeroTotalMessage();
};
