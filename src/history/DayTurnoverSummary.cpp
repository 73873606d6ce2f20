/*
 * Folds stored order contents into one day's turnover. summarize counts orders net of returns,
 * adds up the heads' revenue and lets PaymentSums total the payment lines by kind, which gives the
 * JSON the printout takes. texts then reads that JSON back into display strings, so the screen and
 * the printout show the same figures.
 */
#include "history/DayTurnoverSummary.h"

#include "history/PaymentSums.h"
#include "orders/ordercontent.h"
#include "printing/DayTurnover.h"

#include <cmath>

namespace DayTurnover {

Summary summarize(const QJsonArray &orders, const QDate &today)
{
    // Counting starts from every listed element, returns included.
    qint64 count = orders.size();
    Money revenue;
    PaymentSums sums;
    for (const QJsonValue &element : orders) {
        const QJsonObject order = element.toObject();
        const OrderHeadCreateRequest head
            = orderHeadFromJson(JsonField::object(order, QStringLiteral("orderHeadCreateRequest")));
        // Five listed orders that include one whole-order return give 5 - 2 = 3, since the return
        // and the sale it cancels both drop out. A part return drops only itself.
        if (head.getReturnType() == QLatin1String("PART"))
            count -= 1;
        else if (head.getReturnType() == QLatin1String("ALL"))
            count -= 2;
        revenue += head.getRevenueAmount();
        sums.addStored(JsonField::array(order, QStringLiteral("paymentLineCreateRequestList")));
    }

    using Id = PaymentKind::Id;
    const auto yuan = [](Money money) { return money.toYuan(); };
    Summary summary;
    summary.pointsUsed = sums.pointsUsed();
    summary.turnover = QJsonObject {
        { "orderTime", today.toString(QStringLiteral("yyyy-MM-dd")) },
        { "revenueAmount", yuan(revenue) },
        { "prefeAmount", yuan(sums.discounts()) },
        { "payAmount", yuan(sums.paidInMoney() + sums.of(Id::Takeout)) },
        { "cash", yuan(sums.of(Id::Cash)) },
        { "bank", yuan(sums.of(Id::Bank)) },
        { "card", yuan(sums.of(Id::Card)) },
        { "alipay", yuan(sums.of(Id::Alipay)) },
        { "wechat", yuan(sums.of(Id::Wechat)) },
        { "mall", yuan(sums.of(Id::Mall)) },
        { "takeout", yuan(sums.of(Id::Takeout)) },
        { "point", yuan(sums.of(Id::Point)) },
        { "wipe", yuan(sums.of(Id::Round)) },
        { "ticket", yuan(sums.of(Id::Ticket)) },
        { "discount", yuan(sums.of(Id::Discount)) },
        // A whole-order return listed without its sale would take the count below 0.
        { "orderCount", static_cast<int>(qMax<qint64>(0, count)) },
    };
    return summary;
}

Texts texts(const Summary &summary)
{
    const QJsonObject &turnover = summary.turnover;
    const auto money = [&](const char *key) {
        return Money::fromJson(turnover.value(QLatin1String(key))).text();
    };
    // The count is read back from the clamped value, so it is never negative here.
    const int count = turnover.value(QStringLiteral("orderCount")).toInt();
    Texts out;
    out.time = QDate::fromString(
        turnover.value(QStringLiteral("orderTime")).toString(), QStringLiteral("yyyy-MM-dd"))
                   .toString(QStringLiteral("MM-dd"));
    out.count = QString::number(count);
    out.perAmount
        = averagePerOrder(turnover.value(QStringLiteral("revenueAmount")).toDouble(), count);
    out.revenue = money("revenueAmount");
    out.prefe = money("prefeAmount");
    out.discount = money("discount");
    out.ticket = money("ticket");
    out.wipe = money("wipe");
    out.point = money("point");
    // The 0.001 threshold ignores tiny residues. The cast shows whole points, so 12.7 points used
    // reads "[12]积分".
    if (summary.pointsUsed > 0.001)
        out.point
            = QStringLiteral("[%1]积分").arg(static_cast<qint64>(summary.pointsUsed)) + out.point;
    // Only the pay figure is wrapped in rich text, which colours it for the label.
    out.pay = QStringLiteral("<span style='color:#55ff00;'>%1</span>").arg(money("payAmount"));
    out.bank = money("bank");
    out.cash = money("cash");
    out.card = money("card");
    out.alipay = money("alipay");
    out.wechat = money("wechat");
    out.mall = money("mall");
    out.takeout = money("takeout");
    return out;
}

} // namespace DayTurnover
