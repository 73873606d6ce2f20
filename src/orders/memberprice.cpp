/*
 * Maps a member level's price choice to one of a line's five member-price getters, and tests
 * whether a line's unit price equals any of them. Both functions walk the same table, so its order
 * decides which text picks which price.
 */
#include "orders/memberprice.h"

namespace {

using PriceGetter = double (OrderLineCreateRequest::*)() const;
// Index i is picked by the text "i+1": "3" selects getMemberPrice3.
const PriceGetter MEMBER_PRICES[] = {
    &OrderLineCreateRequest::getMemberPrice1,
    &OrderLineCreateRequest::getMemberPrice2,
    &OrderLineCreateRequest::getMemberPrice3,
    &OrderLineCreateRequest::getMemberPrice4,
    &OrderLineCreateRequest::getMemberPrice5,
};

} // namespace

double getMemberPrice(MemberLevel level, OrderLineCreateRequest line)
{
    const QString choice = level.getMemberPrice();
    for (int i = 0; i < 5; ++i) {
        if (choice == QString::number(i + 1))
            return (line.*MEMBER_PRICES[i])();
    }
    return 0.0;
}

bool isMemberPriceLine(MemberLevel level, OrderLineCreateRequest line)
{
    if (level.getPricingMethod() != QLatin1String("MEMBER_PRICE"))
        return false;
    const Money unitPrice = line.unitPriceToFen();
    if (unitPrice.isZero())
        return false;
    for (const PriceGetter price : MEMBER_PRICES) {
        // Converted to Money so the member price is compared in the same unit as unitPrice.
        if (Money::fromYuan((line.*price)()) == unitPrice)
            return true;
    }
    return false;
}
