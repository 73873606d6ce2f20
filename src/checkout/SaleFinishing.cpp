/*
 * Finishes a paid sale. It checks the figures, builds the order head and upload request, lets the
 * cashier confirm a summary, and marks the order's coupons as used in the cloud. It then stores
 * the order row and uploads it. finish() runs this path once per click. When an upload's result is
 * unknown, the prepared order is kept in m_kept, so the next click resends the stored row instead
 * of building a second one. Screen supplies messages, summary, screen switches and cloud calls.
 * complete() reports the promotion and keeps the printable copy.
 */
#include "checkout/SaleFinishing.h"

#include "api/POS_Http.h"
#include "api/ServerLog.h"
#include "checkout/BillSummary.h"
#include "checkout/CheckoutRules.h"
#include "config/DeviceConfig.h"
#include "config/PosConfig.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/version.h"
#include "orders/OrderInvariant.h"
#include "orders/OrderUploadInFlight.h"
#include "orders/OrderUploadReply.h"
#include "orders/PaymentKinds.h"
#include "orders/ordercontent.h"
#include "session/PosSession.h"
#include "storage/PosTables.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString ORDER_HEAD = QStringLiteral("orderHeadCreateRequest");
const QString ORDER_LINES = QStringLiteral("orderLineCreateRequestList");
const QString UPLOAD_FAILED = QStringLiteral("订单提交失败，请重新付款或者再次点击结账完成！\n");

// Shared by every instance: the wait for coupon and order calls, 20000 ms unless setCallTimeoutMs
// sets another value.
int g_callTimeoutMs = 20000;

// Compact JSON text, the form both stored in ORDER_CONTENT and sent as upload data.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A terminal id that is there: not missing, null, empty or zero.
bool idGiven(const QJsonValue &value)
{
    // A number counts unless it is 0. Text counts unless it is blank or "0" after trimming, so " 0
    // " fails. Booleans, objects, null and missing values fail.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return false;
    const QString text = value.toString().trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
}

bool hasMemberId(const NativeMember &member)
{
    return !member.getId().isEmpty();
}

// Rebuilds only the order head and order lines keys of the request, leaving the payment keys that
// prepare() merged in untouched. It is used whenever the head or lines change after the request
// was built.
void replaceOrderPart(QJsonObject &request, const OrderHeadCreateRequest &head,
    const QVector<OrderLineCreateRequest> &lines)
{
    const QJsonObject order = buildOrderPayload(head, lines);
    request.insert(ORDER_HEAD, order.value(ORDER_HEAD));
    request.insert(ORDER_LINES, order.value(ORDER_LINES));
}

} // namespace

const QString SaleFinishing::TITLE = QStringLiteral("提示");
const QString SaleFinishing::UNKNOWN_RESULT = QStringLiteral("上传结果未知");
const QString SaleFinishing::ORDER_FIXED_TEXT
    = QStringLiteral("订单上传结果未知, 订单不能再更改, 请再次点击结账完成！");

SaleFinishing::Screen::~Screen() = default;

SaleFinishing::SaleFinishing(quint64 paymentOrderId, Screen &screen)
    : m_paymentOrderId(paymentOrderId)
    , m_referenceId(QString::number(paymentOrderId))
    , m_screen(screen)
{ }

SaleFinishing::~SaleFinishing() = default;

QString SaleFinishing::orderTimeNow()
{
    return PosClock::now().toString(BillSummary::ORDER_TIME_FORMAT);
}

int SaleFinishing::callTimeoutMs()
{
    return g_callTimeoutMs;
}

void SaleFinishing::setCallTimeoutMs(int ms)
{
    // A zero or negative value falls back to 20000 ms, so the timeout stays positive.
    g_callTimeoutMs = ms > 0 ? ms : 20000;
}

