// The day turnover of the listed orders, without widgets: how many orders, the receivable total,
// the discounts by kind and the takings by payment kind, summed from the stored contents the
// recent-orders list hands over, and the texts the turnover window shows.
//
// A return order counts against the orders: a part return removes itself, a whole-order return
// ("ALL") itself and the sale it cancels. The count never goes below 0 (a whole-order return
// listed without its sale), and the average per order is "0.00" at 0.
//
// Pure; any thread.
#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace DayTurnover {

struct Summary
{
    // "orderTime" (the given day, "yyyy-MM-dd"), "revenueAmount", "prefeAmount", "payAmount",
    // "cash", "bank", "card", "alipay", "wechat", "mall", "takeout", "point", "wipe", "ticket",
    // "discount" (yuan) and "orderCount": the sixteen keys the printout is handed.
    QJsonObject turnover;
    double pointsUsed = 0; // shown on screen only
};

// Sums up the stored order contents; a missing key reads as 0 or empty, so an element that is no
// order content counts as one order without amounts.
Summary summarize(const QJsonArray &orders, const QDate &today);

struct Texts
{
    QString time; // "MM-dd"
    QString count, perAmount, revenue;
    QString prefe, discount, ticket, point, wipe; // point: "[n]积分" before it for points used
    QString pay; // rich text, green
    QString bank, cash, card, alipay, wechat, mall, takeout;
};
Texts texts(const Summary &summary);

} // namespace DayTurnover
