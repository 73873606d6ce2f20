// The JSON key names of every record the cloud, the upload and the stored orders use: each key
// with the accessors that read, write and test it. A misspelt key in a record reads as a default
// and writes a key nobody reads, which no other test would notice.
#include "records/GoodsRecords.h"
#include "records/LoginRecords.h"
#include "records/MemberRequests.h"
#include "records/OrderRecords.h"
#include "records/Passport.h"
#include "records/TerminalRecords.h"
#include "support/guilesssetup.h"
#include "support/keypins.h"

#include <QtTest>

using KeyPins::Rows;

namespace {

// Turns a brace list of key/value pairs into a QJsonObject, so a nested object can be written
// inline as the sample value of a row.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    return QJsonObject(members);
}

// The member keys, for NativeMember and for Member, which is the same record.
template<typename M> void memberRows(const QString &name)
{
    // Both instantiations pin the same keys; each passes its own class name as the string.
    Rows<M> r(name);
    // The member ids are strings here, and "9001" is the same sample used for memberId on the
    // order head and in the member requests.
    r.g("id", "9001", &M::getId);
    r.g("userId", "6001", &M::getUserId);
    r.g("name", "王五", &M::getName);
    r.g("mobilePhone", "13800138000", &M::getMobilePhone);
    r.g("email", "wang@example.com", &M::getEmail);
    // cardNumber is pinned with both a getter and a setter, while most identity keys above and
    // below pass a getter only.
    r.gs("cardNumber", "M000123", &M::getCardNumber, &M::setCardNumber);
    r.g("sex", "F", &M::getSex);
    // The birth fields take integer samples (1990, 7, 15), unlike the string ids.
    r.gh("birthYear", 1990, &M::getBirthYear, &M::hasBirthYear);
    r.gh("birthMonth", 7, &M::getBirthMonth, &M::hasBirthMonth);
    r.gh("birthDate", 15, &M::getBirthDate, &M::hasBirthDate);
    r.gh("paperType", "IDENTITY", &M::getPaperType, &M::hasPaperType);
    r.g("paperNumber", "110101199007150021", &M::getPaperNumber);
    r.g("levelId", "2", &M::getLevelId);
    r.g("levelName", "金卡", &M::getLevelName);
    r.g("sourceTypeId", "3", &M::getSourceTypeId);
    // vocationId passes only a has accessor and no getter.
    r.h("vocationId", "4", &M::hasVocationId);
    r.gh("locationId", "5", &M::getLocationId, &M::hasLocationId);
    r.g("remark", "老顾客", &M::getRemark);
    r.gh("isActive", true, &M::getIsActive, &M::hasIsActive);
    r.gh("isOpenCard", true, &M::getIsOpenCard, &M::hasIsOpenCard);
    r.gh("isCardActive", true, &M::getIsCardActive, &M::hasIsCardActive);
    r.gh("isCardHold", true, &M::getIsCardHold, &M::hasIsCardHold);
    // The balance sample has a fractional part, so a reading that dropped the fraction would not
    // return 100.5.
    r.gsh("balance", 100.5, &M::getBalance, &M::setBalance, &M::hasBalance);
    r.gsh("point", 300, &M::getPoint, &M::setPoint, &M::hasPoint);
    r.gs("remainBalance", 88.5, &M::getRemainBalance, &M::setRemainBalance);
    r.gs("remainPoint", 250, &M::getRemainPoint, &M::setRemainPoint);
    r.gsh(
        "rechargeAmount", 50, &M::getRechargeAmount, &M::setRechargeAmount, &M::hasRechargeAmount);
    r.gsh("addPoint", 10, &M::getAddPoint, &M::setAddPoint, &M::hasAddPoint);
    // rechargeType passes only a setter.
    r.s("rechargeType", "现金", &M::setRechargeType);
    r.gsh("isNewCreateMember", true, &M::getIsNewCreateMember, &M::setIsNewCreateMember,
        &M::hasIsNewCreateMember);
    // level, pointRule and couponEntityList take nested JSON samples built with object. Their
    // inner keys match the MemberLevel, PointRule and CouponEntity rows in members_data and
    // coupons_data.
    r.gsh("level", object({ { "id", "2" }, { "name", "金卡" } }), &M::getLevel, &M::setLevel,
        &M::hasLevel);
    r.gsh("pointRule", object({ { "id", "1" }, { "point", 100 }, { "amount", 1 } }),
        &M::getPointRule, &M::setPointRule, &M::hasPointRule);
    r.gsh("couponEntityList",
        QJsonArray { object({ { "id", "77" }, { "couponDefinitionId", "66" } }),
            object({ { "id", "78" } }) },
        &M::getCouponEntityList, &M::setCouponEntityList, &M::hasCouponEntityList);
}

} // namespace