bool SaleFinishing::hasOrdersAwaitingUpload()
{
    bool pending = false;
    // pending starts false, so a failed query that leaves it untouched reads as nothing awaiting
    // upload; the failure is only logged.
    const SqlResult asked
        = PosOrderTable().hasAwaitingUpload(OrderUploadReply::AUTOMATIC_ATTEMPTS, &pending);
    if (!asked)
        POS_LOG(QStringLiteral("未同步订单查询失败:") + asked.text());
    return pending;
}

void SaleFinishing::notify(const QString &text, bool dimmed)
{
    // Every message here shares TITLE; dimmed is passed through to the screen unchanged.
    m_screen.showMessage(TITLE, text, dimmed);
}

int SaleFinishing::validateOrderRequest(const QJsonObject &request, const Sale &sale)
{
    // An empty request skips the id checks. finish() calls this first with no request, and
    // prepare() calls it again with the full request.
    if (!request.isEmpty()) {
        const QJsonObject head = request.value(ORDER_HEAD).toObject();
        if (!idGiven(head.value(QStringLiteral("posId")))) {
            notify(QStringLiteral("POS ID 错误,请重新登录"));
            return Invalid;
        }
        if (!idGiven(head.value(QStringLiteral("shopId")))) {
            notify(QStringLiteral("SHOP ID 错误,请重新登录"));
            return Invalid;
        }
    }
    // paid sums every line's amount while the account check runs over the same lines, so the
    // comparison below covers all of them.
    Money paid;
    for (const PaymentLineCreateRequest *line : sale.payment->getPaymentLinePtrs()) {
        // The money kinds points are earned on are booked to a capital account of the shop.
        const PaymentKind *kind = PaymentKinds::ofType(line->getType());
        // A point-earning line whose capitalAccountId reads as 0 stops the checkout before any
        // total is compared.
        if (kind && kind->earnsPoints && idValue(line->getCapitalAccountId()) == 0) {
            notify(QStringLiteral("资金账户异常，请检查后台设置后再继续"));
            return Invalid;
        }
        paid += line->getAmount();
    }
    // The points paid (and those of point-bought goods) must be the member's to give.
    if (hasMemberId(sale.member)
        && toFen(sale.payment->paymentHead.getPointUsed()) > toFen(sale.member.getPoint())) {
        notify(QStringLiteral("会员积分不够, 请检查后重试！"));
        return Invalid;
    }
    // This comparison comes before the remaining check, so a total mismatch reports Invalid rather
    // than NotPaid.
    if (paid != sale.head.getRevenueAmount()) {
        m_screen.showMessage(QStringLiteral("结账错误"),
            QStringLiteral("支付总金额不等于应收总金额,请重新收款!"), true);
        return Invalid;
    }
    // Less than one fen still due counts as paid. NotPaid lets the caller tell an unfinished
    // payment apart from broken figures.
    if (sale.remaining >= Money::oneFen()) {
        notify(QStringLiteral("支付未完成,请确认完成后再进行结账！"), true);
        return NotPaid;
    }
    return Valid;
}

