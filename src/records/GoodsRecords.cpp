#include "records/GoodsRecords.h"

#include "core/helpers.h"

#include <cmath>

namespace {

// Numbers in goods rows are text with a point; anything else counts as 0.
double rowNumber(const QJsonObject &row, const QString &column)
{
    bool ok = false;
    const double value = JsonField::text(row, column).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncated toward zero; 0 when it does not fit an int.
int rowWholeNumber(const QJsonObject &row, const QString &column)
{
    const double value = std::trunc(rowNumber(row, column));
    return value >= -2147483648.0 && value <= 2147483647.0 ? int(value) : 0;
}

using TextSetter = void (ItemForRetail::*)(const QString &);
using NumberSetter = void (ItemForRetail::*)(double);
using WholeSetter = void (ItemForRetail::*)(int);
using FlagSetter = void (ItemForRetail::*)(bool);

} // namespace

ItemForRetail itemFromRow(QJsonObject row)
{
    ItemForRetail item;
    item.setId(JsonField::text(row, QStringLiteral("ITEM_ID")));

    const auto present
        = [&row](const char *column) { return jsonHasValue(row, QString::fromLatin1(column)); };
    const auto text = [&](const char *column, TextSetter set) {
        if (present(column))
            (item.*set)(JsonField::text(row, QString::fromLatin1(column)));
    };
    const auto number = [&](const char *column, NumberSetter set) {
        if (present(column))
            (item.*set)(rowNumber(row, QString::fromLatin1(column)));
    };
    const auto whole = [&](const char *column, WholeSetter set) {
        if (present(column))
            (item.*set)(rowWholeNumber(row, QString::fromLatin1(column)));
    };
    const auto flag = [&](const char *column, FlagSetter set) {
        if (present(column))
            (item.*set)(rowNumber(row, QString::fromLatin1(column)) != 0.0);
    };

    text("ITEM_CATEGORY_ID", &ItemForRetail::setCategoryId);
    text("NAME", &ItemForRetail::setName);
    text("SHORT_NAME", &ItemForRetail::setShortName);
    number("UNIT_PRICE", &ItemForRetail::setRetailPrice);
    text("NUMBER", &ItemForRetail::setNumber);
    text("PRODUCT_ID", &ItemForRetail::setProductId);
    text("UOM", &ItemForRetail::setUom);
    text("TAGCOLOR", &ItemForRetail::setTagColor);
    text("TAGWORD", &ItemForRetail::setTagWord);
    text("TAGWORDBACKCOLOR", &ItemForRetail::setTagWordBackColor);
    number("MEMBER_PRICE1", &ItemForRetail::setMemberPrice1);
    number("MEMBER_PRICE2", &ItemForRetail::setMemberPrice2);
    number("MEMBER_PRICE3", &ItemForRetail::setMemberPrice3);
    number("MEMBER_PRICE4", &ItemForRetail::setMemberPrice4);
    number("MEMBER_PRICE5", &ItemForRetail::setMemberPrice5);
    text("PICTURE_ID", &ItemForRetail::setPictureId);
    text("PICTURE_URL", &ItemForRetail::setPictureUrl);
    text("SPEC_CODE", &ItemForRetail::setSpecCode);
    text("SPEC_NAME", &ItemForRetail::setSpecName);
    whole("POINT_BUY_VALUE", &ItemForRetail::setPointBuyValue);
    number("MIX_BUY_AMOUNT", &ItemForRetail::setMixBuyAmount);
    whole("MIX_BUY_POINT", &ItemForRetail::setMixBuyPoint);
    flag("ENABLE_POINT_BUY", &ItemForRetail::setEnablePointBuy);
    flag("ENABLE_AMOUNT_BUY", &ItemForRetail::setEnableAmountBuy);
    flag("ENABLE_MIX_BUY", &ItemForRetail::setEnableMixBuy);
    text("PRICING_METHOD", &ItemForRetail::setPricingMethod);
    number("PRICING_QOM", &ItemForRetail::setPricingQom);
    text("PRICING_UOM", &ItemForRetail::setPricingUom);
    return item;
}
