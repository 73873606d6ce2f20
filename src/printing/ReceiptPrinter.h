// The print-side copy of one order (or member recharge) with the shop and cashier texts that the
// slips show. Builders fill it through the setters or the public members, then call one or more
// print operations. The slips read it; the receipt and the kitchen tickets may reorder orderLines.
#pragma once

#include "printing/InventorySheet.h"
#include "records/OrderRecords.h"

#include <QStringList>
#include <QVector>

class QTreeWidget;

class ReceiptPrinter
{
public:
    ReceiptPrinter() = default;

    void setMember(const NativeMember &value) { member = value; }
    void setOrderHead(const OrderHeadCreateRequest &value) { orderHead = value; }
    void setOrderLines(const QVector<OrderLineCreateRequest> &value) { orderLines = value; }
    void setPaymentHead(const PaymentHeadRecord &value) { paymentHead = value; }
    void setPaymentLines(const QVector<PaymentLineCreateRequest> &value) { paymentLines = value; }
    void setShopCode(const QString &value) { shopCode = value; }
    void setShopName(const QString &value) { shopName = value; }
    void setCashierName(const QString &value) { cashierName = value; }
    void setPromotionObjectNames(const QStringList &value) { promotionObjectNames = value; }
    void setPromotionNames(const QStringList &value) { setPromotionObjectNames(value); }
    void setPromotionQuantities(const QVector<int> &value) { promotionQuantities = value; }

    // Print operations, through the slips in use (SlipPrinting::current()). printerName: the
    // printer as the device catalog lists it, empty for the system's default printer;
    // billSettings: the receipt template. False when nothing was printed (logged).
    bool printOrderReceipt(const QString &printerName, const QJsonObject &billSettings);
    bool printSplitReceipt(const QString &printerName, const QJsonObject &billSettings);
    bool printKitchenTickets(const QString &printerName, const QJsonObject &billSettings);
    bool printOrderLineLabel(const QString &printerName, const QJsonObject &billSettings);
    bool printRechargeReceipt(const QString &printerName, const QJsonObject &billSettings);
    bool printNutritionReceipt(
        const QString &printerName, const QJsonObject &billSettings, const QJsonObject &nutrition);

    // Reports that belong to no order, on the named printer (empty: the default printer).
    // The day-turnover dialog's summary object.
    static bool printDayTurnover(const QString &printerName, const QJsonObject &summary);
    // The sales-by-time report's tree: the display texts of the first three columns of its
    // top-level items.
    static bool printSaleByTimeReport(const QString &printerName, const QTreeWidget *tree);
    // The stock query's rows, in reply order.
    static bool printInventory(const QString &printerName, const QVector<ItemBalanceReport> &rows);

    NativeMember member; // empty: no member
    OrderHeadCreateRequest orderHead;
    QVector<OrderLineCreateRequest> orderLines;
    PaymentHeadRecord paymentHead;
    QVector<PaymentLineCreateRequest> paymentLines;
    QString shopCode;
    QString salesPersonNumber;
    QString shopName;
    QString salesPersonName;
    QString cashierNumber;
    QString cashierName;
    // Filled by checkout for the lines that carry a promotion; no slip prints them.
    QStringList promotionObjectNames;
    QVector<int> promotionQuantities;
};
