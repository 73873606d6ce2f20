/*
 * Lays out the recharge slip on a PrintFrame in three parts: the template's title block with a
 * head of shop, staff, bill-number and time lines, then the member's recharge figures, then the
 * template's tail. printHead and printMember only append lines to a frame they are given.
 * drawRechargeReceipt opens the frame, runs them in that order and ends the job.
 */
#include "printing/RechargeSlip.h"

#include "config/PosConfig.h"
#include "core/helpers.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"

namespace {

void printHead(PrintFrame &frame, const ReceiptPrinter &receipt, const QJsonObject &bill)
{
    // No meal number and no large title on this slip.
    printTitleBlock(frame, bill, QString(), false);

    // Each entry pairs a template flag with a caption and its value. The loop below prints an
    // entry only when its flag is true, so the order here is the printed order.
    const struct
    {
        const char *key;
        QString caption;
        QString value;
    } lines[] = {
        { "isShopNumber", QStringLiteral("门店编号：%1"), receipt.shopCode },
        { "isShopName", QStringLiteral("门店名称：%1"), receipt.shopName },
        { "isSalesPersonNumber", QStringLiteral("销售员编号：%1"), receipt.salesPersonNumber },
        { "isSalesPersonName", QStringLiteral("销售员名称：%1"), receipt.salesPersonName },
        { "isCashierNumber", QStringLiteral("收银员编号：%1"), receipt.cashierNumber },
        { "isCashierName", QStringLiteral("收银员名称：%1"), receipt.cashierName },
        { "isBillNumber", QStringLiteral("小票单号: %1"), receipt.orderHead.getOrderNumber() },
        { "isBillTime", QStringLiteral("日期时间：%1"), printTimeText() },
    };
    for (const auto &line : lines) {
        if (JsonField::boolean(bill, QLatin1String(line.key)))
            frame.nextLine(line.caption.arg(line.value));
    }
    frame.separator();
}

void printMember(PrintFrame &frame, const NativeMember &member)
{
    frame.nextLine(QStringLiteral("会员名字：%1").arg(member.getName()));
    frame.nextLine(QStringLiteral("会员卡号：%1").arg(member.getCardNumber()));
    if (member.hasRechargeAmount())
        frame.nextLine(QStringLiteral("充值金额：%1").arg(member.getRechargeAmount().text()));
    // Points are printed with no decimal places.
    if (member.hasAddPoint())
        frame.nextLine(QStringLiteral("赠送积分：%1").arg(decimalText(member.getAddPoint(), 0)));
    // Both callers write the new balance into "balance" and "remainBalance".
    if (member.hasBalance())
        frame.nextLine(QStringLiteral("充值余额：%1").arg(member.getRemainBalance().text()));
    if (member.hasPoint())
        frame.nextLine(QStringLiteral("会员积分：%1").arg(decimalText(member.getPoint(), 0)));
    if (member.hasRechargeType())
        frame.nextLine(QStringLiteral("充值方式：%1").arg(member.getRechargeType()));
    frame.separator();
}

} // namespace

bool drawRechargeReceipt(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    PrintFrameSetup setup;
    // The slip starts at the paper's edge rather than inside the printer's margins.
    setup.zeroMargins = true;
    PrintFrame frame(printerName, getPosConfig().getMainPrint(), QStringLiteral("充值小票"), setup);
    // An inactive frame means the printer could not be opened, so nothing is drawn or sent.
    if (!frame.isActive())
        return false;

    printHead(frame, receipt, billSettings);
    printMember(frame, receipt.member);
    printReceiptTail(frame, billSettings);
    // The result of end() is whether the printer took the job.
    return frame.end();
}
