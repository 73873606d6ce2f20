// The cloud's reports: a page of this terminal's orders ("api.pos.order.find.report") and its
// rows, and the requests of the stock query (operating units, storerooms, stock rows). Only keys
// that were set are sent; and the rows of the stock query.
#pragma once

#include "records/ApiObject.h"
#include "records/RecordFields.h"

class OrderReportFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(OrderReportFindRequest, "api.pos.order.find.report")
    POS_TEXT_FIELD(TransactionStartTime, "transactionStartTime") // "yyyy-MM-dd 00:00:00"
    POS_TEXT_FIELD(TransactionEndTime, "transactionEndTime") // "yyyy-MM-dd 23:59:59"
    POS_TEXT_FIELD(ShiftType, "shiftType") // "EARLY", "SWING", "NIGHT"
    POS_TEXT_FIELD(OrderNumber, "orderNumber")
    POS_TEXT_FIELD(MemberId, "memberId")
    POS_TEXT_FIELD(SalesPersonId, "salesPersonId")
    POS_TEXT_FIELD(OperatingUnitId, "operatingUnitId")
    POS_TEXT_FIELD(PosId, "posId")
    POS_INT_FIELD(PageSize, "pageSize")
    POS_INT_FIELD(PageNumber, "pageNumber")
};

// One order of the report's page.
class OrderReport : public ApiObject
{
public:
    POS_API_OBJECT(OrderReport)
    POS_FROM_JSON_ARRAY(OrderReport)
    POS_TEXT_FIELD(OrderTimeDisplay, "orderTimeDisplay")
    POS_TEXT_FIELD(ShiftType, "shiftType")
    POS_TEXT_FIELD(OrderNumber, "orderNumber")
    POS_TEXT_FIELD(TypeName, "typeName")
    POS_TEXT_FIELD(SalesPersonName, "salesPersonName")
    POS_TEXT_FIELD(MemberName, "memberName")
    POS_TEXT_FIELD(MemberNumber, "memberNumber")
    POS_NUMBER_FIELD(TotalAmount, "totalAmount")
    POS_NUMBER_FIELD(TotalPoint, "totalPoint")
    POS_NUMBER_FIELD(ActualPaymentAmount, "actualPaymentAmount")
    POS_TEXT_FIELD(Summary, "summary")
};

class OperatingUnitFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(OperatingUnitFindRequest, "api.pos.humanresource.operatingUnit.find")
};

class StoreroomSearchRequest : public ApiRequest
{
public:
    POS_API_REQUEST(StoreroomSearchRequest, "api.pos.inventory.storeroom.search")
    POS_INT_FIELD(PageSize, "pageSize") // 0: every storeroom
};

class ItemBalanceReportFindRequest : public ApiRequest
{
public:
    POS_API_REQUEST(ItemBalanceReportFindRequest, "api.pos.inventory.itemBalanceReport.find")
    POS_TEXT_FIELD(ItemName, "itemName")
    POS_TEXT_FIELD(ItemNumber, "itemNumber")
    POS_TEXT_FIELD(StoreroomId, "storeroomId")
    POS_TEXT_FIELD(InventoryOrgId, "inventoryOrgId")
    POS_TEXT_LIST_FIELD(OperatingUnitIds, "operatingUnitIds")
    POS_INT_FIELD(PageNumber, "pageNumber")
    POS_INT_FIELD(PageSize, "pageSize") // 0: every matching row
};

// One stock row of the cloud's item balance report: what the stock query lists and the stocktake
// sheet prints.
class ItemBalanceReport : public ApiObject
{
public:
    POS_API_OBJECT(ItemBalanceReport)
    POS_FROM_JSON_ARRAY(ItemBalanceReport)
    POS_TEXT_FIELD(Name, "name")
    POS_TEXT_FIELD(Number, "number")
    POS_TEXT_FIELD(CategoryName, "categoryName")
    POS_TEXT_FIELD(Uom, "uom")
    POS_NUMBER_FIELD(QuantityOnhand, "quantityOnhand")
    POS_TEXT_FIELD(OperatingUnitName, "operatingUnitName")
    POS_TEXT_FIELD(StoreroomName, "storeroomName")
    POS_TEXT_FIELD(InventoryOrgName, "inventoryOrgName")
};