std::optional<SaleFinishing::Prepared> SaleFinishing::prepare(const Sale &sale)
{
    Prepared order;
    order.head = sale.head;
    order.lines = sale.lines;
    order.member = sale.member;

    // The totals are summed from the lines in fen: list amounts give totalAmount and charged
    // amounts give revenueAmount. They fill the stored row, not the head.
    for (const OrderLineCreateRequest &line : qAsConst(order.lines)) {
        order.totalAmount += line.listAmountToFen();
        order.revenueAmount += line.amountToFen();
    }

    // The number shown in the summary; the row takes its own when it is stored.
    const QDateTime now = PosClock::now();
    qint64 count = 0;
    if (!PosOrderTable().countOfDay(now.date(), &count))
        count = 0; // logged; the row takes its own number when it is stored
    const QString time = now.toString(BillSummary::ORDER_TIME_FORMAT);
    const PosDetail detail = PosSession::current().getPosDetail();
    const QString userId = PosSession::current().getPassport().getUserId();

    OrderHeadCreateRequest &head = order.head;
    head.setDateId(now.date().toString(QStringLiteral("yyyyMMdd")));
    // The number built from the day and this count is only provisional; store() replaces it when
    // the stored row gets another.
    head.setOrderNumber(orderNumberFor(now.date(), static_cast<quint64>(count)));
    head.setOrderTime(time);
    head.setPosId(detail.getPos().getId());
    head.setShopId(detail.getPos().getShopId());
    head.setCashierUserId(userId);
    if (hasMemberId(order.member)) {
        head.setMember(order.member);
        head.setMemberId(order.member.getId());
        head.setMemberName(order.member.getName());
    }
    // An order with zero revenue is typed FREE and any other STANDARD; store() applies the same
    // rule to the row.
    head.setType(
        head.getRevenueAmount().isZero() ? QStringLiteral("FREE") : QStringLiteral("STANDARD"));
    head.setTotalCount(order.lines.size());
    // The reference id is the payment order id as text, the key that the coupon request, claims
    // and uploads all use.
    head.setReferenceId(m_referenceId);

    const PaymentHeadCreateRequest &payment = *sale.payment;
    order.request = buildOrderPayload(head, order.lines);
    const QJsonObject paymentPart
        = buildPaymentPayload(payment.paymentHead, payment.getPaymentLinePtrs());
    // The payment keys are merged over the order payload, so a key present in both ends up with
    // the payment value.
    for (auto it = paymentPart.begin(); it != paymentPart.end(); ++it)
        order.request.insert(it.key(), it.value());
    order.request.insert(QStringLiteral("oddAmount"), payment.oddAmount.text());
    order.request.insert(QStringLiteral("pos_version"), APP_VERSION);

    if (validateOrderRequest(order.request, sale) != Valid)
        return std::nullopt;

    // Only for a member whose id reads non-zero. The balance drops by the stored value paid.
    // Points rise by those earned and fall by the point line's points used: 500 held, 20 earned
    // and 100 used leave 420.
    if (idValue(order.member.getId()) != 0) {
        order.member.setRemainBalance(
            order.member.getBalance() - payment.paymentHead.getCardAmount());
        double remainPoint = order.member.getPoint() + payment.paymentHead.getAddPoint();
        if (const PaymentLineCreateRequest *points
            = payment.findLineByType(PaymentKinds::get(PaymentKind::Id::Point).type))
            remainPoint -= points->getPointUsed();
        order.member.setRemainPoint(remainPoint);
    }

    order.print = sale.printReceipt;
    // With the summary page off, the sale's own number slip (if any) is used and printing follows
    // the sale. Otherwise the summary decides the slip, head, lines and printing.
    if (isDisableOrderPriviewPage(getPosConfig())) {
        if (sale.numberSlip)
            order.numberSlip = *sale.numberSlip;
    } else {
        const SummaryResult summary = m_screen.runSummary(
            head, order.lines, payment.paymentHead, payment.getPaymentLines(), order.member);
        // Cancelling the summary returns to the checkout with nothing used, stored or sent.
        if (!summary.finished) {
            m_screen.activateCheckout();
            return std::nullopt;
        }
        order.numberSlip = summary.numberSlip;
        m_printReceipt = isMainReceiptPrintEnabled();
        order.print = m_printReceipt;
        order.head = summary.head;
        order.lines = summary.lines;
        // The summary may have changed the head or lines, so the order part of the request is
        // rebuilt to match.
        replaceOrderPart(order.request, order.head, order.lines);
    }
    if (isNumberSlipEnabled())
        order.head.setNumberSlip(order.numberSlip);
    // The sales screen is activated before the date check, so a failing check below leaves the
    // cashier on the sales screen.
    m_screen.activateSalesScreen();

    // A date id reading as zero or an empty order time stops the order before coupons are used or
    // a row is stored.
    if (idValue(order.head.getDateId()) == 0 || order.head.getOrderTime().isEmpty()) {
        notify(QStringLiteral("订单时间错误，请重试或者重新生成订单！\n"));
        return std::nullopt;
    }
    return order;
}

