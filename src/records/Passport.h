// The user logged in on the till: the cloud's passport object, plus the account and password
// digest the client adds for a silent new login. Every key holds text.
#pragma once

#include "records/ApiObject.h"

class Passport : public ApiObject
{
public:
    POS_API_OBJECT(Passport)
    POS_TEXT_FIELD(Id, "id") // the API session
    POS_TEXT_FIELD(UserId, "userId")
    POS_TEXT_FIELD(UserName, "userName")
    POS_TEXT_FIELD(TenantId, "tenantId")
    POS_TEXT_FIELD(TenantNumber, "tenantNumber")
    POS_TEXT_FIELD(TenantName, "tenantName")
    POS_TEXT_FIELD(Account, "account") // the account text before its last "@"
    POS_TEXT_FIELD(Password, "password") // MD5 digest, never the password itself
};
