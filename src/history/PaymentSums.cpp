/*
 * Sums payment lines into a map keyed by payment kind, keeping the points used apart; the two
 * totals then add fixed sets of kinds. For example, cash 50 and Alipay 30 give a paidInMoney of
 * 80.
 */
#include "history/PaymentSums.h"

#include "orders/ordercontent.h"

void PaymentSums::add(const PaymentLineCreateRequest &line)
{
    const PaymentKind *kind = PaymentKinds::ofLine(line);
    // A line of no known kind or of kind Other adds nothing, not even points.
    if (!kind || kind->id == PaymentKind::Id::Other)
        return;
    m_sums[kind->id] += line.getAmount();
    if (kind->id == PaymentKind::Id::Point)
        m_pointsUsed += line.getPointUsed();
}

void PaymentSums::addStored(const QJsonArray &storedLines)
{
    for (const QJsonValue &line : storedLines)
        add(paymentLineFromJson(line.toObject()));
}

Money PaymentSums::paidInMoney() const
{
    using Id = PaymentKind::Id;
    return of(Id::Card) + of(Id::Bank) + of(Id::Cash) + of(Id::Alipay) + of(Id::Wechat)
        + of(Id::Mall);
}

Money PaymentSums::discounts() const
{
    using Id = PaymentKind::Id;
    return of(Id::Point) + of(Id::Round) + of(Id::Ticket) + of(Id::Discount);
}