class TestRecordKeys : public QObject
{
    Q_OBJECT

private slots:
    void orderHead_data()
    {
        using H = OrderHeadCreateRequest;
        // KeyPins::columns is called before any Rows is made, in every data function of this
        // class.
        KeyPins::columns();
        Rows<H> r("OrderHeadCreateRequest");
        // The 13-character order number sample is the same text used for ExternalOrder's OrderNum.
        r.gsh("orderNumber", "2026030600012", &H::getOrderNumber, &H::setOrderNumber,
            &H::hasOrderNumber);
        r.gsh("type", "STANDARD", &H::getType, &H::setType, &H::hasType);
        r.gsh("orderTime", "2026-03-06 09:08:07", &H::getOrderTime, &H::setOrderTime,
            &H::hasOrderTime);
        r.gsh("dateId", "20260306", &H::getDateId, &H::setDateId, &H::hasDateId);
        r.gsh("posId", "7001", &H::getPosId, &H::setPosId, &H::hasPosId);
        r.gsh("shopId", "3001", &H::getShopId, &H::setShopId, &H::hasShopId);
        r.gsh("cashierUserId", "5001", &H::getCashierUserId, &H::setCashierUserId,
            &H::hasCashierUserId);
        r.gsh("salesPersonId", "5002", &H::getSalesPersonId, &H::setSalesPersonId,
            &H::hasSalesPersonId);
        r.gsh("salesPersonName", "李四", &H::getSalesPersonName, &H::setSalesPersonName,
            &H::hasSalesPersonName);
        r.gsh("memberId", "9001", &H::getMemberId, &H::setMemberId, &H::hasMemberId);
        r.gsh("memberName", "王五", &H::getMemberName, &H::setMemberName, &H::hasMemberName);
        // isMember passes only a setter.
        r.s("isMember", true, &H::setIsMember);
        r.gsh("member", object({ { "id", "9001" }, { "name", "王五" } }), &H::getMember,
            &H::setMember, &H::hasMember);
        r.gsh("isPaid", true, &H::getIsPaid, &H::setIsPaid, &H::hasIsPaid);
        // The sample 0.9 differs from the discountRate of 1 that a new head already holds.
        r.gsh("discountRate", 0.9, &H::getDiscountRate, &H::setDiscountRate, &H::hasDiscountRate);
        r.gsh("shiftType", "EARLY", &H::getShiftType, &H::setShiftType, &H::hasShiftType);
        r.gsh("totalAmount", 25.5, &H::getTotalAmount, &H::setTotalAmount, &H::hasTotalAmount);
        r.gsh("revenueAmount", 23.5, &H::getRevenueAmount, &H::setRevenueAmount,
            &H::hasRevenueAmount);
        r.gsh("totalCount", 3, &H::getTotalCount, &H::setTotalCount, &H::hasTotalCount);
        r.gsh("totalPoint", 120, &H::getTotalPoint, &H::setTotalPoint, &H::hasTotalPoint);
        r.gsh("revenuePoint", 100, &H::getRevenuePoint, &H::setRevenuePoint, &H::hasRevenuePoint);
        r.gsh("returnType", "PART", &H::getReturnType, &H::setReturnType, &H::hasReturnType);
        // referenceId is an 18-digit id kept as a string sample; paymentOrderId uses the same
        // text.
        r.gsh("referenceId", "880000000000000001", &H::getReferenceId, &H::setReferenceId,
            &H::hasReferenceId);
        r.gsh("summary", "少冰", &H::getSummary, &H::setSummary, &H::hasSummary);
        r.gsh("originalRevenueAmount", 30.5, &H::getOriginalRevenueAmount,
            &H::setOriginalRevenueAmount, &H::hasOriginalRevenueAmount);
        r.gsh("originalOrderTime", "2026-03-05 18:00:00", &H::getOriginalOrderTime,
            &H::setOriginalOrderTime, &H::hasOriginalOrderTime);
        r.gsh("channelId", "11", &H::getChannelId, &H::setChannelId, &H::hasChannelId);
        r.gsh("channelName", "堂食", &H::getChannelName, &H::setChannelName, &H::hasChannelName);
        r.gsh("isPrint", true, &H::getIsPrint, &H::setIsPrint, &H::hasIsPrint);
        r.gsh("numberSlip", "A12", &H::getNumberSlip, &H::setNumberSlip, &H::hasNumberSlip);
        r.gsh("promotionId", "42", &H::getPromotionId, &H::setPromotionId, &H::hasPromotionId);
        r.s("isPromotion", true, &H::setIsPromotion);
        // The nested sample uses discountAmount, the key that RetailCheckoutTryResponse's rows in
        // promotions_data pin.
        r.gsh("retailCheckoutTryResponse", object({ { "discountAmount", 2.5 } }),
            &H::getRetailCheckoutTryResponse, &H::setRetailCheckoutTryResponse,
            &H::hasRetailCheckoutTryResponse);
        r.gsh("promotionObjectAmount", 1.5, &H::getPromotionObjectAmount,
            &H::setPromotionObjectAmount, &H::hasPromotionObjectAmount);
        // isPromotionObject and promotionType pass only setters on the head, while the order line
        // rows pass a getter and a setter for both.
        r.s("isPromotionObject", true, &H::setIsPromotionObject);
        r.s("promotionType", "DISCOUNT_AMOUNT", &H::setPromotionType);
        r.gsh("promotionObjectType", "COUPON_ENTITY", &H::getPromotionObjectType,
            &H::setPromotionObjectType, &H::hasPromotionObjectType);
        r.gsh("promotionObjectId", "77", &H::getPromotionObjectId, &H::setPromotionObjectId,
            &H::hasPromotionObjectId);
        r.gsh("promotionObjectName", "满20减2", &H::getPromotionObjectName,
            &H::setPromotionObjectName, &H::hasPromotionObjectName);
        r.gsh("couponDefinition", object({ { "id", "66" }, { "name", "满20减2" } }),
            &H::getCouponDefinition, &H::setCouponDefinition, &H::hasCouponDefinition);
    }
    // QtTest runs this slot once for each row orderHead_data adds; the check itself is in
    // KeyPins::check.
    void orderHead() { KeyPins::check(); }

