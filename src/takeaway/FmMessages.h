// The messages of the local link with the takeaway aggregator program: the till's announcement
// "put_store_info", the answer to it and to every order message ("statusCode" 100 or 0 and
// "msg"), and the order messages the aggregator pushes ("put_order", "put_order_check",
// "refund_order"). Amounts in the messages are whole fen; the getters follow the record rules
// (a whole-number getter reads 0 for anything but a whole JSON number, a numeric text included).
// The till writes messages as compact JSON with the keys in ascending order (toJsonText).
#pragma once

#include "records/ApiObject.h"

class FM_Pay_id : public ApiObject
{
public:
    POS_API_OBJECT(FM_Pay_id)
    POS_TEXT_FIELD(FmId, "fm_id") // the aggregator's order id
    POS_TEXT_FIELD(PayEbcode, "pay_ebcode") // the delivery platform, e.g. "mtwm"
    POS_INT_FIELD(ShopFee, "shop_fee") // what the platform pays the shop, fen
    POS_INT_FIELD(PackageFee, "package_fee") // the packing fee, fen
};

class FM_Product : public ApiObject
{
public:
    POS_API_OBJECT(FM_Product)
    POS_TEXT_FIELD(Pid, "pid") // the goods' item number
    POS_INT_FIELD(ConsumeNum, "consume_num")
    POS_NUMBER_FIELD(OriginalPrice, "original_price") // fen, may have decimals
};

class FM_Put_order : public ApiObject
{
public:
    POS_API_OBJECT(FM_Put_order)
    POS_TEXT_FIELD(FmCmd, "fm_cmd")
    POS_RECORD_FIELD(FM_Pay_id, PayId, "pay_id")
    // A refund names the order it refunds here; "pay_id" then only labels the log rows.
    POS_TEXT_FIELD(RefundFmId, "fm_id")

    QJsonArray getProducts() const { return JsonField::array(json, QStringLiteral("products")); }
};

class FM_Response : public ApiObject
{
public:
    POS_API_OBJECT(FM_Response)
    POS_INT_FIELD(StatusCode, "statusCode") // 100: accepted / processed
    POS_TEXT_FIELD(Msg, "msg")
};

class FM_Store_info : public ApiObject
{
public:
    POS_API_OBJECT(FM_Store_info)
    POS_TEXT_FIELD(BusinessDate, "business_date") // "yyyyMMdd"
    POS_TEXT_FIELD(StoreId, "store_id")
    POS_TEXT_FIELD(OperatorId, "operator_id")
    POS_TEXT_FIELD(PosId, "pos_id")
};

class FM_Put_store_info : public ApiObject
{
public:
    POS_API_OBJECT(FM_Put_store_info)
    POS_TEXT_FIELD(FmCmd, "fm_cmd")
    POS_TEXT_FIELD(FmVer, "fm_ver")
    POS_RECORD_FIELD(FM_Store_info, StoreInfo, "store_info")
};

namespace FmMessages {

const int STATUS_OK = 100;
const int STATUS_FAILED = 0;

// The till's two answers to an order message.
FM_Response reply(bool processed);

// The announcement: today's business date, the store (the setting's "storeId" or, when that is
// empty, the shop's id), the cashier and the terminal.
FM_Put_store_info storeInfo(const QDate &today, const QString &storeIdSetting,
    const QString &shopId, const QString &operatorId, const QString &posId);

// The aggregator's order id a message's log rows are labelled with: "pay_id"'s "fm_id".
QString logFmId(const FM_Put_order &message);

} // namespace FmMessages
