#include "orders/OrderCoupon.h"

#include "core/helpers.h"
#include "core/ids.h"

QString OrderCoupon::discountedLineRefusal(const CartModel &cart)
{
    for (const OrderLineCreateRequest &line : cart.lines()) {
        if (line.unitPriceToFen() != line.listPriceToFen())
            return QStringLiteral("物料 %1 已优惠,无法使用优惠券").arg(line.getItemName());
    }
    return QString();
}

QString OrderCoupon::amountAboveTotalMessage()
{
    return QStringLiteral("优惠券金额大于订单金额,无法使用优惠券");
}

QString OrderCoupon::zeroTotalMessage()
{
    return QStringLiteral("订单金额为0,无法使用优惠券");
}

OrderCoupon::Result OrderCoupon::apply(
    CartModel &cart, OrderHeadCreateRequest &head, const OrderHeadCreateRequest &chosen)
{
    Result result;
    const CouponDefinition coupon = chosen.getCouponDefinition();
    if (idValue(coupon.getId()) == 0) {
        head = chosen;
        return result;
    }

    double rate = 1.0;
    const QString kind = coupon.getProfitType();
    if (kind == QLatin1String("DISCOUNT_PERCENT")) {
        rate = coupon.getProfitQuantity() / 100;
    } else if (kind == QLatin1String("DISCOUNT_AMOUNT")) {
        // The total as the screen shows it; a coupon worth more would price the lines below zero
        // and turn the checkout into a refund, and a total of nothing gives no rate at all.
        const qint64 total = cart.totals().amount.fen();
        const qint64 off = toFen(coupon.getProfitQuantity());
        if (total <= 0) {
            result.outcome = Outcome::ZeroTotal;
            result.message = zeroTotalMessage();
            return result;
        }
        if (off > total) {
            result.outcome = Outcome::AmountAboveTotal;
            result.message = amountAboveTotalMessage();
            return result;
        }
        rate = double(total - off) / double(total);
    }

    head = chosen;
    for (int row = 0; row < cart.count(); ++row) {
        OrderLineCreateRequest line = cart.line(row);
        line.setRoundedUnitPrice(line.getListPrice() * rate);
        line.setDiscountRate(rate);
        line.setEnableDiscount(true);
        line.setAmountFromLabel(false);
        line.setAmount(line.priceAmount());
        cart.refreshOrderLine(row, line);
    }
    // From the lines as stored: a line held at its lowest discount price gave less than the rate.
    const CartTotals totals = cart.totals();
    head.setPromotionObjectAmount(totals.listAmount - totals.amount);
    result.outcome = Outcome::Applied;
    return result;
}
