// Member records: the member of a sale with its level, points rule and coupons, the rules and
// lists the member dialogs show, and the replies of the member detail and next-number calls.
#pragma once

#include "records/CouponRecords.h"

#include <QJsonArray>

class MemberLevel : public ApiObject
{
public:
    POS_API_OBJECT(MemberLevel)
    POS_FROM_JSON_ARRAY(MemberLevel)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(PricingMethod, "pricingMethod") // "MEMBER_PRICE" or "DISCOUNT_RATE"
    POS_TEXT_FIELD(MemberPrice, "memberPrice") // "1" .. "5": which goods member price applies
    POS_NUMBER_FIELD(DiscountRate, "discountRate") // percent of the list price
    POS_TEXT_FIELD(RuleType, "ruleType") // "AMOUNT" or "TIME"
    POS_MONEY_FIELD(Amount, "amount")
    POS_NUMBER_FIELD(Point, "point")
};

class PointRule : public ApiObject
{
public:
    POS_API_OBJECT(PointRule)
    POS_TEXT_FIELD(Id, "id")
    POS_NUMBER_FIELD(Point, "point")
    POS_MONEY_FIELD(Amount, "amount")
    POS_RAW_FIELD(MaxPercent, "maxPercent") // its user reads it as a whole number, 0 by default
};

class RechargeRule : public ApiObject
{
public:
    POS_API_OBJECT(RechargeRule)
    POS_TEXT_FIELD(Id, "id")
    POS_MONEY_FIELD(Amount, "amount")
    POS_MONEY_FIELD(GiftAmount, "giftAmount")
    POS_NUMBER_FIELD(Point, "point")
};

// An id and a name: the entries of the member form's source-type and vocation lists.
class MemberSourceType : public ApiObject
{
public:
    POS_API_OBJECT(MemberSourceType)
    POS_FROM_JSON_ARRAY(MemberSourceType)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
};

class MemberVocation : public ApiObject
{
public:
    POS_API_OBJECT(MemberVocation)
    POS_FROM_JSON_ARRAY(MemberVocation)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
};

// The member of a sale. An empty record stands for no member.
class NativeMember : public ApiObject
{
public:
    POS_API_OBJECT(NativeMember)
    POS_FROM_JSON_ARRAY(NativeMember)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(UserId, "userId")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(MobilePhone, "mobilePhone")
    POS_TEXT_FIELD(Email, "email")
    POS_TEXT_FIELD(CardNumber, "cardNumber")
    POS_TEXT_FIELD(Sex, "sex")
    POS_INT_FIELD(BirthYear, "birthYear")
    POS_INT_FIELD(BirthMonth, "birthMonth")
    POS_INT_FIELD(BirthDate, "birthDate")
    POS_TEXT_FIELD(BirthdateType, "birthdateType") // "GREGORIAN" or "LUNAR"
    POS_TEXT_FIELD(PaperType, "paperType")
    POS_TEXT_FIELD(PaperNumber, "paperNumber")
    POS_TEXT_FIELD(LevelId, "levelId")
    POS_TEXT_FIELD(LevelName, "levelName")
    POS_TEXT_FIELD(SourceTypeId, "sourceTypeId")
    POS_TEXT_FIELD(VocationId, "vocationId")
    POS_TEXT_FIELD(LocationId, "locationId")
    POS_TEXT_FIELD(Remark, "remark")
    POS_BOOL_FIELD(IsActive, "isActive")
    POS_BOOL_FIELD(IsOpenCard, "isOpenCard")
    POS_BOOL_FIELD(IsCardActive, "isCardActive")
    POS_BOOL_FIELD(IsCardHold, "isCardHold")
    POS_MONEY_FIELD(Balance, "balance")
    POS_NUMBER_FIELD(Point, "point")
    POS_MONEY_FIELD(RemainBalance, "remainBalance")
    POS_NUMBER_FIELD(RemainPoint, "remainPoint")
    POS_MONEY_FIELD(RechargeAmount, "rechargeAmount")
    POS_NUMBER_FIELD(AddPoint, "addPoint")
    POS_TEXT_FIELD(RechargeType, "rechargeType")
    POS_BOOL_FIELD(IsNewCreateMember, "isNewCreateMember")
    POS_RECORD_FIELD(MemberLevel, Level, "level")
    POS_RECORD_FIELD(PointRule, PointRule, "pointRule")

    POS_HAS_FIELD(CouponEntityList, "couponEntityList")
    QVector<CouponEntity> getCouponEntityList() const;
    // An empty list leaves the coupons already held.
    void setCouponEntityList(const QVector<CouponEntity> &coupons);
    // The member's coupons as they stand now: an empty list empties them.
    void replaceCouponEntityList(const QVector<CouponEntity> &coupons);
};

// The member as the member dialogs and held orders hold it.
class Member : public NativeMember
{
public:
    explicit Member(const QString &text = QString())
        : NativeMember(text)
    { }
    Member(const QJsonObject &object)
        : NativeMember(object)
    { }
};

class MemberDetail : public ApiObject
{
public:
    POS_API_OBJECT(MemberDetail)
    POS_MONEY_FIELD(Balance, "balance")
    POS_NUMBER_FIELD(Point, "point")
    POS_RECORD_LIST_FIELD(CouponEntity, CouponEntityList, "couponEntityList")
};

class NextMemberNumber : public ApiObject
{
public:
    POS_API_OBJECT(NextMemberNumber)
    POS_TEXT_FIELD(SeqNumber, "seqNumber")
};

// The members of a search reply ("result") whose "mobilePhone" contains the keyword, or else whose
// "cardNumber" does (plain, case-sensitive, blanks included), in reply order: what a typed member
// text finds.
QVector<NativeMember> membersMatching(const QJsonArray &result, const QString &keyword);
