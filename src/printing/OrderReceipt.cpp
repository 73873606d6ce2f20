#include "printing/OrderReceipt.h"

#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"
#include "records/TerminalRecords.h"

namespace {

QString fenText(qint64 fen)
{
    return formatMoney(double(fen) / 100.0);
}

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
    const auto columns = separate ? columnSpans(frame.paperWidth(), 5, 2.5, 2.5)
                                  : columnSpans(frame.paperWidth(), 5.5, 2, 2.5);
    frame.row(0,
        { { columns[0], 0, QStringLiteral("商品名称") },
            { columns[1], Qt::AlignRight, QStringLiteral("数量") },
            { columns[2], Qt::AlignRight, QStringLiteral("金额") } });
    if (receipt.orderLines.isEmpty())
        return;
    if (separate)
        putSeparateLinesFirst(receipt.orderLines);

    const QString itemNameType = JsonField::text(bill, QStringLiteral("itemNameType"));
    const int wrapRight = Qt::TextWrapAnywhere | Qt::AlignRight;
    qint64 subtotalFen = 0;
    const QVector<OrderLineCreateRequest> &lines = receipt.orderLines;
    for (int i = 0; i < lines.size(); ++i) {
        const OrderLineCreateRequest &line = lines.at(i);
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
        if (!coupon.isEmpty())
            frame.nextLine(coupon, Qt::AlignLeft);

        if (separate && isSeparateLine(line)) {
            subtotalFen += toFen(line.getAmount());
            if (endsSeparateGroup(lines, i)) {
                frame.nextLine(
                    QString(79, QLatin1Char('-')) + QStringLiteral("合计:") + fenText(subtotalFen),
                    Qt::AlignRight);
                subtotalFen = 0;
            }
        }
    }
}

void printPayments(PrintFrame &frame, const ReceiptPrinter &receipt)
{
    frame.separator();
    frame.nextLine(QStringLiteral("合计:"));
    frame.sameLine(formatMoney(receipt.orderHead.getRevenueAmount()), Qt::AlignRight);

    const QHash<QString, QString> captions = {
        { QStringLiteral("DISCOUNT_BY_AMOUNT"), QStringLiteral("整单折让:%1") },
        { QStringLiteral("CARD"), QStringLiteral("充值卡:%1") },
        { QStringLiteral("BANK"), QStringLiteral("银行卡支付:%1") },
        { QStringLiteral("TICKET"), QStringLiteral("团购券支付:%1") },
        { QStringLiteral("MALL"), QStringLiteral("商城卡支付:%1") },
        { QStringLiteral("ROUND"), QStringLiteral("抹零优惠:%1") },
    };
    const QStringList discountTypes = { QStringLiteral("TICKET"), QStringLiteral("POINT"),
        QStringLiteral("ROUND"), QStringLiteral("DISCOUNT_BY_AMOUNT") };
    const QStringList paidTypes
        = { QStringLiteral("CASH"), QStringLiteral("BANK"), QStringLiteral("CARD"),
              QStringLiteral("MALL"), QStringLiteral("OTHER"), QStringLiteral("TAKEOUT") };

    qint64 takeoutFen = 0;
    qint64 discountFen = 0;
    qint64 paidFen = 0;
    qint64 cashGivenFen = 0;
    qint64 changeFen = 0;
    for (const PaymentLineCreateRequest &payment : receipt.paymentLines) {
        const QString type = payment.getType();
        const QString method = payment.getPaymentMethod();
        const qint64 amountFen = toFen(payment.getAmount());
        const bool wallet = type == QLatin1String("THIRD_PAY")
            && (method == QLatin1String("ALIPAY") || method == QLatin1String("WECHAT"));
        // The totals count reversal lines too; only the list leaves them out.
        if (discountTypes.contains(type))
            discountFen += amountFen;
        if (paidTypes.contains(type) || wallet)
            paidFen += amountFen;
        if (payment.hasReturnTransactionId())
            continue;

        const QString amount = fenText(amountFen);
        if (type == QLatin1String("POINT")) {
            frame.nextLine(QStringLiteral("积分支付:%1[%2积分]")
                               .arg(amount, decimalText(payment.getPointUsed(), 0)));
        } else if (type == QLatin1String("CASH")) {
            frame.nextLine(QStringLiteral("现金支付:%1").arg(amount));
            cashGivenFen = toFen(payment.getActualPayAmount());
            changeFen = toFen(payment.getOddAmount());
        } else if (wallet) {
            frame.nextLine((method == QLatin1String("ALIPAY") ? QStringLiteral("支付宝支付:%1")
                                                              : QStringLiteral("微信支付:%1"))
                               .arg(amount));
        } else if (type == QLatin1String("TAKEOUT")) {
            takeoutFen += amountFen;
        } else if (captions.contains(type)) {
            frame.nextLine(captions.value(type).arg(amount));
        }
    }
    if (takeoutFen > 0)
        frame.nextLine(QStringLiteral("外卖支付:%1").arg(fenText(takeoutFen)));
    frame.nextLine(QStringLiteral("优惠金额:%1").arg(fenText(discountFen)));
    frame.nextLine(
        QStringLiteral("应收金额:%1").arg(formatMoney(receipt.orderHead.getTotalAmount())));
    frame.sameLine(QStringLiteral("实收金额:%1").arg(fenText(paidFen)), Qt::AlignRight);
    if (cashGivenFen > 0) {
        frame.nextLine(QStringLiteral("实收现金:%1").arg(fenText(cashGivenFen)));
        frame.sameLine(QStringLiteral("找零金额:%1").arg(fenText(changeFen)), Qt::AlignRight);
    }
}

void printMember(PrintFrame &frame, const NativeMember &member)
{
    if (!member.hasId() || idValue(member.getId()) == 0)
        return;
    frame.nextLine(QStringLiteral("会员信息:%1[%2]").arg(member.getName(), member.getCardNumber()));
    frame.nextLine(QStringLiteral("剩余积分:%1").arg(decimalText(member.getRemainPoint(), 0)));
    frame.sameLine(
        QStringLiteral("充值余额:%1").arg(formatMoney(member.getRemainBalance())), Qt::AlignRight);
}

void printNumberSlip(PrintFrame &frame, const OrderHeadCreateRequest &head)
{
    const QString slip = head.getNumberSlip();
    // The meal-number tenant's receipts carry the meal number at the top instead.
    if (slip.isEmpty() || isMealNumberTenant())
        return;
    frame.withPointSize(15, [&] {
        frame.nextLine(slip == QLatin1String("-1") ? QStringLiteral("外带")
                                                   : QStringLiteral("号码牌:%1").arg(slip));
    });
}

} // namespace

bool drawOrderReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    const PosConfig settings = getPosConfig();
    PrintFrame frame(printerName, settings.getMainPrint(), QStringLiteral("小票"));
    if (!frame.isActive())
        return false;

    printHead(frame, receipt, billSettings);
    printLines(frame, receipt, billSettings, settings.getIsEnableSeparateLine());
    printPayments(frame, receipt);
    printMember(frame, receipt.member);
    printNumberSlip(frame, receipt.orderHead);

    printReceiptTail(frame, billSettings);
    return frame.end();
}
