// Requests that read and change members in the cloud. Replies are read as the member records of
// MemberRecords.h.
#pragma once

#include "records/MemberRecords.h"

class MembersSearchRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MembersSearchRequest, "api.pos.membership.members.search")
    POS_TEXT_FIELD(Type, "type") // always "ALL"
    POS_TEXT_FIELD(Keyword, "keyword")
};

class TransactionPasswordVerifyRequest : public ApiRequest
{
public:
    POS_API_REQUEST(TransactionPasswordVerifyRequest, "api.pos.security.transactionPassword.verify")
    POS_TEXT_FIELD(UserId, "userId")
    POS_TEXT_FIELD(TransactionPassword, "transactionPassword") // MD5 digest, lower-case hex

    // Sent in place of a digest to learn whether the member has a transaction password at all:
    // the cloud refuses it with "密码不正确" only when one is set.
    static QString probePassword()
    {
        return QStringLiteral("{3A7C1B04-88E2-4D6F-9C15-70B2AF4E8D61}");
    }
    // The cloud's refusal of a password that is not the member's.
    static QString wrongPasswordMessage() { return QStringLiteral("密码不正确"); }

    // What a reply says of the password sent (the probe value or a digest). Every caller reads
    // the reply through here, so that the log-in and the password dialog agree on it.
    enum class Verdict {
        Accepted, // {"verifyResult": true}; for the probe: the member has no password
        Refused, // {"verifyResult": false} or the refusal "密码不正确": not the member's password
        Unknown // anything else: no answer, another refusal, a reply of another shape
    };
    // code and errorMessage are the API client's result and failure text, response the reply
    // object of a success.
    static Verdict judge(int code, const QString &errorMessage, const QJsonObject &response);
};

class PointRuleGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PointRuleGetRequest, "api.pos.membership.pointRule.get")
};

class MemberLevelListGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberLevelListGetRequest, "api.pos.membership.memberLevelList.get")
};

class MemberDetailGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberDetailGetRequest, "api.pos.memberDetail.get")
    POS_TEXT_FIELD(Id, "id")
};

class MemberCardCreateRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberCardCreateRequest, "api.pos.membership.memberCard.create")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_TEXT_FIELD(CardNumber, "cardNumber")
};

// Replaces a member's card by a new number. It carries no fee: the cloud books it unless the change
// was the operator's error.
class MemberCardReissueRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberCardReissueRequest, "api.pos.membership.memberCard.reissue")
    POS_TEXT_FIELD(CardNumber, "cardNumber")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_TEXT_FIELD(Description, "description")
    POS_BOOL_FIELD(IsMiss, "isMiss") // the operator's error: no fee
};

class MembershipNewRechargeRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MembershipNewRechargeRequest, "api.pos.membership.newRecharge")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_MONEY_FIELD(Amount, "amount")
    POS_TEXT_FIELD(CurrencyCode, "currencyCode")
    POS_TEXT_FIELD(Point, "point") // the points as the dialog shows them
    POS_MONEY_FIELD(GiftAmount, "giftAmount")
    POS_TEXT_FIELD(PayMethod, "payMethod")
    POS_TEXT_FIELD(CapitalAccountId, "capitalAccountId")
    POS_TEXT_FIELD(CapitalAccountType, "capitalAccountType")
    POS_BOOL_FIELD(IsInvoiced, "isInvoiced")
    POS_TEXT_FIELD(ShopId, "shopId")
    POS_TEXT_FIELD(ShiftType, "shiftType")
    POS_TEXT_FIELD(DateId, "dateId")
    POS_TEXT_FIELD(Summary, "summary")
    POS_TEXT_FIELD(PaymentTransactionId, "paymentTransactionId")
};

class MemberBalanceGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberBalanceGetRequest, "api.pos.membership.memberBalance.get")
    POS_TEXT_FIELD(MemberId, "memberId")
};

class MemberPointGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberPointGetRequest, "api.pos.membership.memberPoint.get")
    POS_TEXT_FIELD(MemberId, "memberId")
};

class MemberFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberFindRequest, "api.pos.membership.member.find")
    POS_TEXT_LIST_FIELD(Ids, "ids")
};

class NextMemberNumberGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(NextMemberNumberGetRequest, "api.pos.nextMemberNumber.get")
    POS_BOOL_FIELD(IsOnlyRead, "isOnlyRead")
};

class UserTransactionPasswordUpdateRequest : public ApiRequest
{
public:
    POS_API_REQUEST(
        UserTransactionPasswordUpdateRequest, "api.pos.security.userTransactionPassword.update")
    POS_TEXT_FIELD(TenantId, "tenantId")
    POS_TEXT_FIELD(Id, "id") // the member's user id
    POS_TEXT_FIELD(TransactionPassword, "transactionPassword") // MD5 digest, lower-case hex
};

class MemberCardIsExistCheckRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberCardIsExistCheckRequest, "api.pos.membership.memberCardIsExist.check")
    POS_TEXT_FIELD(CardNumber, "cardNumber")
};

class RechargeRuleGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(RechargeRuleGetRequest, "api.pos.membership.rechargeRule.get")
};

class MemberSourceTypeListGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberSourceTypeListGetRequest, "api.pos.membership.memberSourceTypeList.get")
};
