// Login, terminal, coupon, application, log and rights requests with their small replies, and the
// clerk records. Passwords travel only as their MD5 digest (32 lower-case hexadecimal digits).
#pragma once

#include "records/RecordFields.h"

class PosLoginRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PosLoginRequest, "api.pos.pos.login")
    POS_TEXT_FIELD(UserAccount, "userAccount") // the account text before its last "@"
    POS_TEXT_FIELD(Password, "password")
    POS_TEXT_FIELD(TenantNumber, "tenantNumber") // the account text after its last "@"
};

class PosDetailGetByDeviceIdRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PosDetailGetByDeviceIdRequest, "api.pos.posDetail.getByDeviceId")
    POS_TEXT_FIELD(DeviceId, "deviceId")
    POS_TEXT_FIELD(Token, "token")
};

class CouponDefinitionFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(CouponDefinitionFindRequest, "api.pos.promotion.couponDefinition.find")
    POS_VALUE_FIELD(PageSize, "pageSize")
};

class ApplicationAllListByUserIdGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(
        ApplicationAllListByUserIdGetRequest, "api.pos.security.applicationAllListByUserId.get")
};

class LogCreateRequest : public ApiRequest
{
public:
    POS_API_REQUEST(LogCreateRequest, "api.pos.log.create")
    POS_TEXT_FIELD(LogTime, "logTime")
    POS_TEXT_FIELD(LogType, "logType")
    POS_TEXT_FIELD(LogLevel, "logLevel")
    POS_TEXT_FIELD(LogSource, "logSource")
    POS_TEXT_FIELD(BusinessType, "businessType")
    POS_TEXT_FIELD(BusinessData, "businessData")
    POS_TEXT_FIELD(UserId, "userId")
    POS_TEXT_FIELD(TenantId, "tenantId")
};

class AuthListByLoginRequest : public ApiRequest
{
public:
    POS_API_REQUEST(AuthListByLoginRequest, "api.pos.authListByLogin.get")
    POS_TEXT_FIELD(UserAccount, "userAccount")
    POS_TEXT_FIELD(Password, "password")
    POS_TEXT_FIELD(TenantNumber, "tenantNumber")
};

class AuthListByLoginResponse : public ApiObject
{
public:
    POS_API_OBJECT(AuthListByLoginResponse)
    POS_TEXT_LIST_FIELD(Result, "result") // right codes
};

class ApplicationInfo : public ApiObject
{
public:
    POS_API_OBJECT(ApplicationInfo)
    POS_TEXT_FIELD(ApplicationCode, "applicationCode")
};

// A sales clerk of the shop. Keeps every key of the cloud's record, read or not, so that an
// update can send them back.
class Clerk : public ApiObject
{
public:
    POS_API_OBJECT(Clerk)
    POS_TEXT_FIELD(UserId, "userId")
    POS_TEXT_FIELD(UserName, "userName")
    POS_BOOL_FIELD(IsSalesman, "isSalesman") // enabled for sales
};

class ClerkFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(ClerkFindRequest, "api.pos.humanresource.clerk.find")
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_TEXT_FIELD(UserId, "userId") // only to ask about one user
    POS_INT_FIELD(PageNumber, "pageNumber")
    POS_INT_FIELD(PageSize, "pageSize") // 0 (with "pageNumber" 0): every clerk
};

// Registers a new clerk of the shop. The reply's "idList" is empty when the account exists.
class ClerkAddRequest : public ApiRequest
{
public:
    POS_API_REQUEST(ClerkAddRequest, "api.pos.clerk.add")
    POS_TEXT_FIELD(Account, "account")
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(Email, "email")
    POS_TEXT_FIELD(ShopId, "shopId")
};

// Enables or disables a clerk. The cloud takes the clerk's whole record back, so the request starts
// as every key the search gave and only "isSalesman" is replaced.
class ClerkUpdateRequest : public ApiRequest
{
public:
    explicit ClerkUpdateRequest(const QJsonObject &clerk)
        : ApiRequest(clerk)
    {
        method = methodName();
    }
    static QString methodName() { return QStringLiteral("api.pos.clerk.update"); }
    POS_BOOL_FIELD(IsSalesman, "isSalesman")
};
