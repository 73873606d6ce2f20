// What local storage takes from the rest of the till: where "pos.db" lives and its key, new record
// ids, the logged-in user, and the terminal and goods records that some reads return. Storage asks
// for these here only, so that each has one place to be connected to its owner.
#pragma once

#include "api/ApiObject.h"

#include <QJsonObject>
#include <QString>

// "pos.db" in the application directory.
QString posDbPath();

// The key to open "pos.db" with: empty while the file is plain. This build has no page codec, so
// every file is plain.
QString posDbKey();

// A new record id as decimal text, for rows that need one.
QString newRecordId();

// The logged-in user's id as decimal text; empty before a login.
QString loggedInUserId();

// The terminal record kept under 'posDetail'.
class PosDetailRecord : public ApiObject
{
public:
    POS_API_OBJECT(PosDetailRecord)
};

// The goods record of one goods row, with the accessors of the keys that a goods row fills.
class GoodsRecord : public ApiObject
{
public:
    POS_API_OBJECT(GoodsRecord)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(CategoryId, "categoryId")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(Number, "number")
    POS_NUMBER_FIELD(RetailPrice, "retailPrice")
    POS_NUMBER_FIELD(MemberPrice1, "memberPrice1")
    POS_BOOL_FIELD(EnableAmountBuy, "enableAmountBuy")
    POS_TEXT_FIELD(PricingMethod, "pricingMethod")
    POS_NUMBER_FIELD(PricingQom, "pricingQom")
    POS_TEXT_FIELD(PricingUom, "pricingUom")
    POS_NUMBER_FIELD(BottomDiscount, "bottomDiscount")
};

// The goods record of a goods row (column name to text, as the goods queries deliver it).
GoodsRecord goodsRecordFromRow(const QJsonObject &row);
