// Payment records: one payment line of an order and the payment head with the totals per kind.
// Which kinds and methods there are, and how they pair, is the payment-kind table's
// (orders/PaymentKinds.h).
#pragma once

#include "records/RecordFields.h"

class PaymentLineCreateRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PaymentLineCreateRequest, "api.retail.paymentLine.create")
    POS_TEXT_FIELD(Type, "type")
    POS_TEXT_FIELD(PaymentMethod, "paymentMethod")
    POS_MONEY_FIELD(Amount, "amount") // negative on a refund line
    POS_MONEY_FIELD(OddAmount, "oddAmount") // change handed back
    POS_MONEY_FIELD(ActualPayAmount, "actualPayAmount")
    POS_TEXT_FIELD(Summary, "summary")
    POS_TEXT_FIELD(GrouponId, "grouponId")
    POS_TEXT_FIELD(GrouponCode, "grouponCode")
    POS_NUMBER_FIELD(PointUsed, "pointUsed")
    POS_TEXT_FIELD(CapitalAccountId, "capitalAccountId")
    POS_VALUE_FIELD(IsOnline, "isOnline")
    POS_TEXT_FIELD(PaymentOrderId, "paymentOrderId")
    POS_TEXT_FIELD(PaymentTransactionId, "paymentTransactionId")
    POS_MONEY_FIELD(ReturnAmount, "returnAmount")
    POS_TEXT_FIELD(ReturnTransactionId, "returnTransactionId")
    POS_RAW_FIELD(IsReturn, "isReturn") // copied into the upload as it was stored
};

class PaymentHeadRecord : public ApiRequest
{
public:
    POS_API_REQUEST(PaymentHeadRecord, "api.retail.paymentHead.create")
    POS_MONEY_FIELD(TotalAmount, "totalAmount")
    POS_MONEY_FIELD(CashAmount, "cashAmount")
    POS_MONEY_FIELD(BankAmount, "bankAmount")
    POS_MONEY_FIELD(CardAmount, "cardAmount")
    POS_MONEY_FIELD(MallAmount, "mallAmount")
    POS_MONEY_FIELD(ThirdpayAmount, "thirdpayAmount")
    POS_MONEY_FIELD(TakeoutAmount, "takeoutAmount")
    POS_MONEY_FIELD(OtherAmount, "otherAmount")
    POS_MONEY_FIELD(TicketAmount, "ticketAmount")
    POS_MONEY_FIELD(PointAmount, "pointAmount")
    POS_NUMBER_FIELD(PointUsed, "pointUsed")
    POS_MONEY_FIELD(DiscountAmount, "discountAmount")
    POS_NUMBER_FIELD(AddPoint, "addPoint")
};
