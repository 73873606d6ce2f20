// Terminal detail records: the terminal, its shop, the receipt template, the shop's switches,
// capital accounts, wallet credentials, order channels, take-out platforms and line remarks, as
// the cloud describes them at login. The application object holds one PosDetail for the session.
#pragma once

#include "records/MemberRecords.h"

class Pos : public ApiObject
{
public:
    POS_API_OBJECT(Pos)
    POS_TEXT_FIELD(Id, "id") // worker value of record ids
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_TEXT_FIELD(TenantId, "tenantId")
    POS_TEXT_FIELD(DataVersion, "dataVersion")
    POS_TEXT_FIELD(PosNumber, "posNumber")
};

class Shop : public ApiObject
{
public:
    POS_API_OBJECT(Shop)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(Code, "code")
    POS_TEXT_FIELD(TenantId, "tenantId")
    POS_TEXT_FIELD(OperatingUnitId, "operatingUnitId")
};

// The receipt template. Receipt layouts read its other switches from the JSON object itself.
class PrintTemplate : public ApiObject
{
public:
    POS_API_OBJECT(PrintTemplate)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(QrcodeImageUrl, "qrcodeImageUrl")
    POS_BOOL_FIELD(IsPrintShopLocation, "isPrintShopLocation")
    POS_INT_FIELD(BillBlankLines, "billBlankLines")
    POS_TEXT_FIELD(BillTitle, "billTitle")
    POS_TEXT_FIELD(BillHeader, "billHeader")
    POS_BOOL_FIELD(IsShopNumber, "isShopNumber")
    POS_BOOL_FIELD(IsSalesPersonName, "isSalesPersonName")
};

// The shop's switches for this terminal; a missing switch is off.
class PosSetting : public ApiObject
{
public:
    POS_API_OBJECT(PosSetting)
    POS_TEXT_FIELD(Id, "id")
    POS_BOOL_FIELD(IsDivideShift, "isDivideShift")
    POS_BOOL_FIELD(EnableEarlyShift, "enableEarlyShift")
    POS_BOOL_FIELD(EnableSwingShift, "enableSwingShift")
    POS_BOOL_FIELD(EnableNightShift, "enableNightShift")
    POS_BOOL_FIELD(EnableOrderChannel, "enableOrderChannel")
    POS_BOOL_FIELD(EnableRound, "enableRound")
    POS_BOOL_FIELD(IsAutoRound, "isAutoRound")
    POS_TEXT_FIELD(RoundUnit, "roundUnit") // "YUAN", "JIAO" or "FEN"
    POS_BOOL_FIELD(EnablePromotion, "enablePromotion")
    POS_BOOL_FIELD(EnableMoreTypeReturnAmount, "enableMoreTypeReturnAmount")
    POS_BOOL_FIELD(EnableSalesPerson, "enableSalesPerson")
    POS_BOOL_FIELD(EnableAuthorization, "enableAuthorization")
};

class ShopLocation : public ApiObject
{
public:
    POS_API_OBJECT(ShopLocation)
    POS_TEXT_FIELD(CountryName, "countryName")
    POS_TEXT_FIELD(ProvinceName, "provinceName")
    POS_TEXT_FIELD(CityName, "cityName")
    POS_TEXT_FIELD(DistrictName, "districtName")
    POS_TEXT_FIELD(Address, "address")
};

// Member options; the member dialogs read its keys.
class MemberSetting : public ApiObject
{
public:
    POS_API_OBJECT(MemberSetting)
    // What replacing a member's card costs; only shown, the cloud books it. A shop without it
    // has not set up card changes.
    POS_MONEY_FIELD(ChangeCardFee, "changeCardFee")
    // The most characters a new card number may have; 0 (also for a value that is not a whole
    // number) sets no limit.
    POS_INT_FIELD(NumberLength, "numberLength")
};

class Bank : public ApiObject
{
public:
    POS_API_OBJECT(Bank)
    POS_TEXT_FIELD(Code, "code") // "ALIPAY" / "WECHAT" on wallet accounts
};

// One of the shop's capital accounts: the account a payment kind is booked to.
class CapitalAccount : public ApiObject
{
public:
    POS_API_OBJECT(CapitalAccount)
    POS_FROM_JSON_ARRAY(CapitalAccount)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(CapitalAccountId, "capitalAccountId")
    POS_TEXT_FIELD(CapitalAccountType, "capitalAccountType")
    POS_TEXT_FIELD(CapitalAccountName, "capitalAccountName")
    POS_TEXT_FIELD(IntegrationAccountId, "integrationAccountId")
    POS_RECORD_FIELD(Bank, Bank, "bank")
};

// The shop's credentials at the wallet payment service.
class IntegrationAccount : public ApiObject
{
public:
    POS_API_OBJECT(IntegrationAccount)
    POS_FROM_JSON_ARRAY(IntegrationAccount)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(AppKey, "appKey")
    POS_TEXT_FIELD(AppSecret, "appSecret")
    POS_TEXT_FIELD(StoreCode, "storeCode")
};

class TakeoutPlatform : public ApiObject
{
public:
    POS_API_OBJECT(TakeoutPlatform)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Code, "code")
};

// Links a capital account ("id") to the take-out platform it pays through.
class CapitalAccountListItem : public ApiObject
{
public:
    POS_API_OBJECT(CapitalAccountListItem)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(TakeoutId, "takeoutId")
    POS_TEXT_FIELD(TakeoutName, "takeoutName")
};

class OrderChannel : public ApiObject
{
public:
    POS_API_OBJECT(OrderChannel)
    POS_FROM_JSON_ARRAY(OrderChannel)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
};

// A remark an order line can carry.
class Requirement : public ApiObject
{
public:
    POS_API_OBJECT(Requirement)
    POS_TEXT_FIELD(Id, "id")
    POS_TEXT_FIELD(Name, "name")
};

class PosDetail : public ApiObject
{
public:
    POS_API_OBJECT(PosDetail)
    POS_RECORD_FIELD(Pos, Pos, "pos")
    POS_RECORD_FIELD(Shop, Shop, "shop")
    POS_RECORD_FIELD(PrintTemplate, Template, "template")
    POS_RECORD_FIELD(PosSetting, Setting, "setting")
    POS_RECORD_FIELD(ShopLocation, Location, "location")
    POS_RECORD_FIELD(MemberSetting, MemberSetting, "memberSetting")
    POS_RECORD_LIST_FIELD(CapitalAccount, ShopAccountList, "shopAccountList")
    POS_RECORD_LIST_FIELD(IntegrationAccount, IntegrationAccountList, "integrationAccountList")
    POS_RECORD_LIST_FIELD(OrderChannel, OrderChannelList, "orderChannelList")
    POS_RECORD_LIST_FIELD(MemberVocation, MemberVocationList, "memberVocationList")
    POS_RECORD_LIST_FIELD(Requirement, RequirementList, "requirementList")

    // The first platform of "takeoutList" whose "id" text equals id exactly; an empty record when
    // none does.
    TakeoutPlatform getTakeoutById(const QString &id) const;
    // The wallet credentials of a capital account's "integrationAccountId": the only entry of
    // "integrationAccountList" when there is exactly one (whatever its id), else the first entry
    // whose "id" text equals id; an empty record when none does.
    IntegrationAccount getIntegrationAccount(const QString &id) const;
};
