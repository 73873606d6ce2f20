/*
 * Runs a checkout for the sales screen's cart. run checks the cart, builds an order head and
 * lines, and lets a promotion preview replace them. It then hands them to the checkout dialog, or
 * to a runner installed with setCheckoutRunner. The returned result decides the ending: a stored
 * order is printed, the sale state is cleared and the upload callback is called; a cancelled order
 * clears only the order; any other result changes nothing but the print switch. printAfterSale
 * turns the stored order into the receipt, extra copies, kitchen or split tickets and labels, as
 * chosen by the POS configuration and the deploy lists.
 */
#include "sales/CheckoutHandOver.h"

#include "cart/POS_Dlg_Order_Promotion_Preview.h"
#include "checkout/POS_Dlg_Jiesuan.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "printing/ReceiptPrinter.h"
#include "sales/NutritionPost.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"

#include <exception>

namespace {

// One runner serves the whole process; while it is empty, run uses runCheckoutDialog.
CheckoutHandOver::CheckoutRunner checkoutRunner;

CheckoutOutcome runCheckoutDialog(SaleState &sale, const QVector<OrderLineCreateRequest> &lines,
    const OrderHeadCreateRequest &head, const NativeMember &member, bool printReceipt)
{
    // exec blocks until checkout ends. The sales screen is activated again before the results are
    // copied out, and the dialog is then freed with deleteLater.
    auto *dialog = new POS_Dlg_Jiesuan(lines, head, member);
    dialog->setPrintReceipt(printReceipt);
    dialog->setSaleState(sale);
    CheckoutOutcome outcome;
    outcome.result = dialog->exec();
    activateSalesScreen();
    outcome.printReceipt = dialog->isPrintReceipt();
    outcome.head = dialog->getOrderHead();
    outcome.lines = dialog->getOrderLines();
    outcome.paymentHead = dialog->getPaymentHead();
    outcome.paymentLines = dialog->getPaymentLines();
    outcome.member = dialog->getMember();
    dialog->deleteLater();
    return outcome;
}

void printLabels(const ReceiptPrinter &receipt, const QVector<OrderLineCreateRequest> &lines,
    const LabelPrintConfig &labelPrinter)
{
    // One Yes/No question covers every label; any answer other than Yes prints none.
    POS_Dlg_Message question(QStringLiteral("打印标签"), QStringLiteral("是否打印标签？"));
    if (question.show(POS_Dlg_Message::YesNo, true) != POS_Dlg_Message::Yes)
        return;
    const QString printerName = labelPrinter.getName();
    for (const OrderLineCreateRequest &line : lines) {
        // Each label is printed from a copy of the receipt that holds only that line, once per
        // unit of the rounded quantity; a quantity that rounds to 0 prints no label.
        ReceiptPrinter label = receipt;
        label.setOrderLines({ line });
        for (int copy = roundToInt(line.getQuantity()); copy > 0; --copy)
            label.printOrderLineLabel(printerName, labelPrinter.toJsonObject());
    }
}

} // namespace

void CheckoutHandOver::setCheckoutRunner(CheckoutRunner runner)
{
    checkoutRunner = std::move(runner);
}

CheckoutHandOver::CheckoutHandOver(Screen screen)
    : screen(std::move(screen))
{ }

