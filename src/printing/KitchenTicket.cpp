/*
 * Builds and prints a preparation station's kitchen ticket. drawKitchenTickets first asks
 * hasKitchenWork whether any line belongs to the categories bound to the printer, then takes the
 * printer's settings from kitchenTicketConfig and prints the head. It then sorts the receipt's own
 * lines with sortByCatalogueCategory and prints only the bound lines, followed by the number slip.
 * The sort stores each line's catalogue category in its params under CATEGORY_KEY, which
 * lineCategoryGreater reads back, and the lines stay sorted in the caller's record.
 */
#include "printing/KitchenTicket.h"

#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "printing/PrintFrame.h"
#include "printing/ReceiptPrinter.h"
#include "printing/SlipSections.h"
#include "storage/PosTables.h"

#include <algorithm>

namespace {

// This is the one key that sortByCatalogueCategory writes and catalogueCategory reads.
const QString CATEGORY_KEY = QStringLiteral("category_id");

quint64 catalogueCategory(const OrderLineCreateRequest &line)
{
    const QJsonValue value = line.params.value(CATEGORY_KEY);
    // A missing or non-string value counts as 0, so such a line sorts after all others.
    return value.isString() ? idValue(value.toString()) : 0;
}

} // namespace

PrintConfig kitchenTicketConfig(
    const QVector<PrintConfig> &secondPrints, const QString &printerName, bool heldOrderTickets)
{
    PrintConfig config;
    // There is no break, so a later entry with the same name replaces an earlier one and the last
    // match wins. With no match, the config stays default-constructed.
    for (const PrintConfig &entry : secondPrints) {
        if (entry.getName() == printerName)
            config = entry;
    }
    // A size of zero or below counts as unset.
    if (config.getFontSzie() <= 0)
        config.setFontSzie(heldOrderTickets ? 15 : 8.5);
    return config;
}

bool hasKitchenWork(
    const QStringList &boundCategories, const QVector<OrderLineCreateRequest> &lines)
{
    // With no bound category every line belongs to the station, and an order without lines also
    // prints a ticket with only its head.
    if (boundCategories.isEmpty() || lines.isEmpty())
        return true;
    // This compares each line's own categoryId, not the catalogue category that the sort stores.
    return std::any_of(lines.begin(), lines.end(), [&](const OrderLineCreateRequest &line) {
        return boundCategories.contains(line.getCategoryId());
    });
}

bool lineCategoryGreater(const OrderLineCreateRequest &first, const OrderLineCreateRequest &second)
{
    return catalogueCategory(first) > catalogueCategory(second);
}

bool sortByCatalogueCategory(QVector<OrderLineCreateRequest> &lines)
{
    PosItemTable items;
    for (OrderLineCreateRequest &line : lines) {
        QString category;
        // The catalogue is looked up once per line. The first failure ends the loop, leaving
        // earlier lines with the key set but the vector unsorted.
        const SqlResult found = items.getItemCategoryId(line.getItemId(), &category);
        if (!found) {
            // The ticket still goes to the station, in cart order: the sale is stored already.
            POS_LOG(QStringLiteral("厨打小票无法读取商品分类,按点单顺序打印: ") + found.text());
            return false;
        }
        line.params.insert(CATEGORY_KEY, category);
    }
    // stable_sort keeps cart order among equal categories: categories 7, 3, 7 become 7, 7, 3, with
    // the two 7s in their earlier order.
    std::stable_sort(lines.begin(), lines.end(), lineCategoryGreater);
    return true;
}

bool drawKitchenTickets(
    ReceiptPrinter &receipt, const QString &printerName, const QJsonObject &billSettings)
{
    const QStringList bound = secondTicketCategoryIds(printerName);
    // This returns before any printer is opened, so a station with nothing to make gets no job.
    if (!hasKitchenWork(bound, receipt.orderLines))
        return false;

    const PrintConfig config = kitchenTicketConfig(
        getPosConfig().getSecondPrintsList(), printerName, isSecondTicketPrintHeldOrders());
    const QString orderNumber = receipt.orderHead.getOrderNumber();
    PrintFrameSetup setup;
    setup.zeroMargins = true;
    PrintFrame frame(
        printerName, config, QStringLiteral("厨打小票(订单 %1)").arg(orderNumber), setup);
    if (!frame.isActive())
        return false;

    frame.topLine(QStringLiteral("小票单号: %1").arg(orderNumber));
    frame.nextLine(QStringLiteral("日期时间：%1").arg(printTimeText()));
    frame.separator();
    // The columns are name, quantity and amount, split 5.5 : 2 : 2.5.
    const auto columns = columnSpans(frame.paperWidth(), 5.5, 2, 2.5);
    frame.row(5,
        { { columns[0], 0, QStringLiteral("商品名称") },
            { columns[1], Qt::AlignRight, QStringLiteral("数量") },
            { columns[2], Qt::AlignRight, QStringLiteral("金额") } });

    // The sort runs after the head is drawn, and its result is ignored because a failed sort
    // leaves cart order, which still prints.
    sortByCatalogueCategory(receipt.orderLines);
    const QString itemNameType = JsonField::text(billSettings, QStringLiteral("itemNameType"));
    const int wrapRight = Qt::TextWrapAnywhere | Qt::AlignRight;
    for (const OrderLineCreateRequest &line : qAsConst(receipt.orderLines)) {
        // This filter uses the same rule as hasKitchenWork: an empty bound list lets every line
        // through.
        if (!bound.isEmpty() && !bound.contains(line.getCategoryId()))
            continue;
        // The quantity and amount cells come before the name, and the row's gap of 5 separates
        // successive lines.
        frame.row(5,
            { { columns[1], wrapRight, line.getQuantityText(2) },
                { columns[2], wrapRight, formatMoney(line.getAmount()) },
                { columns[0], Qt::TextWrapAnywhere, lineDisplayName(itemNameType, line) } });
    }
    frame.separator();

    const QString numberSlip = receipt.orderHead.getNumberSlip();
    if (!numberSlip.isEmpty()) {
        // From here on the frame's base size is 15, not just for the next line.
        frame.setBasePointSize(15);
        // A slip of "-1" prints as takeaway instead of a number.
        frame.nextLine(numberSlip == QLatin1String("-1")
                ? QStringLiteral("外带")
                : QStringLiteral("号码牌:%1").arg(numberSlip));
    }
    frame.shopLocation();
    return frame.end();
}
