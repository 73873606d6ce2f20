/*
 * Prints the split receipt as one print job. It opens a frame on the main receipt printer's
 * settings and prints the shared title and time sections. Then it prints one row of quantity and
 * name for each order line, and closes with the paper feed and shop location.
 */
#include "printing/SplitReceipt.h"

#include "config/PosConfig.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"

bool drawSplitReceipt(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    const PosConfig settings = getPosConfig();
    const QString orderNumber = receipt.orderHead.getOrderNumber();
    PrintFrame frame(
        printerName, settings.getMainPrint(), QStringLiteral("分单小票(订单 %1)").arg(orderNumber));
    // An inactive frame means the printer could not be opened, and nothing is printed.
    if (!frame.isActive())
        return false;

    printTitleBlock(frame, billSettings, orderNumber, printsMealNumber());
    if (JsonField::boolean(billSettings, QStringLiteral("isBillNumber")))
        frame.nextLine(QStringLiteral("小票单号: %1").arg(orderNumber));
    printOrderAndPrintTime(frame, billSettings, receipt.orderHead);
    frame.separator();

    const auto columns = columnSpans(frame.paperWidth(), { 6, 4 });
    frame.row(0,
        { { columns[0], 0, QStringLiteral("商品名称") },
            { columns[1], Qt::AlignRight, QStringLiteral("数量") } });

    const bool separate = settings.getIsEnableSeparateLine();
    // Lines are reordered in the record itself, so each separate order's lines sit next to each
    // other; endsSeparateGroup compares only neighbouring lines.
    if (separate)
        putSeparateLinesFirst(receipt.orderLines);
    const QString itemNameType = JsonField::text(billSettings, QStringLiteral("itemNameType"));
    const QVector<OrderLineCreateRequest> &lines = receipt.orderLines;
    for (int i = 0; i < lines.size(); ++i) {
        const OrderLineCreateRequest &line = lines.at(i);
        frame.row(5,
            { { columns[1], Qt::TextWrapAnywhere | Qt::AlignRight, line.getQuantityText(2) },
                { columns[0], Qt::TextWrapAnywhere, lineDisplayName(itemNameType, line) } });
        const QString coupon = couponLineText(line);
        if (!coupon.isEmpty())
            frame.nextLine(coupon, Qt::AlignLeft);
        if (separate && endsSeparateGroup(lines, i))
            frame.nextLine(QString(79, QLatin1Char('-')) + QStringLiteral("分单"), Qt::AlignRight);
    }
    frame.separator();

    frame.paperFeed(JsonField::wholeNumber(billSettings, QStringLiteral("billFooterLines")));
    frame.shopLocation();
    // The result of end() is the function's result, which is false when the printer did not take
    // the job.
    return frame.end();
}