    void orderLine_data()
    {
        using L = OrderLineCreateRequest;
        KeyPins::columns();
        Rows<L> r("OrderLineCreateRequest");
        // Every line has an id from its constructor, so only its getter and setter are pinned.
        r.gs("id", "123", &L::getId, &L::setId);
        r.gsh("itemId", "10001", &L::getItemId, &L::setItemId, &L::hasItemId);
        // itemName, itemNumber and itemUom pass a getter and a setter but no has accessor.
        r.gs("itemName", "矿泉水", &L::getItemName, &L::setItemName);
        r.gs("itemNumber", "6901234567890", &L::getItemNumber, &L::setItemNumber);
        r.gs("itemUom", "瓶", &L::getItemUom, &L::setItemUom);
        r.gsh("specCode", "500ml", &L::getSpecCode, &L::setSpecCode, &L::hasSpecCode);
        r.gsh("specName", "500毫升", &L::getSpecName, &L::setSpecName, &L::hasSpecName);
        r.gsh("categoryId", "101", &L::getCategoryId, &L::setCategoryId, &L::hasCategoryId);
        r.gs("productId", "20001", &L::getProductId, &L::setProductId);
        // A fractional quantity, so a count-style integer reading would not match.
        r.gsh("quantity", 2.5, &L::getQuantity, &L::setQuantity, &L::hasQuantity);
        r.gs("listPrice", 3.5, &L::getListPrice, &L::setListPrice);
        r.gs("unitPrice", 3, &L::getUnitPrice, &L::setUnitPrice);
        r.gs("amount", 7.5, &L::getAmount, &L::setAmount);
        // The sample 0.8 differs from the discountRate of 1 that a new line holds.
        r.gs("discountRate", 0.8, &L::getDiscountRate, &L::setDiscountRate);
        r.gs("enableDiscount", true, &L::getEnableDiscount, &L::setEnableDiscount);
        // WEIGHT differs from the QUANTITY default of a new line.
        r.gsh("pricingMethod", "WEIGHT", &L::getPricingMethod, &L::setPricingMethod,
            &L::hasPricingMethod);
        // pricingQom passes only a setter on the line, while ItemForRetail in goods_data passes a
        // getter and a setter.
        r.s("pricingQom", 0.5, &L::setPricingQom);
        r.gsh("listPoint", 10, &L::getListPoint, &L::setListPoint, &L::hasListPoint);
        r.gsh("unitPoint", 8, &L::getUnitPoint, &L::setUnitPoint, &L::hasUnitPoint);
        r.gsh("point", 16, &L::getPoint, &L::setPoint, &L::hasPoint);
        // The five member prices take distinct samples from 3.1 to 3.5, so a getter tied to the
        // wrong numbered key returns a different value.
        r.gs("memberPrice1", 3.1, &L::getMemberPrice1, &L::setMemberPrice1);
        r.gs("memberPrice2", 3.2, &L::getMemberPrice2, &L::setMemberPrice2);
        r.gs("memberPrice3", 3.3, &L::getMemberPrice3, &L::setMemberPrice3);
        r.gs("memberPrice4", 3.4, &L::getMemberPrice4, &L::setMemberPrice4);
        r.gs("memberPrice5", 3.5, &L::getMemberPrice5, &L::setMemberPrice5);
        r.gsh("bottomDiscount", 0.7, &L::getBottomDiscount, &L::setBottomDiscount,
            &L::hasBottomDiscount);
        // requirementIds and requirementStandard are comma-separated text in one string, not JSON
        // arrays.
        r.gsh("requirementIds", "1,2", &L::getRequirementIds, &L::setRequirementIds,
            &L::hasRequirementIds);
        r.gs("requirementStandard", "少冰,去糖", &L::getRequirementStandard,
            &L::setRequirementStandard);
        r.gs("isPromotionObject", true, &L::getIsPromotionObject, &L::setIsPromotionObject);
        r.gs("promotionType", "DISCOUNT_PERCENT", &L::getPromotionType, &L::setPromotionType);
        r.gs("promotionObjectType", "COUPON_DEFINITION", &L::getPromotionObjectType,
            &L::setPromotionObjectType);
        r.gsh("promotionObjectId", "66", &L::getPromotionObjectId, &L::setPromotionObjectId,
            &L::hasPromotionObjectId);
        r.gs("promotionObjectName", "九折券", &L::getPromotionObjectName,
            &L::setPromotionObjectName);
        r.gs("isGift", true, &L::getIsGift, &L::setIsGift);
        r.gsh("separateOrderLineId", "2", &L::getSeparateOrderLineId, &L::setSeparateOrderLineId,
            &L::hasSeparateOrderLineId);
        // errorCode carries message text as its sample, not a code.
        r.gsh(
            "errorCode", "该商品不能购买！", &L::getErrorCode, &L::setErrorCode, &L::hasErrorCode);
        r.gsh("isPrinted", true, &L::getIsPrinted, &L::setIsPrinted, &L::hasIsPrinted);
        r.gs("amountFromLabel", true, &L::getAmountFromLabel, &L::setAmountFromLabel);
        r.gsh("itemForRetail", object({ { "id", "10001" }, { "name", "矿泉水" } }),
            &L::getItemForRetail, &L::setItemForRetail, &L::hasItemForRetail);
        // The sample is a JSON array of strings; on the line, getRfIdDeviceIds returns the same
        // values as a QStringList.
        r.gsh("rfIdDeviceIds", QJsonArray { "E2001", "E2002" }, &L::getRfIdDeviceIds,
            &L::setRfIdDeviceIds, &L::hasRfIdDeviceIds);
    }
    // Runs once per row added in orderLine_data.
    void orderLine() { KeyPins::check(); }

    void payments_data()
    {
        using P = PaymentLineCreateRequest;
        KeyPins::columns();
        // Two Rows objects share this data function: the line rows and the head rows below both
        // feed the payments slot.
        Rows<P> line("PaymentLineCreateRequest");
        line.gs("type", "THIRD_PAY", &P::getType, &P::setType);
        line.gsh("paymentMethod", "WECHAT", &P::getPaymentMethod, &P::setPaymentMethod,
            &P::hasPaymentMethod);
        line.gs("amount", 12.5, &P::getAmount, &P::setAmount);
        line.gsh("oddAmount", 0.5, &P::getOddAmount, &P::setOddAmount, &P::hasOddAmount);
        line.gs("actualPayAmount", 13, &P::getActualPayAmount, &P::setActualPayAmount);
        line.gsh("summary", "美团", &P::getSummary, &P::setSummary, &P::hasSummary);
        line.gsh("grouponId", "88", &P::getGrouponId, &P::setGrouponId, &P::hasGrouponId);
        line.gsh("grouponCode", "1234567890", &P::getGrouponCode, &P::setGrouponCode,
            &P::hasGrouponCode);
        // pointUsed is pinned on both the payment line and the payment head, with the same sample
        // of 100.
        line.gsh("pointUsed", 100, &P::getPointUsed, &P::setPointUsed, &P::hasPointUsed);
        line.gsh("capitalAccountId", "4001", &P::getCapitalAccountId, &P::setCapitalAccountId,
            &P::hasCapitalAccountId);
        // isOnline passes only a setter.
        line.s("isOnline", true, &P::setIsOnline);
        line.gsh("paymentOrderId", "880000000000000001", &P::getPaymentOrderId,
            &P::setPaymentOrderId, &P::hasPaymentOrderId);
        line.gsh("paymentTransactionId", "T20260306", &P::getPaymentTransactionId,
            &P::setPaymentTransactionId, &P::hasPaymentTransactionId);
        line.gsh("returnAmount", 2, &P::getReturnAmount, &P::setReturnAmount, &P::hasReturnAmount);
        line.gsh("returnTransactionId", "R20260306", &P::getReturnTransactionId,
            &P::setReturnTransactionId, &P::hasReturnTransactionId);
        // The isReturn getter returns a QJsonValue, so the sample true is compared as a JSON bool.
        line.gsh("isReturn", true, &P::getIsReturn, &P::setIsReturn, &P::hasIsReturn);

        using D = PaymentHeadRecord;
        Rows<D> head("PaymentHeadRecord");
        // The head's amount samples all differ except pointAmount and otherAmount, so most pairs
        // of swapped keys would read wrong values.
        head.gsh("totalAmount", 30, &D::getTotalAmount, &D::setTotalAmount, &D::hasTotalAmount);
        head.gsh("cashAmount", 10, &D::getCashAmount, &D::setCashAmount, &D::hasCashAmount);
        head.gsh("bankAmount", 5, &D::getBankAmount, &D::setBankAmount, &D::hasBankAmount);
        head.gsh("cardAmount", 4, &D::getCardAmount, &D::setCardAmount, &D::hasCardAmount);
        head.gsh("mallAmount", 3, &D::getMallAmount, &D::setMallAmount, &D::hasMallAmount);
        head.gsh("thirdpayAmount", 2.5, &D::getThirdpayAmount, &D::setThirdpayAmount,
            &D::hasThirdpayAmount);
        head.gsh(
            "takeoutAmount", 1.5, &D::getTakeoutAmount, &D::setTakeoutAmount, &D::hasTakeoutAmount);
        head.gsh("otherAmount", 1, &D::getOtherAmount, &D::setOtherAmount, &D::hasOtherAmount);
        head.gsh("ticketAmount", 2, &D::getTicketAmount, &D::setTicketAmount, &D::hasTicketAmount);
        head.gsh("pointAmount", 1, &D::getPointAmount, &D::setPointAmount, &D::hasPointAmount);
        head.gsh("pointUsed", 100, &D::getPointUsed, &D::setPointUsed, &D::hasPointUsed);
        // discountAmount passes only a setter on the payment head.
        head.s("discountAmount", 0.5, &D::setDiscountAmount);
        head.gsh("addPoint", 23, &D::getAddPoint, &D::setAddPoint, &D::hasAddPoint);
    }
    // Runs once per row added in payments_data.
    void payments() { KeyPins::check(); }

