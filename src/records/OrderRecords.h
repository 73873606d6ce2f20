// Order records: the head of an order, its lines, and POS_Order, which holds a whole order (head,
// lines, payment head, payment lines and member) for the dialogs that work on one.
#pragma once

#include "core/helpers.h"
#include "records/CouponRecords.h"
#include "records/GoodsRecords.h"
#include "records/MemberRecords.h"
#include "records/PaymentRecords.h"
#include "records/PromotionRecords.h"

class OrderHeadRequestBase : public ApiRequest
{
public:
    POS_API_REQUEST(OrderHeadRequestBase, "api.retail.orderHead.create")
};

// A new head holds only "discountRate" 1.0 (no whole-order discount).
class OrderHeadCreateRequest : public OrderHeadRequestBase
{
public:
    OrderHeadCreateRequest() { setDiscountRate(1.0); }

    POS_TEXT_FIELD(OrderNumber, "orderNumber") // "yyyyMMdd" and the day's count
    POS_TEXT_FIELD(Type, "type") // "STANDARD", "FREE" or "RETURN"
    POS_TEXT_FIELD(OrderTime, "orderTime")
    POS_TEXT_FIELD(DateId, "dateId")
    POS_TEXT_FIELD(PosId, "posId")
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_TEXT_FIELD(CashierUserId, "cashierUserId")
    POS_TEXT_FIELD(SalesPersonId, "salesPersonId")
    POS_TEXT_FIELD(SalesPersonName, "salesPersonName")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_TEXT_FIELD(MemberName, "memberName")
    POS_BOOL_FIELD(IsMember, "isMember")
    POS_RECORD_FIELD(NativeMember, Member, "member")
    POS_BOOL_FIELD(IsPaid, "isPaid")
    POS_NUMBER_FIELD(DiscountRate, "discountRate")
    POS_TEXT_FIELD(ShiftType, "shiftType")
    POS_MONEY_FIELD(TotalAmount, "totalAmount")
    POS_MONEY_FIELD(RevenueAmount, "revenueAmount")
    POS_NUMBER_FIELD(TotalCount, "totalCount")
    POS_NUMBER_FIELD(TotalPoint, "totalPoint")
    POS_NUMBER_FIELD(RevenuePoint, "revenuePoint")
    POS_TEXT_FIELD(ReturnType, "returnType") // "ALL" or "PART"
    POS_TEXT_FIELD(ReferenceId, "referenceId")
    POS_TEXT_FIELD(Summary, "summary")
    POS_MONEY_FIELD(OriginalRevenueAmount, "originalRevenueAmount")
    POS_TEXT_FIELD(OriginalOrderTime, "originalOrderTime")
    POS_TEXT_FIELD(ChannelId, "channelId")
    POS_TEXT_FIELD(ChannelName, "channelName")
    POS_BOOL_FIELD(IsPrint, "isPrint")
    POS_TEXT_FIELD(NumberSlip, "numberSlip")
    POS_TEXT_FIELD(PromotionId, "promotionId")
    POS_BOOL_FIELD(IsPromotion, "isPromotion")
    POS_RECORD_FIELD(
        RetailCheckoutTryResponse, RetailCheckoutTryResponse, "retailCheckoutTryResponse")
    POS_MONEY_FIELD(PromotionObjectAmount, "promotionObjectAmount")
    POS_BOOL_FIELD(IsPromotionObject, "isPromotionObject")
    POS_TEXT_FIELD(PromotionType, "promotionType")
    POS_TEXT_FIELD(PromotionObjectType, "promotionObjectType")
    POS_TEXT_FIELD(PromotionObjectId, "promotionObjectId")
    POS_TEXT_FIELD(PromotionObjectName, "promotionObjectName")
    POS_RECORD_FIELD(CouponDefinition, CouponDefinition, "couponDefinition")
};

// Every line has an id: a line built without one that reads as a non-zero number (missing, "0",
// not digits, or a JSON number) gets a new one. Copies keep the id of their source.
class OrderLineRequestBase : public ApiRequest
{
public:
    OrderLineRequestBase();
    OrderLineRequestBase(const QJsonObject &object);
    static QString methodName() { return QStringLiteral("api.retail.orderLine.create"); }

private:
    void ensureId();
};

