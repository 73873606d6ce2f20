/*
 * Stores a return as one numbered order row. It stamps the shared head values from one clock
 * reading, checks the head, lines and refund payment against the order invariant, and only then
 * builds the row, whose content is the order payload with the payment payload's keys merged in.
 * PosOrderTable::storeNumbered picks the number and calls fillRow with it; the caller's order
 * receives the stored head and id only when storing succeeds.
 */
#include "orders/ReturnWriter.h"

#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "orders/OrderInvariant.h"
#include "orders/ordercontent.h"
#include "session/PosSession.h"
#include "storage/PosTables.h"

#include <cmath>

namespace {

// Used for both ORDER_TIME and CREATION_TIME.
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

QString ReturnWriter::store(ReturnOrder &order)
{
    const PosSession &session = PosSession::current();
    const PosDetail detail = session.getPosDetail();
    const QString userId = session.getPassport().getUserId();
    const QDateTime now = PosClock::now(); // one moment for every time and date of the return
    const QString time = now.toString(TIME_FORMAT);
    // One id serves as the head's referenceId and, read as a number, as the row's ID.
    const QString referenceId = newId();

    // A copy, so a refused or failed store leaves order.head as the caller gave it.
    OrderHeadCreateRequest head = order.head;
    head.setType(QStringLiteral("RETURN"));
    head.setCashierUserId(userId);
    head.setDateId(now.date().toString(QStringLiteral("yyyyMMdd")));
    head.setDiscountRate(1.0);
    head.setIsPaid(true);
    head.setOrderTime(time);
    head.setPosId(detail.getPos().getId());
    head.setReferenceId(referenceId);
    head.setShiftType(session.getShiftType());
    head.setShopId(detail.getPos().getShopId());

    // Nothing is stored whose figures do not add up (logged with them).
    const QVector<PaymentLineCreateRequest> paymentLines
        = order.payment ? order.payment->getPaymentLines() : QVector<PaymentLineCreateRequest>();
    const PaymentHeadRecord paymentHead
        = order.payment ? order.payment->paymentHead : PaymentHeadRecord();
    // A breach returns its text before any row is built; referenceId tags the log entry.
    if (const auto breach = OrderInvariant::checkAndLog(
            { head, order.lines, paymentHead, paymentLines, order.takeaway }, referenceId))
        return breach->text();

    const qint64 id = static_cast<qint64>(idValue(referenceId));
    // Called by storeNumbered with the number it chose; the number goes on the head first so the
    // content payload carries it.
    const auto fillRow = [&](PosOrderTable &orders, const QString &number) {
        head.setOrderNumber(number);
        QJsonObject content = buildOrderPayload(head, order.lines);
        // Without a payment the content still gets an empty payment payload, keeping the sale's
        // shape.
        const QJsonObject payment = order.payment
            ? buildPaymentPayload(order.payment->paymentHead, order.payment->getPaymentLinePtrs())
            : buildPaymentPayload(PaymentHeadRecord(), {});
        // QJsonObject::insert replaces an existing key, so a payment key wins over an order key of
        // the same name.
        for (auto it = payment.begin(); it != payment.end(); ++it)
            content.insert(it.key(), it.value());

        orders.setInt64(QStringLiteral("ID"), id);
        orders.setText(QStringLiteral("TYPE"), head.getType());
        orders.setText(QStringLiteral("ORDER_TIME"), time);
        orders.setText(QStringLiteral("DATE_ID"), head.getDateId());
        orders.setInt64(QStringLiteral("CASHIER_USER_ID"), userId.toLongLong());
        orders.setDouble(QStringLiteral("TOTAL_AMOUNT"), head.getTotalAmount().toYuan());
        orders.setDouble(QStringLiteral("REVENUE_AMOUNT"), head.getRevenueAmount().toYuan());
        // A fractional count is cut toward zero, e.g. 2.5 is stored as 2.
        orders.setInt64(
            QStringLiteral("TOTAL_COUNT"), static_cast<qint64>(std::trunc(head.getTotalCount())));
        orders.setInt64(QStringLiteral("IS_PAID"), 1);
        orders.setText(QStringLiteral("ORDER_CONTENT"), jsonToString(content));
        orders.setInt64(QStringLiteral("IS_SYNC"), 0);
        orders.setInt64(QStringLiteral("CREATED_BY"), userId.toLongLong());
        orders.setText(QStringLiteral("CREATION_TIME"), time);
        if (!order.sourceId.isEmpty())
            orders.setText(QStringLiteral("SOURCE_ID"), order.sourceId);
        if (!order.sourceType.isEmpty())
            orders.setText(QStringLiteral("SOURCE_TYPE"), order.sourceType);
    };
    QString number;
    const SqlResult result = PosOrderTable::storeNumbered(now.date(), fillRow, &number);
    if (!result) {
        POS_LOG(QStringLiteral("退货单保存失败:") + result.text());
        return result.text();
    }
    // The head now holds the number that the last fillRow call set.
    order.head = head;
    order.id = id;
    return QString();
}