bool SaleFinishing::useCoupons(const Sale &sale)
{
    if (m_couponsUsed)
        return true; // the cloud has them as used for this payment order already
    const QString entity = QStringLiteral("COUPON_ENTITY");
    QList<QJsonValue> entries;
    const auto add = [&](const QString &entityId) {
        entries.append(QJsonObject { { QStringLiteral("memberId"), sale.member.getId() },
            { QStringLiteral("couponEntityId"), entityId } });
    };
    // Coupon entities come from the lines and from the head; each one with promotion type
    // COUPON_ENTITY adds one entry tied to the sale's member.
    for (const OrderLineCreateRequest &line : sale.lines) {
        if (line.hasPromotionObjectId() && line.getPromotionObjectType() == entity)
            add(line.getPromotionObjectId());
    }
    if (sale.head.hasPromotionObjectId() && sale.head.getPromotionObjectType() == entity)
        add(sale.head.getPromotionObjectId());
    // With no coupons there is nothing to send, and m_couponsUsed stays false.
    if (entries.isEmpty())
        return true;

    CouponsUseRequest request;
    request.setOrderId(m_referenceId);
    request.setCouponUseList(entries);
    const CloudResult result = m_screen.callCloud(
        request.method, request.toJsonObject(), QStringLiteral("优惠券提交中……"), g_callTimeoutMs);
    // Any non-zero code is a failure. The flag stays false, so the next finish() sends the coupons
    // again.
    if (result.code != 0) {
        notify(QStringLiteral("优惠券使用失败, 请根据提示重新修改订单！\n") + result.errorMessage);
        return false;
    }
    m_couponsUsed = true;
    return true;
}

bool SaleFinishing::store(Prepared &order, QString *error)
{
    const QDateTime now = PosClock::now();
    const QString userId = PosSession::current().getPassport().getUserId();
    // Count, number and row in one write transaction: no other connection can store an order of
    // the day in between, so no two orders share a number.
    const auto fillRow = [&](PosOrderTable &orders, const QString &number) {
        if (number != order.head.getOrderNumber()) {
            // The day changed, or another order was stored since the summary: the row's number
            // holds, in the head and the content alike.
            order.head.setOrderNumber(number);
            replaceOrderPart(order.request, order.head, order.lines);
        }
        const OrderHeadCreateRequest &head = order.head;
        const QDateTime orderTime
            = QDateTime::fromString(head.getOrderTime(), BillSummary::ORDER_TIME_FORMAT);
        // The row id is the payment order id, the same number uploadStoredRow later selects by.
        orders.setInt64(QStringLiteral("ID"), static_cast<qint64>(m_paymentOrderId));
        orders.setText(QStringLiteral("TYPE"),
            head.getRevenueAmount().isZero() ? QStringLiteral("FREE") : QStringLiteral("STANDARD"));
        orders.setText(QStringLiteral("ORDER_TIME"), head.getOrderTime());
        // The date id follows the order time when it parses with the summary format; otherwise the
        // head's own date id is used.
        orders.setText(QStringLiteral("DATE_ID"),
            orderTime.isValid() ? orderTime.date().toString(QStringLiteral("yyyyMMdd"))
                                : head.getDateId());
        orders.setInt64(QStringLiteral("CASHIER_USER_ID"), userId.toLongLong());
        // A sales person is written only when the id parses above zero; otherwise the column is
        // not set.
        if (head.getSalesPersonId().toLongLong() > 0)
            orders.setInt64(
                QStringLiteral("SALES_PERSON_ID"), head.getSalesPersonId().toLongLong());
        orders.setInt64(QStringLiteral("MEMBER_ID"), order.member.getId().toLongLong());
        orders.setText(QStringLiteral("MEMBER_NAME"),
            hasMemberId(order.member) ? order.member.getName() : QString(QLatin1String("")));
        orders.setDouble(QStringLiteral("TOTAL_AMOUNT"), order.totalAmount.toYuan());
        orders.setDouble(QStringLiteral("REVENUE_AMOUNT"), order.revenueAmount.toYuan());
        orders.setDouble(QStringLiteral("TOTAL_COUNT"), head.getTotalCount());
        orders.setInt64(QStringLiteral("IS_PAID"), 1);
        orders.setText(QStringLiteral("ORDER_CONTENT"), compact(order.request));
        // The row is stored as paid and not yet synced; a successful upload later sets IS_SYNC to
        // 1.
        orders.setInt64(QStringLiteral("IS_SYNC"), 0);
        orders.setInt64(QStringLiteral("CREATED_BY"), userId.toLongLong());
        orders.setText(
            QStringLiteral("CREATION_TIME"), now.toString(BillSummary::ORDER_TIME_FORMAT));
    };
    QString number;
    // storeNumbered runs fillRow inside its transaction with the number it chose for the row.
    const SqlResult result = PosOrderTable::storeNumbered(now.date(), fillRow, &number);
    if (!result)
        *error = result.text();
    return result.ok();
}

