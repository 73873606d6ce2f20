// Promotion and coupon records that checkout sends when it finishes an order, the cloud's
// promotion result kept in the order head, and the order form of the outside nutrition service.
#pragma once

#include "records/RecordFields.h"

// The array keys of the promotion result are handed on as they came; a missing or null one reads
// as the number 0.
#define POS_PROMOTION_LIST_FIELD(Name, key)                                                        \
    POS_HAS_FIELD(Name, key)                                                                       \
    QJsonValue get##Name() const                                                                   \
    {                                                                                              \
        return has##Name() ? fields().value(QStringLiteral(key)) : QJsonValue(0);                  \
    }

class RetailCheckoutTryResponse : public ApiRequest
{
public:
    explicit RetailCheckoutTryResponse(const QString &text = QString())
        : ApiRequest(text)
    { }
    RetailCheckoutTryResponse(const QJsonObject &object)
        : ApiRequest(object)
    { }

    // Kept as the service sent it: shared out over the lines' prices and reported back as the
    // promotion's cost unchanged.
    POS_NUMBER_FIELD(DiscountAmount, "discountAmount")
    POS_PROMOTION_LIST_FIELD(PromotionInfoList, "promotionInfoList")
    POS_PROMOTION_LIST_FIELD(CartItemList, "cartItemList")
    POS_PROMOTION_LIST_FIELD(GiftItemList, "giftItemList")
};

// One goods position as the promotion service prices it. A request carries "itemId", "count" and
// "salesPrice"; reply cart items add "discountPrice"; gift items carry "itemId", "count" and
// "salesPrice". Prices per unit, numbers like the order line's.
class CartItem : public ApiObject
{
public:
    POS_API_OBJECT(CartItem)
    POS_TEXT_FIELD(ItemId, "itemId")
    POS_INT_FIELD(Count, "count")
    POS_NUMBER_FIELD(SalesPrice, "salesPrice")
    POS_NUMBER_FIELD(DiscountPrice, "discountPrice")
};

// A promotion the service found for the order; "type" "itemPrice" means special item prices,
// anything else one order-level reduction.
class PromotionInfo : public ApiObject
{
public:
    POS_API_OBJECT(PromotionInfo)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(Type, "type")
};

class RetailCheckoutTryRequest : public ApiRequest
{
public:
    POS_API_REQUEST(RetailCheckoutTryRequest, "api.pos.promotion.retailCheckout.try")
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_RECORD_LIST_FIELD(CartItem, CartItemList, "cartItemList")
};

class CouponUse : public ApiObject
{
public:
    POS_API_OBJECT(CouponUse)
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_TEXT_FIELD(CouponEntityId, "couponEntityId")
};

class CouponsUseRequest : public ApiRequest
{
public:
    POS_API_REQUEST(CouponsUseRequest, "api.pos.promotion.coupons.use")
    POS_TEXT_FIELD(OrderId, "orderId")
    POS_RECORD_LIST_FIELD(CouponUse, CouponUseList, "couponUseList")
    // The entries as they are, in order.
    void setCouponUseList(const QList<QJsonValue> &entries)
    {
        QJsonArray list;
        for (const QJsonValue &entry : entries)
            list.append(entry);
        fields().insert(QStringLiteral("couponUseList"), list);
    }
};

class PromotionTakeRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PromotionTakeRequest, "api.pos.promotion.take")
    POS_TEXT_FIELD(PromotionId, "promotionId")
    POS_TEXT_FIELD(OrderId, "orderId")
    POS_MONEY_FIELD(TotalAmount, "totalAmount")
    POS_RAW_FIELD(PromotionCost, "promotionCost")
};

// Keys keep the outside service's capitals.
class ExternalOrderLine : public ApiObject
{
public:
    POS_API_OBJECT(ExternalOrderLine)
    POS_TEXT_FIELD(MaterialNum, "MaterialNum")
    POS_INT_FIELD(Quantity, "Quantity")
};

// The sender names the method, so the record carries none.
class ExternalOrder : public ApiRequest
{
public:
    ExternalOrder()
        : ApiRequest(QString())
    { }

    POS_TEXT_FIELD(OrderNum, "OrderNum")
    POS_TEXT_FIELD(OrderTime, "OrderTime")
    POS_TEXT_FIELD(MemberID, "MemberID")

    POS_HAS_FIELD(MList, "MList")
    QVector<ExternalOrderLine> getMList() const
    {
        return JsonField::recordList<ExternalOrderLine>(
            JsonField::array(fields(), QStringLiteral("MList")));
    }
    // The service wants no "MList" at all rather than an empty one.
    void setMList(const QVector<ExternalOrderLine> &lines)
    {
        if (!lines.isEmpty())
            fields().insert(QStringLiteral("MList"), JsonField::fromRecordList(lines));
    }
};
