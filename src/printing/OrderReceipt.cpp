/*
 * Prints the customer receipt on one PrintFrame: the head, with the title block and the shop,
 * salesperson and cashier lines the bill template turns on, then the order lines with optional
 * subtotals of separate lines. After them come the payment summary, the member's points and
 * balance, the number slip and the template's tail, in that order. When separate lines are
 * enabled, printLines reorders the caller's receipt.orderLines, so printing changes the record.
 */
#include "printing/OrderReceipt.h"

#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "orders/PaymentKinds.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"
#include "records/TerminalRecords.h"

namespace {

bool isOn(const QJsonObject &bill, const char *key)
{
    return JsonField::boolean(bill, QLatin1String(key));
}

void printHead(PrintFrame &frame, const ReceiptPrinter &receipt, const QJsonObject &bill)
{
    printTitleBlock(frame, bill, receipt.orderHead.getOrderNumber(), printsMealNumber());
    if (isOn(bill, "isShopNumber"))
        frame.nextLine(QStringLiteral("门店编号：%1").arg(receipt.shopCode));
    if (isOn(bill, "isShopName"))
        frame.nextLine(QStringLiteral("门店名称：%1").arg(receipt.shopName));
    // The salesperson switch is read through PrintTemplate rather than by key like the other
    // flags.
    if (PrintTemplate(bill).getIsSalesPersonName())
        frame.nextLine(
            QStringLiteral("销售员名称：%1").arg(receipt.orderHead.getSalesPersonName()));
    if (isOn(bill, "isCashierNumber"))
        frame.nextLine(QStringLiteral("收银员编号：%1").arg(receipt.cashierNumber));
    if (isOn(bill, "isCashierName"))
        frame.nextLine(QStringLiteral("收银员名称：%1").arg(receipt.cashierName));
    if (isOn(bill, "isBillNumber"))
        frame.nextLine(QStringLiteral("小票单号: %1").arg(receipt.orderHead.getOrderNumber()));
    printOrderAndPrintTime(frame, bill, receipt.orderHead);
    frame.separator();
}

void printLines(PrintFrame &frame, ReceiptPrinter &receipt, const QJsonObject &bill, bool separate)
{
    // In separate mode the quantity column is wider, since it holds the unit price as well.
    const auto columns = separate ? columnSpans(frame.paperWidth(), 5, 2.5, 2.5)
                                  : columnSpans(frame.paperWidth(), 5.5, 2, 2.5);
    frame.row(0,
        { { columns[0], 0, QStringLiteral("商品名称") },
            { columns[1], Qt::AlignRight, QStringLiteral("数量") },
            { columns[2], Qt::AlignRight, QStringLiteral("金额") } });
    // An order without lines prints only the column heads.
    if (receipt.orderLines.isEmpty())
        return;
    if (separate)
        putSeparateLinesFirst(receipt.orderLines);

    const QString itemNameType = JsonField::text(bill, QStringLiteral("itemNameType"));
    const int wrapRight = Qt::TextWrapAnywhere | Qt::AlignRight;
    Money subtotal;
    const QVector<OrderLineCreateRequest> &lines = receipt.orderLines;
    for (int i = 0; i < lines.size(); ++i) {
        const OrderLineCreateRequest &line = lines.at(i);
        // Separate mode prints the unit price joined to the quantity by "x".
        const QString quantity = separate
            ? QStringLiteral("%1x%2").arg(formatMoney(line.getUnitPrice()), line.getQuantityText(2))
            : line.getQuantityText(2);
        // The row ends below its tallest cell: a wrapped name pushes the next line down, and a
        // line without a name still keeps its quantity and amount apart from the next.
        frame.row(5,
            { { columns[1], wrapRight, quantity },
                { columns[2], wrapRight, formatMoney(line.getAmount()) },
                { columns[0], Qt::TextWrapAnywhere, lineDisplayName(itemNameType, line) } });

        const QString coupon = couponLineText(line);
        // Only a non-empty coupon text adds a line under its order line.
        if (!coupon.isEmpty())
            frame.nextLine(coupon, Qt::AlignLeft);

        if (separate && isSeparateLine(line)) {
            // The subtotal collects the amounts of separate lines until endsSeparateGroup ends the
            // group at i. A rule of 79 dashes and the sum then print, and the sum is reset: two
            // separate lines of 2 and 3 yuan close with a sum of 5 yuan.
            subtotal += line.amountToFen();
            if (endsSeparateGroup(lines, i)) {
                frame.nextLine(
                    QString(79, QLatin1Char('-')) + QStringLiteral("合计:") + subtotal.text(),
                    Qt::AlignRight);
                subtotal = Money();
            }
        }
    }
}

void printPayments(PrintFrame &frame, const ReceiptPrinter &receipt)
{
    frame.separator();
    frame.nextLine(QStringLiteral("合计:"));
    // The revenue amount is printed right-aligned on the total's line.
    frame.sameLine(receipt.orderHead.getRevenueAmount().text(), Qt::AlignRight);

    using Id = PaymentKind::Id;
    // The receipt's caption of each kind; other accounts are counted but not listed, delivery
    // platforms are listed as one sum below.
    const QMap<Id, QString> captions = {
        { Id::Discount, QStringLiteral("整单折让:%1") },
        { Id::Card, QStringLiteral("充值卡:%1") },
        { Id::Bank, QStringLiteral("银行卡支付:%1") },
        { Id::Ticket, QStringLiteral("团购券支付:%1") },
        { Id::Mall, QStringLiteral("商城卡支付:%1") },
        { Id::Round, QStringLiteral("抹零优惠:%1") },
        { Id::Cash, QStringLiteral("现金支付:%1") },
        { Id::Alipay, QStringLiteral("支付宝支付:%1") },
        { Id::Wechat, QStringLiteral("微信支付:%1") },
    };

    Money takeout;
    Money discount;
    Money paid;
    Money cashGiven;
    Money change;
    for (const PaymentLineCreateRequest &payment : receipt.paymentLines) {
        const PaymentKind *kind = PaymentKinds::ofLine(payment);
        // A line of no known kind is skipped entirely, neither counted nor listed.
        if (!kind)
            continue;
        const Money lineAmount = payment.getAmount();
        // The totals count reversal lines too; only the list leaves them out.
        if (kind->role == PaymentKind::Role::Money)
            paid += lineAmount;
        else
            discount += lineAmount;
        if (payment.hasReturnTransactionId())
            continue;

        const QString amount = lineAmount.text();
        // Points print with the number of points used beside the amount.
        if (kind->id == Id::Point) {
            frame.nextLine(QStringLiteral("积分支付:%1[%2积分]")
                               .arg(amount, decimalText(payment.getPointUsed(), 0)));
        } else if (kind->id == Id::Takeout) {
            // Delivery-platform amounts are only summed here; their one line follows the loop.
            takeout += lineAmount;
        } else if (captions.contains(kind->id)) {
            frame.nextLine(captions.value(kind->id).arg(amount));
            // The given and change amounts are assigned, not summed, so with several cash lines
            // the last listed one is printed.
            if (kind->id == Id::Cash) {
                cashGiven = payment.getActualPayAmount();
                change = payment.getOddAmount();
            }
        }
    }
    // The takeaway line appears only when some delivery payment was positive.
    if (takeout.isPositive())
        frame.nextLine(QStringLiteral("外卖支付:%1").arg(takeout.text()));
    frame.nextLine(QStringLiteral("优惠金额:%1").arg(discount.text()));
    frame.nextLine(QStringLiteral("应收金额:%1").arg(receipt.orderHead.getTotalAmount().text()));
    frame.sameLine(QStringLiteral("实收金额:%1").arg(paid.text()), Qt::AlignRight);
    // The cash and change line prints only when cash was given.
    if (cashGiven.isPositive()) {
        frame.nextLine(QStringLiteral("实收现金:%1").arg(cashGiven.text()));
        frame.sameLine(QStringLiteral("找零金额:%1").arg(change.text()), Qt::AlignRight);
    }
}

void printMember(PrintFrame &frame, const NativeMember &member)
{
    // A member with no id, or an id whose value is 0, gets no member block.
    if (!member.hasId() || idValue(member.getId()) == 0)
        return;
    frame.nextLine(QStringLiteral("会员信息:%1[%2]").arg(member.getName(), member.getCardNumber()));
    frame.nextLine(QStringLiteral("剩余积分:%1").arg(decimalText(member.getRemainPoint(), 0)));
    frame.sameLine(
        QStringLiteral("充值余额:%1").arg(member.getRemainBalance().text()), Qt::AlignRight);
}

void printNumberSlip(PrintFrame &frame, const OrderHeadCreateRequest &head)
{
    const QString slip = head.getNumberSlip();
    // The meal-number tenant's receipts carry the meal number at the top instead.
    if (slip.isEmpty() || isMealNumberTenant())
        return;
    frame.withPointSize(15, [&] {
        // The slip prints at 15 points for this line only, and "-1" prints as takeaway.
        frame.nextLine(slip == QLatin1String("-1") ? QStringLiteral("外带")
                                                   : QStringLiteral("号码牌:%1").arg(slip));
    });
}

} // namespace

bool drawOrderReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    // The config is read once, so the main print settings and the separate-line switch come from
    // the same copy.
    const PosConfig settings = getPosConfig();
    PrintFrame frame(printerName, settings.getMainPrint(), QStringLiteral("小票"));
    if (!frame.isActive())
        return false;

    printHead(frame, receipt, billSettings);
    printLines(frame, receipt, billSettings, settings.getIsEnableSeparateLine());
    printPayments(frame, receipt);
    printMember(frame, receipt.member);
    printNumberSlip(frame, receipt.orderHead);

    // The template's tail comes last, after the number slip.
    printReceiptTail(frame, billSettings);
    return frame.end();
}