SaleFinishing::StoredUpload SaleFinishing::uploadStoredRow(
    qint64 rowId, const QString &waitText, int timeoutMs, const CloudCall &call)
{
    StoredUpload upload;
    // The row id as text serves as the upload's reference id and in every log line.
    const QString referenceId = QString::number(rowId);
    PosOrderTable orders;
    const QJsonArray rows = orders.sqlSelect(
        QStringLiteral("ORDER_CONTENT, IS_SYNC"), QStringLiteral("ID = ?"), { rowId });
    if (rows.isEmpty()) {
        // A select that succeeded yet found no row reports Refused with UNKNOWN_RESULT as the
        // detail. A failed select reports Unknown with the database error.
        upload.detail = orders.lastResult() ? UNKNOWN_RESULT : orders.lastResult().text();
        upload.outcome = orders.lastResult() ? Upload::Refused : Upload::Unknown;
        return upload;
    }
    const QJsonObject row = rows.first().toObject();
    if (row.value(QStringLiteral("IS_SYNC")).toString() == QLatin1String("1")) {
        upload.outcome = Upload::Accepted; // the upload queue sent it meanwhile
        return upload;
    }

    // The stored content goes, so that every attempt sends exactly what the row holds.
    const QJsonObject content
        = QJsonDocument::fromJson(row.value(QStringLiteral("ORDER_CONTENT")).toString().toUtf8())
              .object();
    upload.params = QJsonObject { { QStringLiteral("referenceId"), referenceId },
        { QStringLiteral("data"), compact(orderContentForUpload(content)) } };

    // The call is passed in, so finish() routes it through the screen's waiting window. The params
    // are kept on the result for the server log.
    const CloudResult result = call(OrderUploadReply::METHOD, upload.params, waitText, timeoutMs);
    // A success of another shape than the cloud's order id says nothing about the order, which
    // then waits for the next attempt: deleting it could lose a paid order the cloud has.
    const OrderUploadReply::Judgement judgement = OrderUploadReply::judge(
        result.code, result.replyBytes, OrderUploadReply::WithoutOrderId::IsUnknown);
    if (judgement.withoutOrderId)
        POS_LOG(QStringLiteral("订单%1上传的应答没有订单号, 结果未知: ").arg(referenceId)
            + logExcerpt(QString::fromUtf8(result.replyBytes)));
    Upload outcome = Upload::Unknown;
    // Only an uploaded judgement counts as Accepted and only a Refused verdict counts as Refused;
    // every other judgement stays Unknown.
    if (judgement.uploaded())
        outcome = Upload::Accepted;
    else if (judgement.verdict == OrderUploadReply::Verdict::Refused)
        outcome = Upload::Refused;

    if (outcome == Upload::Accepted) {
        // A failed mark is only logged: the cloud accepted the order, so the outcome stays
        // Accepted.
        orders.setInt64(QStringLiteral("IS_SYNC"), 1);
        if (orders.update(QStringLiteral("ID = ?"), { rowId }) != 1)
            POS_LOG(QStringLiteral("订单%1已上传,但标记失败:").arg(referenceId)
                + orders.lastResult().text());
        upload.outcome = outcome;
        return upload;
    }
    if (outcome == Upload::Refused) {
        upload.detail = result.errorMessage;
        upload.refusedByCloud = true;
        // Deletion is limited to rows still unsynced, so a row marked sent in the meantime
        // survives. A negative count means the delete itself failed.
        if (orders.deleteWhere(QStringLiteral("ID = ? AND IS_SYNC = 0"), { rowId }) < 0) {
            // The refused row is still stored: keep it as if the answer were unknown, so that no
            // second row is made for the same order.
            POS_LOG(QStringLiteral("订单%1被拒绝,删除失败:").arg(referenceId)
                + orders.lastResult().text());
            upload.outcome = Upload::Unknown;
            return upload;
        }
        upload.outcome = outcome;
        return upload;
    }
    // Unknown keeps the row stored and unsynced for a later attempt.
    upload.detail = UNKNOWN_RESULT;
    POS_LOG(QStringLiteral("订单%1上传无应答(%2), 结果未知, 订单保留待再次提交")
                .arg(referenceId)
                .arg(result.code));
    upload.outcome = outcome;
    return upload;
}