    void promotions_data()
    {
        KeyPins::columns();
        using T = RetailCheckoutTryResponse;
        Rows<T> result("RetailCheckoutTryResponse");
        // Every RetailCheckoutTryResponse row passes a getter and a has accessor but no setter.
        result.gh("discountAmount", 2.5, &T::getDiscountAmount, &T::hasDiscountAmount);
        result.gh("promotionInfoList", QJsonArray { object({ { "id", "42" } }) },
            &T::getPromotionInfoList, &T::hasPromotionInfoList);
        // cartItemList is pinned with an array; a null value for this key reads as 0 and counts as
        // absent, as tst_orderrecords shows.
        result.gh("cartItemList", QJsonArray { object({ { "itemId", "10001" } }) },
            &T::getCartItemList, &T::hasCartItemList);
        result.gh("giftItemList", QJsonArray { object({ { "itemId", "10002" } }) },
            &T::getGiftItemList, &T::hasGiftItemList);

        using U = CouponsUseRequest;
        Rows<U> use("CouponsUseRequest");
        // orderId takes the same 18-digit sample as referenceId on the order head.
        use.s("orderId", "880000000000000001", &U::setOrderId);
        // setCouponUseList has a second overload taking QList<QJsonValue>, so a plain member
        // pointer would be ambiguous; the cast picks the QVector<CouponUse> one.
        use.s("couponUseList",
            QJsonArray { object({ { "memberId", "9001" }, { "couponEntityId", "77" } }) },
            static_cast<void (U::*)(const QVector<CouponUse> &)>(&U::setCouponUseList));
        // The entry keys match the object in the couponUseList sample above.
        Rows<CouponUse> entry("CouponUse");
        entry.s("memberId", "9001", &CouponUse::setMemberId);
        entry.s("couponEntityId", "77", &CouponUse::setCouponEntityId);

        using K = PromotionTakeRequest;
        Rows<K> take("PromotionTakeRequest");
        // All four PromotionTakeRequest keys pass only setters.
        take.s("promotionId", "42", &K::setPromotionId);
        take.s("orderId", "880000000000000001", &K::setOrderId);
        take.s("totalAmount", 23.5, &K::setTotalAmount);
        take.s("promotionCost", 2.5, &K::setPromotionCost);

        // ExternalOrder keys start with capitals, and MemberID ends in upper-case ID; a camel-case
        // spelling would not match.
        Rows<ExternalOrder> order("ExternalOrder");
        order.s("OrderNum", "2026030600012", &ExternalOrder::setOrderNum);
        order.s("OrderTime", "2026-03-06 09:08:07", &ExternalOrder::setOrderTime);
        // The MemberID sample is the same text as the member's mobilePhone sample.
        order.s("MemberID", "13800138000", &ExternalOrder::setMemberID);
        order.s("MList", QJsonArray { object({ { "MaterialNum", "6901" }, { "Quantity", 2 } }) },
            &ExternalOrder::setMList);
        // The line keys match the object inside the MList sample above.
        Rows<ExternalOrderLine> orderLine("ExternalOrderLine");
        orderLine.s("MaterialNum", "6901", &ExternalOrderLine::setMaterialNum);
        orderLine.s("Quantity", 2, &ExternalOrderLine::setQuantity);
    }
    // Runs once per row added in promotions_data.
    void promotions() { KeyPins::check(); }

