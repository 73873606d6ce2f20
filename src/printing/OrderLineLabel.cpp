/*
 * Prints one order line's goods label by drawing directly with a QPainter on a QPrinter from
 * PrintTarget, without a PrintFrame. The first line is checked against the label settings'
 * categories, the page margins are zeroed, and the name, unit price and requirements are drawn at
 * the designer's stored positions. Ending the painter submits the job, and its success is the
 * answer.
 */
#include "printing/OrderLineLabel.h"

#include "config/LabelPrintConfig.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "printing/PrintFrame.h"
#include "printing/PrintTarget.h"
#include "printing/ReceiptPrinter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

bool drawOrderLineLabel(
    const ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &labelSettings)
{
    if (receipt.orderLines.isEmpty())
        return false;
    // Only the first line is labelled; the others in the record are ignored.
    const OrderLineCreateRequest &line = receipt.orderLines.first();
    const LabelPrintConfig config(labelSettings);
    const QStringList categories = config.getCategoryIdList();
    // An empty category list admits every line.
    if (!categories.isEmpty() && !categories.contains(line.getCategoryId()))
        return false;

    // An empty printer name is shown as the default printer in the log lines.
    const QString shownPrinter = printerName.isEmpty() ? QStringLiteral("(默认)") : printerName;
    const std::unique_ptr<QPrinter> printer = PrintTarget::current().newPrinter(printerName);
    QPainter painter;
    if (printer)
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!printer || !painter.begin(printer.get())) {
        POS_LOG(QStringLiteral("打印机 %1 无法打开,商品标签未打印").arg(shownPrinter));
        return false;
    }
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setFont(printBaseFont(painter.font(), config));
    // The configured offset shifts every text horizontally, in the painter's units.
    painter.translate(config.getOffset(), 0);

    // The designer stores width 0 when its field was left empty: the label is then as wide as
    // the page rather than zero pixels.
    QRect label = printer->pageLayout().paintRectPixels(printer->resolution());
    if (config.getWidth() != 0)
        label.setWidth(millimetresToPixels(config.getWidth(), printer->logicalDpiX()));
    const QSize size = label.size();

    const int flags = Qt::TextWrapAnywhere;
    // Each text rectangle starts at its own stored position and has the label's full size, so a
    // long text wraps at the label width measured from its own left edge.
    painter.drawText(QRect(QPoint(config.getItemNameLeft(), config.getItemNameTop()), size), flags,
        QStringLiteral("商品名称:%1").arg(line.getItemName()));
    painter.drawText(QRect(QPoint(config.getItemPriceLeft(), config.getItemPriceTop()), size),
        flags, QStringLiteral("单价:%1").arg(formatMoney(line.getUnitPrice())));
    painter.drawText(QRect(QPoint(config.getItemRemarkLeft(), config.getItemRemarkTop()), size),
        flags, QStringLiteral("备注:%1").arg(line.getRequirementStandard()));

    // end answers false when the printer did not accept the job, so the label counts as not
    // printed.
    if (!painter.end()) {
        POS_LOG(QStringLiteral("打印机 %1 未接受商品标签").arg(shownPrinter));
        return false;
    }
    return true;
}
