// Coupon records: what a kind of coupon gives (definition), one issued coupon (entity), and the
// lookup of a bearer coupon by its number.
#pragma once

#include "records/RecordFields.h"

class CouponDefinition : public ApiObject
{
public:
    POS_API_OBJECT(CouponDefinition)
    POS_JSON_ACCESS
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(BelongType, "belongType")
    POS_NUMBER_FIELD(ProfitQuantity, "profitQuantity")

    // The benefit kind in upper case, whatever case the cloud sent it in.
    POS_HAS_FIELD(ProfitType, "profitType")
    QString getProfitType() const;
    void setProfitType(const QString &value);
};

class CouponEntity : public ApiObject
{
public:
    POS_API_OBJECT(CouponEntity)
    POS_JSON_ACCESS
    POS_FROM_JSON_ARRAY(CouponEntity)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(CouponDefinitionId, "couponDefinitionId")
};

class CouponEntityFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(CouponEntityFindRequest, "api.pos.promotion.couponEntity.find")
    POS_TEXT_LIST_FIELD(Ids, "ids")
    POS_BOOL_FIELD(IsAvailable, "isAvailable")
};

// Decimal text of the value taken as unsigned 64 bits after sign extension: -1 gives
// "18446744073709551615". Coupon buttons are named by it.
QString idToString(int value);
