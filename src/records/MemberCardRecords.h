// Requests of the member search's card actions and history lists, and the row of the balance
// history.
#pragma once

#include "records/RecordFields.h"

// Holds a member's card after the member reported it lost.
class MemberCardHoldRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberCardHoldRequest, "api.pos.membership.memberCard.hold")
    POS_TEXT_FIELD(MemberId, "memberId")
};

// Activates a held card again.
class MemberCardActiveRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberCardActiveRequest, "api.pos.membership.memberCard.active")
    POS_TEXT_FIELD(MemberId, "memberId")
};

// The verification code the cloud holds for a phone number.
class VerificationCodeFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(VerificationCodeFindRequest, "api.pos.security.verificationCode.find")
    POS_TEXT_FIELD(Object, "object") // the phone number
    POS_TEXT_FIELD(Type, "type") // always "SHORT_MOBILE"
};

// One page of a member's orders; the balance history sends the same keys under its own method.
class MemberOrderHistoryGetRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MemberOrderHistoryGetRequest, "api.pos.retail.memberOrderHistory.get")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_INT_FIELD(PageNumber, "pageNumber")
    POS_INT_FIELD(PageSize, "pageSize")
};

class PointTransactionsSearchRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PointTransactionsSearchRequest, "api.pos.membership.pointTransactions.search")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_INT_FIELD(PageNumber, "pageNumber")
    POS_INT_FIELD(PageSize, "pageSize")
};

// One row of a member's balance history. The amounts are read as the numbers they are: the list
// shows a change only above a small threshold.
class RechargeTransaction : public ApiObject
{
public:
    POS_API_OBJECT(RechargeTransaction)
    POS_TEXT_FIELD(TransactionTime, "transactionTime") // milliseconds since 1970, as text
    POS_NUMBER_FIELD(Debit, "debit")
    POS_NUMBER_FIELD(Credit, "credit")
    POS_NUMBER_FIELD(Balance, "balance")
    POS_TEXT_FIELD(SourceType, "sourceType") // "ORDER", "RECHARGE", "ADJUSTMENT"
    POS_BOOL_FIELD(IsInvoiced, "isInvoiced")
    POS_TEXT_FIELD(Summary, "summary")
};