    void terminalDetail_data()
    {
        KeyPins::columns();
        using D = PosDetail;
        Rows<D> detail("PosDetail");
        // Each PosDetail key holds a nested object or array. The sample ids match the rows for
        // Pos, PrintTemplate, PosSetting and the account records further down.
        detail.gh("pos", object({ { "id", "7001" } }), &D::getPos, &D::hasPos);
        detail.gh("shop", object({ { "id", "3001" } }), &D::getShop, &D::hasShop);
        detail.gh("template", object({ { "id", "81" } }), &D::getTemplate, &D::hasTemplate);
        detail.gh("setting", object({ { "id", "91" } }), &D::getSetting, &D::hasSetting);
        detail.gh("location", object({ { "cityName", "杭州" } }), &D::getLocation, &D::hasLocation);
        detail.gh("memberSetting", object({ { "changeCardFee", 5 } }), &D::getMemberSetting,
            &D::hasMemberSetting);
        detail.gh("shopAccountList", QJsonArray { object({ { "capitalAccountId", "4001" } }) },
            &D::getShopAccountList, &D::hasShopAccountList);
        detail.gh("integrationAccountList", QJsonArray { object({ { "id", "5" } }) },
            &D::getIntegrationAccountList, &D::hasIntegrationAccountList);
        detail.gh("orderChannelList", QJsonArray { object({ { "id", "11" } }) },
            &D::getOrderChannelList, &D::hasOrderChannelList);
        detail.gh("memberVocationList", QJsonArray { object({ { "id", "4" } }) },
            &D::getMemberVocationList, &D::hasMemberVocationList);
        detail.gh("requirementList", QJsonArray { object({ { "id", "1" }, { "name", "少冰" } }) },
            &D::getRequirementList, &D::hasRequirementList);
        // There is no plain getter for takeoutList, so the lambda reads the key through
        // getTakeoutById. The id "12" it asks for must match the sample entry, or the rebuilt
        // array will not equal the sample.
        detail.g("takeoutList", QJsonArray { object({ { "id", "12" }, { "code", "meituan" } }) },
            [](const D &d) {
                return QJsonValue(QJsonArray { d.getTakeoutById("12").toJsonObject() });
            });

        Rows<Pos> pos("Pos");
        pos.g("id", "7001", &Pos::getId);
        pos.g("shopId", "3001", &Pos::getShopId);
        pos.g("tenantId", "100", &Pos::getTenantId);
        // dataVersion passes a getter and a has accessor, unlike the other Pos keys.
        pos.gh("dataVersion", "v5", &Pos::getDataVersion, &Pos::hasDataVersion);
        // posNumber is a string sample with a leading zero, so a numeric reading would lose the
        // zero.
        pos.g("posNumber", "01", &Pos::getPosNumber);

        Rows<Shop> shop("Shop");
        shop.g("id", "3001", &Shop::getId);
        shop.g("name", "西湖店", &Shop::getName);
        shop.g("code", "S001", &Shop::getCode);
        shop.g("tenantId", "100", &Shop::getTenantId);
        shop.g("operatingUnitId", "21", &Shop::getOperatingUnitId);

        using T = PrintTemplate;
        Rows<T> receipt("PrintTemplate");
        receipt.g("id", "81", &T::getId);
        receipt.g("qrcodeImageUrl", "http://pics/qr.png", &T::getQrcodeImageUrl);
        receipt.gh(
            "isPrintShopLocation", true, &T::getIsPrintShopLocation, &T::hasIsPrintShopLocation);
        // billBlankLines takes an integer sample; the other template keys take text or bools.
        receipt.gh("billBlankLines", 2, &T::getBillBlankLines, &T::hasBillBlankLines);
        receipt.gh("billTitle", "欢迎光临", &T::getBillTitle, &T::hasBillTitle);
        receipt.gh("billHeader", "谢谢惠顾", &T::getBillHeader, &T::hasBillHeader);
        receipt.gh("isShopNumber", true, &T::getIsShopNumber, &T::hasIsShopNumber);
        receipt.gh("isSalesPersonName", true, &T::getIsSalesPersonName, &T::hasIsSalesPersonName);

        using S = PosSetting;
        Rows<S> setting("PosSetting");
        setting.gh("id", "91", &S::getId, &S::hasId);
        setting.gh("isDivideShift", true, &S::getIsDivideShift, &S::hasIsDivideShift);
        setting.gh("enableEarlyShift", true, &S::getEnableEarlyShift, &S::hasEnableEarlyShift);
        setting.gh("enableSwingShift", true, &S::getEnableSwingShift, &S::hasEnableSwingShift);
        setting.gh("enableNightShift", true, &S::getEnableNightShift, &S::hasEnableNightShift);
        setting.gh(
            "enableOrderChannel", true, &S::getEnableOrderChannel, &S::hasEnableOrderChannel);
        setting.gh("enableRound", true, &S::getEnableRound, &S::hasEnableRound);
        setting.gh("isAutoRound", true, &S::getIsAutoRound, &S::hasIsAutoRound);
        // roundUnit is the only non-bool PosSetting key pinned here.
        setting.gh("roundUnit", "JIAO", &S::getRoundUnit, &S::hasRoundUnit);
        setting.gh("enablePromotion", true, &S::getEnablePromotion, &S::hasEnablePromotion);
        setting.gh("enableMoreTypeReturnAmount", true, &S::getEnableMoreTypeReturnAmount,
            &S::hasEnableMoreTypeReturnAmount);
        setting.gh("enableSalesPerson", true, &S::getEnableSalesPerson, &S::hasEnableSalesPerson);
        setting.gh(
            "enableAuthorization", true, &S::getEnableAuthorization, &S::hasEnableAuthorization);

        using A = ShopLocation;
        Rows<A> location("ShopLocation");
        location.g("countryName", "中国", &A::getCountryName);
        location.g("provinceName", "浙江省", &A::getProvinceName);
        location.g("cityName", "杭州市", &A::getCityName);
        location.g("districtName", "西湖区", &A::getDistrictName);
        location.g("address", "文三路1号", &A::getAddress);

        using MS = MemberSetting;
        Rows<MS> memberSetting("MemberSetting");
        // Both MemberSetting keys take integer samples.
        memberSetting.gh("changeCardFee", 10, &MS::getChangeCardFee, &MS::hasChangeCardFee);
        memberSetting.gh("numberLength", 8, &MS::getNumberLength, &MS::hasNumberLength);

        using C = CapitalAccount;
        Rows<C> account("CapitalAccount");
        account.g("id", "61", &C::getId);
        account.g("capitalAccountId", "4001", &C::getCapitalAccountId);
        account.g("capitalAccountType", "THIRD_PAY", &C::getCapitalAccountType);
        account.g("capitalAccountName", "微信", &C::getCapitalAccountName);
        account.g("integrationAccountId", "5", &C::getIntegrationAccountId);
        // The nested bank object uses the key pinned by the Bank row that follows.
        account.g("bank", object({ { "code", "WECHAT" } }), &C::getBank);
        // This Rows is made and used in one expression, pinning one key for Bank.
        Rows<Bank>("Bank").g("code", "WECHAT", &Bank::getCode);

        using I = IntegrationAccount;
        Rows<I> wallet("IntegrationAccount");
        wallet.g("id", "5", &I::getId);
        wallet.g("appKey", "wallet-key", &I::getAppKey);
        wallet.g("appSecret", "wallet-secret", &I::getAppSecret);
        wallet.g("storeCode", "ST01", &I::getStoreCode);

        // The code sample matches the takeoutList entry in the PosDetail rows.
        Rows<TakeoutPlatform>("TakeoutPlatform").g("code", "meituan", &TakeoutPlatform::getCode);
        using L = CapitalAccountListItem;
        Rows<L> link("CapitalAccountListItem");
        // The id sample equals the capitalAccountId sample of CapitalAccount and of the
        // shopAccountList entry.
        link.gh("id", "4001", &L::getId, &L::hasId);
        link.gh("takeoutId", "12", &L::getTakeoutId, &L::hasTakeoutId);
        link.gh("takeoutName", "美团外卖", &L::getTakeoutName, &L::hasTakeoutName);

        Rows<OrderChannel> channel("OrderChannel");
        // OrderChannel's id is the only key here that also passes a setter.
        channel.gsh("id", "11", &OrderChannel::getId, &OrderChannel::setId, &OrderChannel::hasId);
        channel.gh("name", "堂食", &OrderChannel::getName, &OrderChannel::hasName);
        Rows<Requirement> remark("Requirement");
        remark.g("id", "1", &Requirement::getId);
        remark.g("name", "少冰", &Requirement::getName);
    }
    // Runs once per row added in terminalDetail_data.
    void terminalDetail() { KeyPins::check(); }