CheckoutHandOver::Outcome CheckoutHandOver::run()
{
    // With an empty cart nothing is built and no dialog appears.
    if (screen.sale.cart().isEmpty())
        return Unchanged;

    OrderHeadCreateRequest head;
    QVector<OrderLineCreateRequest> lines;
    if (!buildOrder(head, lines))
        return Unchanged;
    if (!previewPromotions(head, lines))
        return Unchanged;

    const NativeMember &member = screen.sale.member();
    const bool print = screen.sale.isPrintReceipt();
    // Only the dialog path is given the sale state; a runner gets the copies alone.
    const CheckoutOutcome outcome = checkoutRunner
        ? checkoutRunner(lines, head, member, print)
        : runCheckoutDialog(screen.sale, lines, head, member, print);
    // The choice outlives the checkout, whatever became of the sale.
    screen.sale.setPrintReceipt(outcome.printReceipt);

    // A stored order is a finished sale whatever became of its upload: kept in the cart, it
    // would be checked out, stored and paid a second time.
    if (outcome.result == POS_Dlg_Jiesuan::Finished
        || outcome.result == POS_Dlg_Jiesuan::StoredUploadUnknown) {
        // Printing is skipped when there are no lines or the stored head's print flag is off. A
        // std::exception from printing is logged and dropped, so clearSale and the upload still
        // run. The hand-over's own lines are used only for the labels.
        if (!lines.isEmpty() && outcome.head.getIsPrint()) {
            try {
                printAfterSale(outcome, lines, screen.shopName);
            } catch (const std::exception &error) {
                POS_LOG(QStringLiteral("销售后打印失败: ") + QString::fromUtf8(error.what()));
            }
        }
        screen.sale.clearSale();
        if (screen.uploadPendingOrders)
            screen.uploadPendingOrders();
        return SaleFinished;
    }
    if (outcome.result == POS_Dlg_Jiesuan::OrderCancelled) {
        screen.sale.clearOrder();
        return OrderCancelled;
    }
    // Any other result returns Unchanged, with the cart and head as they were.
    return Unchanged;
}

void CheckoutHandOver::setSalesPerson(OrderHeadCreateRequest &head, const Clerk &clerk)
{
    // An id whose idValue is 0 counts as no clerk, and the session's logged-in user becomes the
    // sales person.
    if (idValue(clerk.getUserId()) != 0) {
        head.setSalesPersonId(clerk.getUserId());
        head.setSalesPersonName(clerk.getUserName());
    } else {
        const Passport user = PosSession::current().getPassport();
        head.setSalesPersonId(user.getUserId());
        head.setSalesPersonName(user.getUserName());
    }
}

bool CheckoutHandOver::buildOrder(
    OrderHeadCreateRequest &head, QVector<OrderLineCreateRequest> &lines) const
{
    // Total and revenue both start as the receivable at discount rate 1.0; an accepted promotion
    // preview replaces them.
    head = screen.sale.orderHead();
    head.setShiftType(screen.shiftType);
    const Money revenue = screen.sale.receivable();
    head.setRevenueAmount(revenue);
    head.setTotalAmount(revenue);
    head.setDiscountRate(1.0);
    setSalesPerson(head, screen.sale.clerk());

    // The vector is cleared first so old and new lines never mix; on a false return it holds only
    // the lines accepted so far.
    lines.clear();
    qint64 pointFen = 0;
    for (const OrderLineCreateRequest &line : screen.sale.cart().lines()) {
        // A points line must agree in whole fen, both for its price against its amount and for
        // quantity times unit points against its points. For example, quantity 2 at 1.5 points
        // gives 300 fen against points 3.00, also 300, so the line is accepted.
        if (roundToInt(line.getPoint()) > 0) {
            const bool amountRight = Money::fromYuan(line.priceAmount()) == line.amountToFen();
            const bool pointRight
                = toFen(line.getQuantity() * line.getUnitPoint()) == toFen(line.getPoint());
            if (!amountRight || !pointRight) {
                POS_Dlg_Message(QStringLiteral("提示"),
                    QStringLiteral("商品 [") + line.getItemName()
                        + QStringLiteral("] 金额或积分不正确，请检查后重试!"))
                    .show(POS_Dlg_Message::Yes, true);
                return false;
            }
        }
        // A line without a goods id ends the build with no message.
        if (line.getItemId().isEmpty())
            return false;
        lines.append(line);
        // Points are summed in whole fen so the total stays exact: 0.1 and 0.2 add as 10 + 20 = 30
        // fen, stored as 0.3.
        pointFen += toFen(line.getPoint());
    }
    head.setTotalPoint(pointFen / 100.0);
    head.setRevenuePoint(head.getTotalPoint());
    // The count is the number of lines, not the sum of their quantities.
    head.setTotalCount(lines.size());
    return true;
}

