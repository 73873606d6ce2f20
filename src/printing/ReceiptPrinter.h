// The print-side copy of one order (or member recharge) with the shop and cashier texts that the
// slips show. Builders fill it through the setters or the public members; the slips only read it.
#pragma once

#include "records/OrderRecords.h"

#include <QStringList>
#include <QVector>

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