// Wraps uploadStoredRow for this payment order, sending the cloud call through the screen with the
// shared timeout.
SaleFinishing::Upload SaleFinishing::upload(QString *detail)
{
    const StoredUpload sent = uploadStoredRow(static_cast<qint64>(m_paymentOrderId),
        QStringLiteral("订单提交中……"), g_callTimeoutMs,
        [this](const QString &method, const QJsonObject &params, const QString &waitText,
            int timeoutMs) { return m_screen.callCloud(method, params, waitText, timeoutMs); });
    // Only a cloud refusal sends the uploaded params to the server log, under ORDER.
    if (sent.refusedByCloud)
        postServerLog(compact(sent.params), QStringLiteral("ORDER"));
    *detail = sent.detail;
    return sent.outcome;
}

SaleFinishing::Outcome SaleFinishing::uploadStored(const Prepared &order)
{
    QString detail;
    // Accepted or refused, nothing is kept, and a refused row was deleted, so the next finish()
    // builds a fresh order. Unknown keeps the order, so the next finish() resends the same row.
    switch (upload(&detail)) {
    case Upload::Accepted:
        m_kept.reset();
        return Outcome::Finished;
    case Upload::Refused:
        m_kept.reset();
        break;
    case Upload::Unknown:
        m_kept = order;
        break;
    }
    // Refused and Unknown both end with the same failure text followed by the upload's detail.
    notify(UPLOAD_FAILED + detail);
    return Outcome::Open;
}

