/*
 * Builds goods records and cart lines for the three purchase modes, plus a member with points. The
 * mode text picks the record's prices and enable flags, and cartLine fills its line from that same
 * record.
 */
#include "support/linefixtures.h"

namespace LineFixtures {

ItemForRetail goodsRecord(const QString &mode)
{
    const bool points = mode == QLatin1String("points");
    // "points" goods get retail price 0 and point price 30. Every other mode gets 10.0 and 50. The
    // mixed price of 20 points plus 4.5 is the same in all modes.
    QJsonObject item { { "retailPrice", points ? 0.0 : 10.0 },
        { "pointBuyValue", points ? 30 : 50 }, { "mixBuyPoint", 20 }, { "mixBuyAmount", 4.5 } };
    // "money" enables amount only, and "points" enables points only. "mixed" enables all three.
    // Any other text enables amount and points but not mixed.
    item.insert("enableAmountBuy", !points);
    item.insert("enablePointBuy", mode != QLatin1String("money"));
    item.insert("enableMixBuy", mode == QLatin1String("mixed"));
    return ItemForRetail(item);
}

OrderLineCreateRequest cartLine(const QString &mode, double quantity, const QString &pricing)
{
    OrderLineCreateRequest line;
    line.setItemId(QStringLiteral("1001"));
    line.setItemName(QStringLiteral("拿铁"));
    line.setPricingMethod(pricing);
    line.setItemForRetail(goodsRecord(mode));
    line.setListPrice(10.0);
    line.setQuantity(quantity);
    // A points line is priced in points: quantity 2 gives 60 points and amount 0. Otherwise the
    // amount is 10 × quantity, so 1.5 by weight gives 15.0.
    if (mode == QLatin1String("points")) {
        line.setUnitPrice(0);
        line.setUnitPoint(30);
        line.setPoint(30 * quantity);
        line.setAmount(0);
    } else {
        line.setUnitPrice(10.0);
        line.setAmount(10.0 * quantity);
    }
    return line;
}

NativeMember member(double points, const QJsonObject &level)
{
    return NativeMember(QJsonObject { { "id", "88" }, { "point", points }, { "level", level } });
}

} // namespace LineFixtures