bool CheckoutHandOver::previewPromotions(
    OrderHeadCreateRequest &head, QVector<OrderLineCreateRequest> &lines)
{
    // With promotions off or the network down, checkout goes on with the built order.
    if (!PosSession::current().getPosDetail().getSetting().getEnablePromotion()
        || !PosSession::current().isNetworkUp())
        return true;

    POS_Dlg_Order_Promotion_Preview preview(head, lines, screen.sale.member());
    // A preview whose result is already -1 before it is shown is skipped, and checkout goes on
    // unchanged.
    if (preview.result() == -1)
        return true;
    // A result of 0 cancels the checkout; 1 takes the preview's lines; any other result keeps the
    // built order.
    switch (preview.exec()) {
    case 0:
        return false;
    case 1: {
        lines = preview.getOrderLines();
        Money amount;
        qint64 pointFen = 0;
        for (const OrderLineCreateRequest &line : lines) {
            // The totals now come from the preview's lines in fen, no longer from the sale's
            // receivable.
            amount += line.amountToFen();
            pointFen += toFen(line.getPoint());
        }
        head.setDiscountRate(1.0);
        head.setTotalAmount(amount);
        head.setRevenueAmount(amount);
        head.setTotalPoint(pointFen / 100.0);
        head.setRevenuePoint(pointFen / 100.0);
        head.setTotalCount(lines.size());
        const QString promotionId = preview.getPromotionId();
        // The head is marked as promoted only when the promotion id's idValue is not 0.
        if (idValue(promotionId) != 0) {
            head.setIsPromotion(true);
            head.setPromotionId(promotionId);
            head.setRetailCheckoutTryResponse(preview.getRetailCheckoutTryResponse());
        }
        return true;
    }
    default:
        return true;
    }
}

void CheckoutHandOver::printAfterSale(const CheckoutOutcome &outcome,
    const QVector<OrderLineCreateRequest> &lines, const QString &shopName)
{
    // The receipt is built from what checkout stored, not from the cart; the cashier printed is
    // the session's logged-in user.
    const PosDetail posDetail = PosSession::current().getPosDetail();
    ReceiptPrinter receipt;
    receipt.setOrderLines(outcome.lines);
    receipt.setOrderHead(outcome.head);
    receipt.setPaymentHead(outcome.paymentHead);
    receipt.setPaymentLines(outcome.paymentLines);
    receipt.setMember(outcome.member);
    receipt.setShopCode(posDetail.getShop().getCode());
    receipt.setShopName(shopName);
    receipt.setCashierName(PosSession::current().getPassport().getUserName());
    const QJsonObject billSettings = posDetail.getTemplate().toJsonObject();

    // Empty: the system's default printer.
    const QString mainPrinter = mainTicketPrinterName();
    // The sale is stored whatever the printer does; the log says which receipt is missing.
    const auto printReceipt = [&] {
        if (!receipt.printOrderReceipt(mainPrinter, billSettings))
            POS_LOG(QStringLiteral("销售小票未打印: 订单 ") + outcome.head.getOrderNumber());
    };
    printReceipt();

    const PosConfig config = getPosConfig();
    const bool separateLines = config.getIsEnableSeparateLine();
    // A second receipt is printed with separate lines, or when the shop's tenant is in the
    // print/secondCopyTenantIds deploy list.
    if (separateLines
        || Deploy::listContains(
            QStringLiteral("print/secondCopyTenantIds"), posDetail.getShop().getTenantId()))
        printReceipt();

    const PosSession &session = PosSession::current();
    // The nutrition post runs in debug sessions, with separate lines, or when the POS's tenant
    // (not the shop's) is listed.
    if (session.getDebug() || separateLines
        || Deploy::listContains(
            QStringLiteral("print/nutritionTenantIds"), posDetail.getPos().getTenantId()))
        NutritionPost::post(outcome.head, outcome.lines, receipt, mainPrinter, billSettings);

    // Unless held orders are what the second-ticket printers print, each of them gets split
    // receipts with separate lines, otherwise kitchen tickets.
    if (!isSecondTicketPrintHeldOrders()) {
        for (const QString &printer : secondTicketPrinterNames()) {
            if (separateLines)
                receipt.printSplitReceipt(printer, billSettings);
            else
                receipt.printKitchenTickets(printer, billSettings);
        }
    }

    const LabelPrintConfig labelPrinter = config.getNativeLabelPrint();
    // Labels need both the label switch and a named label printer.
    if (config.getIsEnableLabelPrint() && !labelPrinter.getName().isEmpty())
        printLabels(receipt, lines, labelPrinter);
}