    void loginAndRights_data()
    {
        KeyPins::columns();
        using L = PosLoginRequest;
        Rows<L> login("PosLoginRequest");
        login.s("userAccount", "demo", &L::setUserAccount);
        // The same password sample is used for PosLoginRequest, AuthListByLoginRequest, Passport
        // and the transaction password request.
        login.gsh("password", "e14fcd72fc01736928c70c08a0328de5", &L::getPassword, &L::setPassword,
            &L::hasPassword);
        login.s("tenantNumber", "1001", &L::setTenantNumber);

        using B = PosDetailGetByDeviceIdRequest;
        Rows<B> device("PosDetailGetByDeviceIdRequest");
        // The device id sample is 2^64 − 1 written as text, the largest unsigned 64-bit value.
        device.s("deviceId", "18446744073709551615", &B::setDeviceId);
        device.s("token", "device-token", &B::setToken);

        // pageSize takes a string sample, "0", not a number.
        Rows<CouponDefinitionFindRequest>("CouponDefinitionFindRequest")
            .s("pageSize", "0", &CouponDefinitionFindRequest::setPageSize);

        using G = LogCreateRequest;
        Rows<G> log("LogCreateRequest");
        log.s("logTime", "2026-03-06 09:08:07", &G::setLogTime);
        log.s("logType", "LOGIN", &G::setLogType);
        log.s("logLevel", "INFORMATION", &G::setLogLevel);
        log.s("logSource", "POS_CLIENT_1.0.0", &G::setLogSource);
        log.s("businessType", "LOGIN", &G::setBusinessType);
        // businessData takes JSON text as a string value, not a nested object.
        log.s("businessData", "{}", &G::setBusinessData);
        log.s("userId", "5001", &G::setUserId);
        log.s("tenantId", "100", &G::setTenantId);

        using R = AuthListByLoginRequest;
        Rows<R> rights("AuthListByLoginRequest");
        rights.s("userAccount", "boss", &R::setUserAccount);
        rights.s("password", "e14fcd72fc01736928c70c08a0328de5", &R::setPassword);
        rights.s("tenantNumber", "1001", &R::setTenantNumber);
        // result is pinned with an array of strings.
        Rows<AuthListByLoginResponse>("AuthListByLoginResponse")
            .gh("result", QJsonArray { "POS_RETURN", "POS_DISCOUNT" },
                &AuthListByLoginResponse::getResult, &AuthListByLoginResponse::hasResult);
        Rows<ApplicationInfo>("ApplicationInfo")
            .g("applicationCode", "RETAIL_PRO", &ApplicationInfo::getApplicationCode);

        using P = Passport;
        Rows<P> passport("Passport");
        passport.gsh("account", "demo", &P::getAccount, &P::setAccount, &P::hasAccount);
        passport.gsh("password", "e14fcd72fc01736928c70c08a0328de5", &P::getPassword,
            &P::setPassword, &P::hasPassword);
        passport.gsh(
            "tenantNumber", "1001", &P::getTenantNumber, &P::setTenantNumber, &P::hasTenantNumber);
        // userId on Passport passes a getter and a setter but no has accessor.
        passport.gs("userId", "5001", &P::getUserId, &P::setUserId);
        passport.gsh("userName", "张三", &P::getUserName, &P::setUserName, &P::hasUserName);
        passport.g("tenantId", "100", &P::getTenantId);
        // The Passport id is a text sample, unlike the digit-string ids elsewhere.
        passport.gh("id", "session-1", &P::getId, &P::hasId);
        passport.g("tenantName", "示例商户", &P::getTenantName);

        Rows<ClerkFindRequest>("ClerkFindRequest")
            .s("userId", "5001", &ClerkFindRequest::setUserId);
    }
    // Runs once per row added in loginAndRights_data.
    void loginAndRights() { KeyPins::check(); }

    void members_data()
    {
        KeyPins::columns();
        // NativeMember and Member get the same rows from memberRows, so a key spelled differently
        // in either one fails.
        memberRows<NativeMember>("NativeMember");
        memberRows<Member>("Member");

        using V = MemberLevel;
        Rows<V> level("MemberLevel");
        level.g("id", "2", &V::getId);
        level.g("name", "金卡", &V::getName);
        level.g("pricingMethod", "DISCOUNT_RATE", &V::getPricingMethod);
        // memberPrice on a level takes a string sample, "3".
        level.gh("memberPrice", "3", &V::getMemberPrice, &V::hasMemberPrice);
        // The level's discountRate takes the integer sample 95, not a fraction like the order
        // head's 0.9.
        level.gh("discountRate", 95, &V::getDiscountRate, &V::hasDiscountRate);
        level.gh("ruleType", "AMOUNT", &V::getRuleType, &V::hasRuleType);
        level.g("amount", 10, &V::getAmount);
        level.g("point", 1, &V::getPoint);

        Rows<PointRule> points("PointRule");
        points.gh("id", "1", &PointRule::getId, &PointRule::hasId);
        points.g("point", 100, &PointRule::getPoint);
        points.g("amount", 1, &PointRule::getAmount);
        // maxPercent passes a getter only.
        points.g("maxPercent", 50, &PointRule::getMaxPercent);

        Rows<RechargeRule> recharge("RechargeRule");
        recharge.gh("id", "3", &RechargeRule::getId, &RechargeRule::hasId);
        recharge.gh("amount", 100, &RechargeRule::getAmount, &RechargeRule::hasAmount);
        recharge.gh("giftAmount", 10, &RechargeRule::getGiftAmount, &RechargeRule::hasGiftAmount);
        recharge.g("point", 5, &RechargeRule::getPoint);

        Rows<MemberSourceType> source("MemberSourceType");
        source.g("id", "3", &MemberSourceType::getId);
        source.g("name", "门店", &MemberSourceType::getName);
        Rows<MemberVocation> vocation("MemberVocation");
        vocation.g("id", "4", &MemberVocation::getId);
        vocation.g("name", "教师", &MemberVocation::getName);

        Rows<MemberDetail> detail("MemberDetail");
        // MemberDetail repeats balance, point and couponEntityList with samples that differ from
        // the member rows.
        detail.gh("balance", 66.5, &MemberDetail::getBalance, &MemberDetail::hasBalance);
        detail.gh("point", 120, &MemberDetail::getPoint, &MemberDetail::hasPoint);
        detail.gh("couponEntityList", QJsonArray { object({ { "id", "77" } }) },
            &MemberDetail::getCouponEntityList, &MemberDetail::hasCouponEntityList);
        // seqNumber takes the same text that MemberCardCreateRequest uses for cardNumber below.
        Rows<NextMemberNumber>("NextMemberNumber")
            .gh("seqNumber", "M000124", &NextMemberNumber::getSeqNumber,
                &NextMemberNumber::hasSeqNumber);
    }
    // Runs once per row added in members_data.
    void members() { KeyPins::check(); }

