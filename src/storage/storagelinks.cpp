#include "storage/storagelinks.h"

#include "app/clock.h"
#include "app/helpers.h"
#include "platform/platform.h"

QString posDbPath()
{
    return Platform::exeDirectory() + QStringLiteral("/pos.db");
}

QString posDbKey()
{
    return QString();
}

QString newRecordId()
{
    return QString::number(PosClock::currentMSecsSinceEpoch());
}

QString loggedInUserId()
{
    return QString();
}

GoodsRecord goodsRecordFromRow(const QJsonObject &row)
{
    const auto text
        = [&row](const char *column) { return row.value(QLatin1String(column)).toString(); };
    const auto has
        = [&row](const char *column) { return jsonHasValue(row, QLatin1String(column)); };
    GoodsRecord item;
    item.setId(text("ITEM_ID"));
    if (has("ITEM_CATEGORY_ID"))
        item.setCategoryId(text("ITEM_CATEGORY_ID"));
    if (has("NAME"))
        item.setName(text("NAME"));
    if (has("NUMBER"))
        item.setNumber(text("NUMBER"));
    if (has("UNIT_PRICE"))
        item.setRetailPrice(text("UNIT_PRICE").toDouble());
    if (has("MEMBER_PRICE1"))
        item.setMemberPrice1(text("MEMBER_PRICE1").toDouble());
    if (has("ENABLE_AMOUNT_BUY"))
        item.setEnableAmountBuy(text("ENABLE_AMOUNT_BUY").toDouble() != 0.0);
    if (has("PRICING_METHOD"))
        item.setPricingMethod(text("PRICING_METHOD"));
    if (has("PRICING_QOM"))
        item.setPricingQom(text("PRICING_QOM").toDouble());
    if (has("PRICING_UOM"))
        item.setPricingUom(text("PRICING_UOM"));
    return item;
}