SaleFinishing::Outcome SaleFinishing::finish(const Sale &sale)
{
    m_payment = sale.payment;
    m_printReceipt = sale.printReceipt;
    // A kept order means a row is already stored with an unknown upload result. It is resent as it
    // stands, without validating, preparing or using coupons again.
    if (m_kept) {
        const Prepared kept = *m_kept;
        OrderUploadClaim claim(m_referenceId);
        if (!claim.owns()) {
            // The upload queue is sending the row right now; its reply decides.
            notify(UPLOAD_FAILED + QStringLiteral("订单正在上传中"));
            return Outcome::Open;
        }
        // The kept order is completed rather than the current sale's figures; only the payment
        // comes from the sale.
        if (uploadStored(kept) == Outcome::Open)
            return Outcome::Open;
        return complete(kept, *sale.payment);
    }

    // Checked before prepare(), so an unpaid sale or mismatched figures stop before the summary is
    // shown.
    if (validateOrderRequest(QJsonObject(), sale) != Valid)
        return Outcome::Open;
    std::optional<Prepared> order = prepare(sale);
    if (!order)
        return Outcome::Open;
    // Nothing is used, stored or sent for an order whose figures do not add up.
    const QVector<PaymentLineCreateRequest> paymentLines = sale.payment->getPaymentLines();
    if (const auto breach = OrderInvariant::checkAndLog(
            { order->head, order->lines, sale.payment->paymentHead, paymentLines },
            m_referenceId)) {
        notify(breach->message());
        return Outcome::Open;
    }
    // Coupons are used before the row is stored, so a refused coupon leaves no row behind.
    if (!useCoupons(sale))
        return Outcome::Open;

    // Claimed before the row exists, so that the upload queue never sends it while finishing
    // still decides about it.
    OrderUploadClaim claim(m_referenceId);
    QString error;
    if (!store(*order, &error)) {
        POS_LOG(QStringLiteral("订单%1保存失败:").arg(m_referenceId) + error);
        notify(QStringLiteral("订单保存失败, 请稍后再次点击结账完成！\n") + error);
        return Outcome::Open;
    }
    // Only member orders are uploaded here. Other orders are finished once stored and stay
    // unsynced until an upload sends them.
    if (hasMemberId(order->member) && uploadStored(*order) == Outcome::Open)
        return Outcome::Open;
    return complete(*order, *sale.payment);
}

SaleFinishing::Outcome SaleFinishing::complete(
    const Prepared &order, const PaymentHeadCreateRequest &payment)
{
    // The promotion report goes out whether or not the receipt prints.
    reportPromotion(order.head);
    // m_finished is reset on every completion, so a sale that does not print leaves only print set
    // to false.
    m_finished = Finished();
    m_finished.print = order.print;
    if (order.print) {
        m_finished.head = order.head;
        m_finished.head.setIsPrint(true);
        m_finished.lines = order.lines;
        m_finished.member = order.member;
        m_finished.paymentHead = payment.paymentHead;
        m_finished.paymentLines = payment.getPaymentLines();
    }
    return Outcome::Finished;
}

void SaleFinishing::reportPromotion(const OrderHeadCreateRequest &head) const
{
    if (idValue(head.getPromotionId()) == 0)
        return;
    PromotionTakeRequest request;
    request.setOrderId(head.getReferenceId());
    request.setTotalAmount(head.getRevenueAmount());
    request.setPromotionId(head.getPromotionId());
    request.setPromotionCost(head.getRetailCheckoutTryResponse().getDiscountAmount());
    // Not waited for: the sale is finished whatever the report's fate.
    POS_Http::postWithoutWaiting(request.method, request.toJsonObject());
}

void SaleFinishing::leaveWithUnknownResult()
{
    // Acts only when an order with an unknown upload result is kept and finish() has recorded a
    // payment.
    if (!m_kept || !m_payment)
        return;
    const SqlResult marked
        = PosOrderTable().markUploadResultUnknown(static_cast<qint64>(m_paymentOrderId),
            UNKNOWN_RESULT, OrderUploadReply::AUTOMATIC_ATTEMPTS);
    // A failed mark is only logged; the kept order is completed either way.
    if (!marked)
        POS_LOG(QStringLiteral("订单%1上传结果未知, 标记失败:").arg(m_referenceId) + marked.text());
    else
        POS_LOG(QStringLiteral("订单%1上传结果未知, 收银员离开结账; 订单保留, 只在手动上传或退出时"
                               "确认上传后再发送")
                    .arg(m_referenceId));
    // Copied before the reset, because reset() destroys the kept order that complete() still
    // needs.
    const Prepared kept = *m_kept;
    m_kept.reset();
    complete(kept, *m_payment);
}
