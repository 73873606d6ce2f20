// The payment lines of stored orders summed by kind, as the stored-order detail and the day
// turnover show them. A line counts under the kind of its "type" and, for "THIRD_PAY", of its
// payment method (Alipay or WeChat); an "OTHER" line, a wallet line of another method and a type
// the till does not know count nowhere.
//
// Pure; any thread.
#pragma once

#include "core/Money.h"
#include "orders/PaymentKinds.h"

#include <QJsonArray>
#include <QMap>

class PaymentSums
{
public:
    // Adds one payment line.
    void add(const PaymentLineCreateRequest &line);
    // Adds every element of a stored "paymentLineCreateRequestList", read back as a payment line.
    void addStored(const QJsonArray &storedLines);

    // The sum of one kind (0 when none counted).
    Money of(PaymentKind::Id kind) const { return m_sums.value(kind); }
    // Money taken: stored value, bank card, cash, Alipay, WeChat and mall card.
    Money paidInMoney() const;
    // The discounts: points, rounding, coupons and the whole-order allowance.
    Money discounts() const;
    // The points given on the "POINT" lines.
    double pointsUsed() const { return m_pointsUsed; }

private:
    QMap<PaymentKind::Id, Money> m_sums;
    double m_pointsUsed = 0;
};
