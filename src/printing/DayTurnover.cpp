/*
 * Prints the day-turnover summary: a head with the day, the shop, the order count, the average per
 * order and the print time, then one label and amount row per entry of AMOUNTS. averagePerOrder
 * computes the head's average, and drawDayTurnover opens a PrintFrame with the main printer's
 * settings, lays the lines out in order and ends the job.
 */
#include "printing/DayTurnover.h"

#include "config/PosConfig.h"
#include "core/Money.h"
#include "printing/PrintFrame.h"
#include "printing/SlipSections.h"
#include "session/PosSession.h"

namespace {

// The amount rows, label and summary key, in print order.
const struct
{
    const char *label;
    const char *key;
} AMOUNTS[] = {
    { "应收金额：", "revenueAmount" },
    { "优惠金额：", "prefeAmount" },
    { "整单折让：", "discount" },
    { "优惠券：", "ticket" },
    { "积分：", "point" },
    { "抹零：", "wipe" },
    { "实收金额：", "payAmount" },
    { "现金：", "cash" },
    { "银行卡：", "bank" },
    { "充值卡：", "card" },
    { "支付宝：", "alipay" },
    { "微信：", "wechat" },
    { "商城卡：", "mall" },
};

} // namespace

QString averagePerOrder(double revenueAmount, int orderCount)
{
    // A zero count would divide by zero, so the text of an empty Money is printed instead.
    if (orderCount == 0)
        return Money().text();
    // For example, a revenue of 250 over 4 orders gives 62.5 yuan, which Money formats.
    return Money::fromYuan(revenueAmount / orderCount).text();
}

bool drawDayTurnover(const QString &printerName, const QJsonObject &summary)
{
    PrintFrame frame(printerName, getPosConfig().getMainPrint(), QStringLiteral("营业额统计"));
    // An inactive frame means the printer could not be opened, so nothing else is drawn.
    if (!frame.isActive())
        return false;

    const PosSession &session = PosSession::current();
    const QString shopName = session.getPosDetail().getShop().getName();
    const int orderCount = JsonField::wholeNumber(summary, QStringLiteral("orderCount"));
    frame.nextLine(QStringLiteral("营业额时间：%1")
                       .arg(JsonField::text(summary, QStringLiteral("orderTime"))));
    // The shop name shares the time's line and is aligned to the right.
    frame.sameLine(shopName, Qt::AlignRight);
    frame.nextLine(QStringLiteral("订单数量：%1").arg(orderCount));
    frame.nextLine(
        QStringLiteral("客单价：%1")
            .arg(averagePerOrder(
                JsonField::number(summary, QStringLiteral("revenueAmount")), orderCount)));
    frame.nextLine(QStringLiteral("打印时间：%1").arg(printTimeText()));
    frame.separator();

    // The label and amount columns split the paper width 5.5 to 4.5.
    const auto columns = columnSpans(frame.paperWidth(), { 5.5, 4.5 });
    // The rows follow the table's order, and each amount is read by its key through
    // Money::fromJson.
    for (const auto &amount : AMOUNTS) {
        frame.row(0,
            { { columns[0], 0, QString::fromUtf8(amount.label) },
                { columns[1], Qt::AlignRight,
                    Money::fromJson(summary.value(QLatin1String(amount.key))).text() } });
    }
    frame.shopLocation();
    return frame.end();
}