    void memberRequests_data()
    {
        KeyPins::columns();
        Rows<MembersSearchRequest> search("MembersSearchRequest");
        search.s("type", "ALL", &MembersSearchRequest::setType);
        search.s("keyword", "13800138000", &MembersSearchRequest::setKeyword);
        using T = TransactionPasswordVerifyRequest;
        Rows<T> verify("TransactionPasswordVerifyRequest");
        verify.s("userId", "6001", &T::setUserId);
        // The transaction password takes the same sample as the login password rows.
        verify.s(
            "transactionPassword", "e14fcd72fc01736928c70c08a0328de5", &T::setTransactionPassword);
        Rows<MemberDetailGetRequest>("MemberDetailGetRequest")
            .s("id", "9001", &MemberDetailGetRequest::setId);
        Rows<MemberCardCreateRequest> card("MemberCardCreateRequest");
        card.s("memberId", "9001", &MemberCardCreateRequest::setMemberId);
        card.s("cardNumber", "M000124", &MemberCardCreateRequest::setCardNumber);

        using R = MemberCardReissueRequest;
        Rows<R> reissue("MemberCardReissueRequest");
        reissue.s("cardNumber", "88000200", &R::setCardNumber);
        reissue.s("memberId", "9001", &R::setMemberId);
        reissue.s("description", "卡丢失", &R::setDescription);
        // isMiss takes a bool sample.
        reissue.s("isMiss", true, &R::setIsMiss);

        using N = MembershipNewRechargeRequest;
        Rows<N> recharge("MembershipNewRechargeRequest");
        recharge.s("memberId", "9001", &N::setMemberId);
        recharge.s("amount", 100, &N::setAmount);
        recharge.s("currencyCode", "CNY", &N::setCurrencyCode);
        // point on a recharge request takes a string sample, "5", with both a getter and a setter,
        // while the member rows use numbers for point.
        recharge.gs("point", "5", &N::getPoint, &N::setPoint);
        recharge.s("giftAmount", 10, &N::setGiftAmount);
        recharge.s("payMethod", "WECHAT", &N::setPayMethod);
        recharge.s("capitalAccountId", "4001", &N::setCapitalAccountId);
        recharge.s("capitalAccountType", "THIRD_PAY", &N::setCapitalAccountType);
        recharge.s("isInvoiced", true, &N::setIsInvoiced);
        recharge.s("shopId", "3001", &N::setShopId);
        recharge.s("shiftType", "EARLY", &N::setShiftType);
        recharge.s("dateId", "20260306", &N::setDateId);
        recharge.s("summary", "充值送券", &N::setSummary);
        recharge.s("paymentTransactionId", "T20260306", &N::setPaymentTransactionId);

        // ids is pinned as a JSON array of strings.
        Rows<MemberFindRequest>("MemberFindRequest")
            .s("ids", QJsonArray { "9001" }, &MemberFindRequest::setIds);
        Rows<NextMemberNumberGetRequest>("NextMemberNumberGetRequest")
            .s("isOnlyRead", true, &NextMemberNumberGetRequest::setIsOnlyRead);
    }
    // Runs once per row added in memberRequests_data.
    void memberRequests() { KeyPins::check(); }

    void coupons_data()
    {
        KeyPins::columns();
        using D = CouponDefinition;
        Rows<D> definition("CouponDefinition");
        definition.gh("id", "66", &D::getId, &D::hasId);
        definition.g("name", "九折券", &D::getName);
        definition.g("belongType", "PRIVATE", &D::getBelongType);
        // The sample is already upper case, the form getProfitType returns in tst_orderrecords.
        definition.g("profitType", "DISCOUNT_PERCENT", &D::getProfitType);
        definition.g("profitQuantity", 90, &D::getProfitQuantity);
        Rows<CouponEntity> entity("CouponEntity");
        entity.g("id", "77", &CouponEntity::getId);
        entity.g("couponDefinitionId", "66", &CouponEntity::getCouponDefinitionId);
        Rows<CouponEntityFindRequest> find("CouponEntityFindRequest");
        // ids on the entity lookup is an array of strings, like MemberFindRequest's ids.
        find.s("ids", QJsonArray { "880012" }, &CouponEntityFindRequest::setIds);
        find.s("isAvailable", true, &CouponEntityFindRequest::setIsAvailable);
    }
    // Runs once per row added in coupons_data.
    void coupons() { KeyPins::check(); }

