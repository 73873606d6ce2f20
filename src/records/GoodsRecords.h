// The goods record: one sellable item as the cloud sends it, as a goods row rebuilds it, and as an
// order line keeps it.
#pragma once

#include "records/RecordFields.h"

class ItemForRetail : public ApiObject
{
public:
    POS_API_OBJECT(ItemForRetail)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Number, "number")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(ShortName, "shortName")
    POS_TEXT_FIELD(Uom, "uom")
    POS_TEXT_FIELD(CategoryId, "categoryId")
    POS_TEXT_FIELD(ProductId, "productId")
    POS_TEXT_FIELD(SpecCode, "specCode")
    POS_TEXT_FIELD(SpecName, "specName")
    POS_TEXT_FIELD(PricingMethod, "pricingMethod") // "QUANTITY" or "WEIGHT"
    POS_NUMBER_FIELD(PricingQom, "pricingQom")
    POS_TEXT_FIELD(PricingUom, "pricingUom")
    // Prices are yuan per pricing unit, which may be a gram: they can carry more than two
    // decimals and go on to the order line as they are, so they stay numbers.
    POS_NUMBER_FIELD(RetailPrice, "retailPrice")
    POS_NUMBER_FIELD(MemberPrice1, "memberPrice1")
    POS_NUMBER_FIELD(MemberPrice2, "memberPrice2")
    POS_NUMBER_FIELD(MemberPrice3, "memberPrice3")
    POS_NUMBER_FIELD(MemberPrice4, "memberPrice4")
    POS_NUMBER_FIELD(MemberPrice5, "memberPrice5")
    POS_BOOL_FIELD(EnableAmountBuy, "enableAmountBuy")
    POS_BOOL_FIELD(EnablePointBuy, "enablePointBuy")
    POS_BOOL_FIELD(EnableMixBuy, "enableMixBuy")
    POS_INT_FIELD(PointBuyValue, "pointBuyValue")
    POS_NUMBER_FIELD(MixBuyAmount, "mixBuyAmount")
    POS_INT_FIELD(MixBuyPoint, "mixBuyPoint")
    POS_TEXT_FIELD(TagWord, "tagWord")
    POS_TEXT_FIELD(TagColor, "tagColor")
    POS_TEXT_FIELD(TagWordBackColor, "tagWordBackColor")
    POS_TEXT_FIELD(PictureId, "pictureId") // empty or "0": no picture
    POS_TEXT_FIELD(PictureUrl, "pictureUrl")
    // Keys only the goods synchronisation reads; goods rows do not carry them.
    POS_NUMBER_FIELD(BottomDiscount, "bottomDiscount")
    POS_TEXT_FIELD(BrandName, "brandName")
    POS_TEXT_FIELD(PlaceOfOrigin, "placeOfOrigin")
    POS_BOOL_FIELD(IsActive, "isActive")
    POS_TEXT_FIELD(Pinyin, "pinyin")
    POS_TEXT_FIELD(Py, "py")
};

// Asks the cloud where the pictures of a goods page can be fetched.
class FilePathListGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(FilePathListGetRequest, "api.pos.foundation.filePathList.get")
    POS_TEXT_LIST_FIELD(Ids, "ids")
};

// The goods record of a POS_ITEM row as the goods queries deliver it (column name to text). "id"
// is always set; every other key only when its column is present and not null.
// The columns it reads are those of goodsColumns() marked RecordReader.
ItemForRetail itemFromRow(QJsonObject row);
// The same for the records of a category page: without the pricing columns, with
// BOTTOM_DISCOUNT ("bottomDiscount").
ItemForRetail itemFromPageRow(const QJsonObject &row);
