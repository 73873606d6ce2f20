/*
 * Carries out the return of a whole stored sale. run checks the return right and calls build to
 * turn the stored content into a Draft. It then fills a PaymentHeadCreateRequest, either from the
 * refund checkout dialog or through addCashRefund, and applies takeBackPoints. Finally
 * storeAndPrint stores the return through ReturnWriter and prints its receipt, after which the
 * next order sync is requested. Every step ends the chain on refusal or failure, so a return is
 * stored only when all earlier steps passed.
 */
#include "history/WholeOrderReturn.h"

#include "checkout/POS_Dlg_Jiesuan_Refund.h"
#include "core/ids.h"
#include "core/logging.h"
#include "dialogs/POS_Dlg_Message.h"
#include "dialogs/rights.h"
#include "history/StoredOrderPrinting.h"
#include "orders/ReturnWriter.h"
#include "orders/ordercontent.h"
#include "orders/paymentmethod.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"

#include <QJsonArray>
#include <cmath>
#include <memory>

namespace WholeOrderReturn {

const QString COUPON_REFUSAL
    = QStringLiteral("当前订单有使用优惠券，无法进行退货,请通过重新生成订单进行退货！");
const QString NO_CASH_ACCOUNT = QStringLiteral("未设置相关资金账户, 不能使用此资金账户退款!");

namespace {

// The kinds whose money goes back to the customer; points, coupons, allowances, other accounts
// and rounding are not paid back.
bool paysBack(const QString &type)
{
    // Types match exactly and case-sensitively. Any other type stays in salePayments but adds
    // nothing to the revenue.
    static const QStringList kinds { QStringLiteral("BANK"), QStringLiteral("CASH"),
        QStringLiteral("MALL"), QStringLiteral("THIRD_PAY"), QStringLiteral("CARD"),
        QStringLiteral("TAKEOUT") };
    return kinds.contains(type);
}

void tell(const QString &title, const QString &text)
{
    // Every message offers only the Yes button.
    POS_Dlg_Message(title, text).show(POS_Dlg_Message::Yes, true);
}

} // namespace

Draft build(const QJsonObject &order, const QString &remarks)
{
    Draft draft;
    const QJsonObject saleHead = JsonField::object(order, QStringLiteral("orderHeadCreateRequest"));
    // The coupon check covers every line before anything is built, so a refused draft has a
    // default head and no lines.
    for (const QJsonValue &stored :
        JsonField::array(order, QStringLiteral("orderLineCreateRequestList"))) {
        if (!JsonField::text(stored.toObject(), QStringLiteral("promotionObjectId")).isEmpty()) {
            draft.refusal = COUPON_REFUSAL;
            return draft;
        }
    }

    OrderHeadCreateRequest &head = draft.head;
    head = orderHeadFromJson(saleHead);
    Money total;
    for (const QJsonValue &stored :
        JsonField::array(order, QStringLiteral("orderLineCreateRequestList"))) {
        OrderLineCreateRequest line = orderLineFromJson(stored.toObject());
        // The amount is recomputed from unit price times the negated quantity; the stored line
        // amount is not used. E.g. 3 at 2.50 becomes -3 with amount -7.50.
        line.setQuantity(-line.getQuantity());
        line.setAmount(line.getUnitPrice() * line.getQuantity());
        // Adding the negative line amounts makes the total negative.
        total += Money::fromYuan(line.getAmount());
        draft.lines.append(line);
    }
    Money revenue;
    for (const QJsonValue &stored :
        JsonField::array(order, QStringLiteral("paymentLineCreateRequestList"))) {
        const PaymentLineCreateRequest payment = paymentLineFromJson(stored.toObject());
        // E.g. 20 in CASH plus 5 in points gives a revenue of -20.
        if (paysBack(payment.getType()))
            revenue -= payment.getAmount();
        draft.salePayments.append(payment);
    }
    head.setTotalAmount(total);
    head.setRevenueAmount(revenue);
    head.setReturnType(QStringLiteral("ALL"));
    head.setType(QStringLiteral("RETURN"));
    // A member id whose idValue is 0 is cleared together with the name, so the return carries no
    // member.
    if (idValue(head.getMemberId()) == 0) {
        head.setMemberId(QString());
        head.setMemberName(QString());
    }
    // A remark left as the sale's, or blank, leaves the return without one.
    const bool newRemark = !remarks.trimmed().isEmpty()
        && remarks != JsonField::text(saleHead, QStringLiteral("summary"));
    head.setSummary(newRemark ? remarks : QString());
    // The sale's earned points are kept for takeBackPoints, which runs after the refund lines
    // exist.
    draft.saleAddPoint
        = jsonNumber(JsonField::object(order, QStringLiteral("paymentHeadCreateRequest")),
            QStringLiteral("addPoint"));
    return draft;
}

QString addCashRefund(PaymentHeadCreateRequest &payment, Money revenueAmount)
{
    const QString account = findPaymentMethod(QStringLiteral("CASH")).getCapitalAccountId();
    // The refund is refused before any line is made.
    if (idValue(account) == 0)
        return NO_CASH_ACCOUNT;
    // The unique_ptr holds the line until release() hands it to addPaymentLine.
    auto line = std::make_unique<PaymentLineCreateRequest>();
    line->setType(QStringLiteral("CASH"));
    line->setPaymentMethod(QStringLiteral("CASH"));
    // The draft's revenue is already negative, so the line pays the money out.
    line->setAmount(revenueAmount);
    line->setCapitalAccountId(account);
    payment.addPaymentLine(line.release());
    return QString();
}

void takeBackPoints(PaymentHeadCreateRequest &payment, double saleAddPoint)
{
    // Points are taken back only when they round above zero, e.g. 0.4 does nothing. 0.6 sets -0.6,
    // the unrounded value.
    if (std::round(saleAddPoint) > 0)
        payment.paymentHead.setAddPoint(-saleAddPoint);
}

bool storeAndPrint(const OrderHeadCreateRequest &head, const QVector<OrderLineCreateRequest> &lines,
    const PaymentHeadCreateRequest &payment)
{
    // The receipt below uses stored's head and lines, so it shows them as they are after
    // ReturnWriter::store ran.
    ReturnOrder stored { head, lines, &payment, QString(), QString(), 0 };
    const QString error = ReturnWriter::store(stored);
    if (!error.isEmpty()) {
        tell(QStringLiteral("错误"), QStringLiteral("退货单保存失败, 请稍后重试！\n") + error);
        return false;
    }
    // The print result is not checked; once stored, the return counts as done.
    StoredOrderPrinting::printReceipt(
        stored.head, stored.lines, payment.paymentHead, payment.getPaymentLines());
    return true;
}

bool run(const QJsonObject &order, const QString &remarks)
{
    // A refused right returns quietly, since its own prompt has spoken.
    if (!mayProceed(authorizeOperation(RIGHT_ORDER_RETURN)))
        return false;
    Draft draft = build(order, remarks);
    if (!draft.refusal.isEmpty()) {
        tell(QStringLiteral("提示"), draft.refusal);
        return false;
    }

    PaymentHeadCreateRequest payment;
    const PosSession &session = PosSession::current();
    // The terminal setting decides between the refund checkout and the single cash line.
    if (session.getPosDetail().getSetting().getEnableMoreTypeReturnAmount()) {
        POS_Dlg_Jiesuan_Refund refund(draft.lines, draft.head, NativeMember(), draft.salePayments);
        // Any result other than 1 means the checkout was left, and nothing is stored.
        if (refund.exec() != 1)
            return false;
        for (const PaymentLineCreateRequest &line : refund.getPaymentLines())
            payment.addPaymentLine(new PaymentLineCreateRequest(line));
    } else {
        const QString refusal = addCashRefund(payment, draft.head.getRevenueAmount());
        if (!refusal.isEmpty()) {
            tell(QStringLiteral("提示"), refusal);
            return false;
        }
    }
    takeBackPoints(payment, draft.saleAddPoint);

    if (!storeAndPrint(draft.head, draft.lines, payment))
        return false;
    // The sync is requested only when a sales screen service exists; the return counts as stored
    // either way.
    if (SalesScreenServices *services = salesScreenServices())
        services->syncNextOrder();
    return true;
}

} // namespace WholeOrderReturn
