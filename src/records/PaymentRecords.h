// Payment records: one payment line of an order and the payment head with the totals per kind.
//
// Kinds and methods go in pairs: "CASH", "BANK", "CARD", "MALL", "OTHER" and "TAKEOUT" are their
// own method, "THIRD_PAY" is paid by "ALIPAY" or "WECHAT", and "POINT", "TICKET",
// "DISCOUNT_BY_AMOUNT" and "ROUND" have the method "NONE".
#pragma once

#include "records/RecordFields.h"

class PaymentLineCreateRequest : public ApiRequest
{
public:
    POS_API_REQUEST(PaymentLineCreateRequest, "api.retail.paymentLine.create")
    POS_TEXT_FIELD(Type, "type")
    POS_TEXT_FIELD(PaymentMethod, "paymentMethod")
    POS_NUMBER_FIELD(Amount, "amount") // negative on a refund line
    POS_NUMBER_FIELD(OddAmount, "oddAmount") // change handed back
    POS_NUMBER_FIELD(ActualPayAmount, "actualPayAmount")
    POS_TEXT_FIELD(Summary, "summary")
    POS_TEXT_FIELD(GrouponId, "grouponId")
    POS_TEXT_FIELD(GrouponCode, "grouponCode")
    POS_NUMBER_FIELD(PointUsed, "pointUsed")
    POS_TEXT_FIELD(CapitalAccountId, "capitalAccountId")
    POS_VALUE_FIELD(IsOnline, "isOnline")
    POS_TEXT_FIELD(PaymentOrderId, "paymentOrderId")
    POS_TEXT_FIELD(PaymentTransactionId, "paymentTransactionId")
    POS_NUMBER_FIELD(ReturnAmount, "returnAmount")
    POS_TEXT_FIELD(ReturnTransactionId, "returnTransactionId")
    POS_RAW_FIELD(IsReturn, "isReturn") // copied into the upload as it was stored
};

class PaymentHeadRecord : public ApiRequest
{
public:
    POS_API_REQUEST(PaymentHeadRecord, "api.retail.paymentHead.create")
    POS_NUMBER_FIELD(TotalAmount, "totalAmount")
    POS_NUMBER_FIELD(CashAmount, "cashAmount")
    POS_NUMBER_FIELD(BankAmount, "bankAmount")
    POS_NUMBER_FIELD(CardAmount, "cardAmount")
    POS_NUMBER_FIELD(MallAmount, "mallAmount")
    POS_NUMBER_FIELD(ThirdpayAmount, "thirdpayAmount")
    POS_NUMBER_FIELD(TakeoutAmount, "takeoutAmount")
    POS_NUMBER_FIELD(OtherAmount, "otherAmount")
    POS_NUMBER_FIELD(TicketAmount, "ticketAmount")
    POS_NUMBER_FIELD(PointAmount, "pointAmount")
    POS_NUMBER_FIELD(PointUsed, "pointUsed")
    POS_NUMBER_FIELD(DiscountAmount, "discountAmount")
    POS_NUMBER_FIELD(AddPoint, "addPoint")
};

// The payment methods that go with a payment kind ("type"), in the order above; empty for a kind
// the till does not know.
QStringList paymentMethodsForType(const QString &type);
