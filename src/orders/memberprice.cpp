#include "orders/memberprice.h"

#include "core/helpers.h"

namespace {

using PriceGetter = double (OrderLineCreateRequest::*)() const;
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
    const qint64 unitPrice = toFen(line.getUnitPrice());
    if (unitPrice == 0)
        return false;
    for (const PriceGetter price : MEMBER_PRICES) {
        if (toFen((line.*price)()) == unitPrice)
            return true;
    }
    return false;
}