    void goods_data()
    {
        KeyPins::columns();
        using I = ItemForRetail;
        Rows<I> r("ItemForRetail");
        // The identity and text keys of ItemForRetail pass only setters.
        r.s("id", "10001", &I::setId);
        r.s("number", "6901234567890", &I::setNumber);
        r.s("name", "矿泉水", &I::setName);
        r.s("shortName", "水", &I::setShortName);
        r.s("uom", "瓶", &I::setUom);
        r.s("categoryId", "101", &I::setCategoryId);
        r.s("productId", "20001", &I::setProductId);
        r.gsh("specCode", "500ml", &I::getSpecCode, &I::setSpecCode, &I::hasSpecCode);
        r.gsh("specName", "500毫升", &I::getSpecName, &I::setSpecName, &I::hasSpecName);
        r.gsh("pricingMethod", "WEIGHT", &I::getPricingMethod, &I::setPricingMethod,
            &I::hasPricingMethod);
        // pricingQom and pricingUom pass a getter and a setter but no has accessor.
        r.gs("pricingQom", 0.5, &I::getPricingQom, &I::setPricingQom);
        r.gs("pricingUom", "千克", &I::getPricingUom, &I::setPricingUom);
        r.gsh("retailPrice", 3.5, &I::getRetailPrice, &I::setRetailPrice, &I::hasRetailPrice);
        r.s("memberPrice1", 3.1, &I::setMemberPrice1);
        r.s("memberPrice2", 3.2, &I::setMemberPrice2);
        r.s("memberPrice3", 3.3, &I::setMemberPrice3);
        r.s("memberPrice4", 3.4, &I::setMemberPrice4);
        r.s("memberPrice5", 3.5, &I::setMemberPrice5);
        r.gsh("enableAmountBuy", true, &I::getEnableAmountBuy, &I::setEnableAmountBuy,
            &I::hasEnableAmountBuy);
        r.gsh("enablePointBuy", true, &I::getEnablePointBuy, &I::setEnablePointBuy,
            &I::hasEnablePointBuy);
        r.gsh("enableMixBuy", true, &I::getEnableMixBuy, &I::setEnableMixBuy, &I::hasEnableMixBuy);
        r.gsh(
            "pointBuyValue", 12, &I::getPointBuyValue, &I::setPointBuyValue, &I::hasPointBuyValue);
        r.gsh("mixBuyAmount", 5.5, &I::getMixBuyAmount, &I::setMixBuyAmount, &I::hasMixBuyAmount);
        r.gsh("mixBuyPoint", 50, &I::getMixBuyPoint, &I::setMixBuyPoint, &I::hasMixBuyPoint);
        r.s("tagWord", "新品", &I::setTagWord);
        // The tag colours are text samples such as "#FFFFFF", stored as strings.
        r.s("tagColor", "#FFFFFF", &I::setTagColor);
        r.s("tagWordBackColor", "#FF0000", &I::setTagWordBackColor);
        r.s("pictureId", "50003", &I::setPictureId);
        r.s("pictureUrl", "http://pics/50003.png", &I::setPictureUrl);
        // Keys of the cloud's goods records that only the goods synchronisation reads.
        r.gs("bottomDiscount", 0.7, &I::getBottomDiscount, &I::setBottomDiscount);
        // brandName through py pass only getters.
        r.g("brandName", "农夫", &I::getBrandName);
        r.g("placeOfOrigin", "浙江", &I::getPlaceOfOrigin);
        r.g("isActive", true, &I::getIsActive);
        r.g("pinyin", "KUANGQUANSHUI", &I::getPinyin);
        r.g("py", "KQS", &I::getPy);
    }
    // Runs once per row added in goods_data.
    void goods() { KeyPins::check(); }

    // The goods record rebuilt from a POS_ITEM row: which column fills which key.
    void goodsFromRow_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // Each row is named after its column. The column and key names are converted as Latin-1,
        // while the cell text is converted as UTF-8 because several samples hold Chinese text.
        const auto row
            = [](const char *column, const char *text, const char *key, const QJsonValue &value) {
                  QTest::newRow(column) << QString::fromLatin1(column) << QString::fromUtf8(text)
                                        << QString::fromLatin1(key) << value;
              };
        // Several column names differ from the keys they fill, as ITEM_CATEGORY_ID does from
        // categoryId and UNIT_PRICE from retailPrice.
        row("ITEM_CATEGORY_ID", "101", "categoryId", "101");
        row("NAME", "矿泉水", "name", "矿泉水");
        row("SHORT_NAME", "水", "shortName", "水");
        // The price text "3.50" must become the JSON number 3.5, not stay a string.
        row("UNIT_PRICE", "3.50", "retailPrice", 3.5);
        row("NUMBER", "6901234567890", "number", "6901234567890");
        row("PRODUCT_ID", "20001", "productId", "20001");
        row("UOM", "瓶", "uom", "瓶");
        row("TAGCOLOR", "#FFFFFF", "tagColor", "#FFFFFF");
        row("TAGWORD", "新品", "tagWord", "新品");
        row("TAGWORDBACKCOLOR", "#FF0000", "tagWordBackColor", "#FF0000");
        row("MEMBER_PRICE1", "3.1", "memberPrice1", 3.1);
        row("MEMBER_PRICE2", "3.2", "memberPrice2", 3.2);
        row("MEMBER_PRICE3", "3.3", "memberPrice3", 3.3);
        row("MEMBER_PRICE4", "3.4", "memberPrice4", 3.4);
        row("MEMBER_PRICE5", "3.5", "memberPrice5", 3.5);
        row("PICTURE_ID", "50003", "pictureId", "50003");
        row("PICTURE_URL", "http://pics/50003.png", "pictureUrl", "http://pics/50003.png");
        row("SPEC_CODE", "500ml", "specCode", "500ml");
        row("SPEC_NAME", "500毫升", "specName", "500毫升");
        // Point and amount columns become numbers: "12" becomes 12 and "5.5" becomes 5.5.
        row("POINT_BUY_VALUE", "12", "pointBuyValue", 12);
        row("MIX_BUY_AMOUNT", "5.5", "mixBuyAmount", 5.5);
        row("MIX_BUY_POINT", "50", "mixBuyPoint", 50);
        // The flag columns hold "1" and must become the JSON bool true.
        row("ENABLE_POINT_BUY", "1", "enablePointBuy", true);
        row("ENABLE_AMOUNT_BUY", "1", "enableAmountBuy", true);
        row("ENABLE_MIX_BUY", "1", "enableMixBuy", true);
        row("PRICING_METHOD", "WEIGHT", "pricingMethod", "WEIGHT");
        row("PRICING_QOM", "0.5", "pricingQom", 0.5);
        row("PRICING_UOM", "千克", "pricingUom", "千克");
    }
    void goodsFromRow()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The input row holds ITEM_ID and the one column under test, so each row checks a single
        // mapping.
        const ItemForRetail item
            = itemFromRow(QJsonObject { { "ITEM_ID", "10001" }, { column, text } });
        // The whole object is compared, so ITEM_ID must become id and no other key may appear. The
        // extra parentheses keep the commas inside the braces from splitting the macro arguments.
        QCOMPARE(item.toJsonObject(), (QJsonObject { { "id", "10001" }, { key, value } }));
    }
};

POS_TEST_GUILESS_MAIN(TestRecordKeys)
#include "tst_recordkeys.moc"
