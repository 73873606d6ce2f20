/*
 * Turns the current cart into a return order. build negates each line's quantity and recomputes
 * its amount, refusing the whole cart when any line carries a promotion object id. run checks the
 * return right, optionally lets the refund dialog reshape the head, lines and payment lines, then
 * stores the return through the return dialog and clears the sale.
 */
#include "sales/CartReturnHandOver.h"

#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/rights.h"
#include "history/POS_Dlg_Return_Order.h"
#include "sales/CheckoutHandOver.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"

const QString CartReturnHandOver::COUPON_REFUSAL
    = QStringLiteral("当前订单有使用优惠券，请取消使用优惠券再进行退货！");

// Example: a line of quantity 2 at unit price 3.5 becomes -2 with amount -7.0, and the total sums
// these as Money, so the head totals are negative. TotalCount counts lines, not units.
CartReturnHandOver::Draft CartReturnHandOver::build(const SaleState &sale, bool part)
{
    Draft draft;
    Money total;
    for (OrderLineCreateRequest line : sale.cart().lines()) {
        if (!line.getPromotionObjectId().isEmpty()) {
            draft.refusal = COUPON_REFUSAL;
            draft.lines.clear();
            return draft;
        }
        line.setQuantity(-line.getQuantity());
        line.setAmount(line.getQuantity() * line.getUnitPrice());
        total += Money::fromYuan(line.getAmount());
        draft.lines.append(line);
    }
    OrderHeadCreateRequest &head = draft.head;
    head.setTotalAmount(total);
    head.setRevenueAmount(total);
    head.setTotalCount(draft.lines.size());
    CheckoutHandOver::setSalesPerson(head, sale.clerk());
    head.setReturnType(part ? QStringLiteral("PART") : QStringLiteral("ALL"));
    return draft;
}

CartReturnHandOver::CartReturnHandOver(Screen screen)
    : screen(std::move(screen))
{ }

CartReturnHandOver::Outcome CartReturnHandOver::run(bool part)
{
    if (screen.sale.cart().isEmpty())
        return Unchanged;
    if (!mayProceed(authorizeOperation(RIGHT_ORDER_RETURN)))
        return Unchanged;
    const Draft draft = build(screen.sale, part);
    if (!draft.refusal.isEmpty()) {
        POS_Dlg_Message(QStringLiteral("提示"), draft.refusal).show(POS_Dlg_Message::Yes, true);
        return Unchanged;
    }

    OrderHeadCreateRequest head = draft.head;
    QVector<OrderLineCreateRequest> lines = draft.lines;
    QVector<PaymentLineCreateRequest> refunds;
    const PosSession &session = PosSession::current();
    if (session.getPosDetail().getSetting().getEnableMoreTypeReturnAmount()) {
        POS_Dlg_Jiesuan_Refund refund(lines, head, screen.sale.member(), {});
        const int result = refund.exec();
        activateSalesScreen();
        if (result != 1)
            return Unchanged;
        head = refund.getOrderHead();
        lines = refund.getOrderLines();
        refunds = refund.getPaymentLines();
    }

    POS_Dlg_Return_Order dialog(head, lines, refunds);
    const int result = dialog.exec();
    activateSalesScreen();
    if (result != 1)
        return Unchanged;
    // The sale is cleared only after the return dialog accepts (result 1), and pending orders are
    // then uploaded when a callback is set.
    screen.sale.clearOrderAndMember();
    if (screen.uploadPendingOrders)
        screen.uploadPendingOrders();
    return ReturnStored;
}