// A new line takes no discount, sells by count and has discount rate and pricing quantity 1.0; a
// line rebuilt from JSON keeps exactly what it was given.
//
// Prices and "amount" stay numbers here, unlike the money of the other records. A price is yuan
// per unit, and a unit may be a gram: a catalogue price can have more than two decimals, and the
// line keeps and uploads it as given. "amount" is "quantity" x "unitPrice" as it comes out (a
// weight times a price is rarely a whole fen), and it is kept and uploaded so. Whoever sums or
// compares them takes each to the fen through the ...ToFen accessors.
class OrderLineCreateRequest : public OrderLineRequestBase
{
public:
    OrderLineCreateRequest();
    OrderLineCreateRequest(const QJsonObject &object)
        : OrderLineRequestBase(object)
    { }

    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(ItemId, "itemId")
    POS_TEXT_FIELD(ItemName, "itemName")
    POS_TEXT_FIELD(ItemNumber, "itemNumber")
    POS_TEXT_FIELD(ItemUom, "itemUom")
    POS_TEXT_FIELD(SpecCode, "specCode")
    POS_TEXT_FIELD(SpecName, "specName")
    POS_TEXT_FIELD(CategoryId, "categoryId")
    POS_TEXT_FIELD(ProductId, "productId")
    POS_NUMBER_FIELD(Quantity, "quantity") // a count, or a weight on "WEIGHT" lines
    POS_NUMBER_FIELD(ListPrice, "listPrice")
    POS_NUMBER_FIELD(UnitPrice, "unitPrice")
    POS_NUMBER_FIELD(Amount, "amount")
    POS_NUMBER_FIELD(DiscountRate, "discountRate")
    POS_BOOL_FIELD(EnableDiscount, "enableDiscount")
    POS_TEXT_FIELD(PricingMethod, "pricingMethod") // "QUANTITY" or "WEIGHT"
    POS_NUMBER_FIELD(PricingQom, "pricingQom")
    POS_NUMBER_FIELD(ListPoint, "listPoint")
    POS_NUMBER_FIELD(UnitPoint, "unitPoint")
    POS_NUMBER_FIELD(Point, "point")
    POS_NUMBER_FIELD(MemberPrice1, "memberPrice1")
    POS_NUMBER_FIELD(MemberPrice2, "memberPrice2")
    POS_NUMBER_FIELD(MemberPrice3, "memberPrice3")
    POS_NUMBER_FIELD(MemberPrice4, "memberPrice4")
    POS_NUMBER_FIELD(MemberPrice5, "memberPrice5")
    POS_NUMBER_FIELD(BottomDiscount, "bottomDiscount")
    POS_TEXT_FIELD(RequirementIds, "requirementIds")
    POS_TEXT_FIELD(RequirementStandard, "requirementStandard")
    POS_BOOL_FIELD(IsPromotionObject, "isPromotionObject")
    POS_TEXT_FIELD(PromotionType, "promotionType")
    POS_TEXT_FIELD(PromotionObjectType, "promotionObjectType")
    POS_TEXT_FIELD(PromotionObjectId, "promotionObjectId")
    POS_TEXT_FIELD(PromotionObjectName, "promotionObjectName")
    POS_BOOL_FIELD(IsGift, "isGift")
    POS_TEXT_FIELD(SeparateOrderLineId, "separateOrderLineId")
    POS_TEXT_FIELD(ErrorCode, "errorCode") // why the line was refused; empty for a valid line
    POS_BOOL_FIELD(IsPrinted, "isPrinted")
    // The till's own mark of a line whose amount was read from a scale label; never uploaded.
    POS_BOOL_FIELD(AmountFromLabel, "amountFromLabel")
    POS_RECORD_FIELD(ItemForRetail, ItemForRetail, "itemForRetail")
    POS_TEXT_LIST_FIELD(RfIdDeviceIds, "rfIdDeviceIds")

    // The quantity in fixed notation: whole for lines sold by count, otherwise with the given
    // number of decimals.
    QString getQuantityText(int decimals) const;

    // "quantity" x "unitPrice" as it comes out, unrounded: the line's "amount" whenever its
    // quantity or price changes.
    double priceAmount() const { return getQuantity() * getUnitPrice(); }
    // A worked-out price (a rate applied, an amount shared out) as "unitPrice", rounded to the fen
    // as its two-decimal text shows it.
    // A price beyond what Money holds stays as it came, for the order check to refuse it rather
    // than sell the line at nothing.
    void setRoundedUnitPrice(double price)
    {
        const std::optional<Money> rounded = Money::parse(formatMoney(price));
        setUnitPrice(rounded ? rounded->toYuan() : price);
    }

    // The prices and amounts to the fen, as the till compares, sums and shows them.
    Money listPriceToFen() const { return Money::fromYuan(getListPrice()); }
    Money unitPriceToFen() const { return Money::fromYuan(getUnitPrice()); }
    Money amountToFen() const { return Money::fromYuan(getAmount()); }
    // "quantity" x "listPrice": the line's part of an order's list total.
    Money listAmountToFen() const { return Money::fromYuan(getQuantity() * getListPrice()); }
};

// One whole order. The dialogs that work on an order derive from it and use the members directly.
class POS_Order
{
public:
    POS_Order(OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines);
    POS_Order(OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines,
        PaymentHeadRecord paymentHead, QVector<PaymentLineCreateRequest> paymentLines);

    OrderHeadCreateRequest getOrderHead() const { return orderHead; }
    QVector<OrderLineCreateRequest> getOrderLines() const { return orderLines; }
    PaymentHeadRecord getPaymentHead() const { return paymentHead; }
    QVector<PaymentLineCreateRequest> getPaymentLines() const { return paymentLines; }

protected:
    OrderHeadCreateRequest orderHead;
    QVector<OrderLineCreateRequest> orderLines;
    PaymentHeadRecord paymentHead;
    QVector<PaymentLineCreateRequest> paymentLines;
    NativeMember member; // empty until the deriving dialog sets it
};
