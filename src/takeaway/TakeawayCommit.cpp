/*
 * Turns one aggregator order message into the till's stored orders. commitOrder sends
 * "refund_order" to commitRefund and every other command to commitNewOrder. A new order is looked
 * up by its aggregator id, built by buildOrder (goods lines from the local table, the shared
 * packing line, a platform payment and possibly a discount line), checked, stored under a fresh id
 * while an upload claim is held, and then uploaded through the screen's cloud call. A refund reads
 * the stored order's content back, negates it and hands it to ReturnWriter. Each failure shows a
 * notice through m_screen and returns false.
 */
#include "takeaway/TakeawayCommit.h"

#include "api/POS_Http.h"
#include "api/ServerLog.h"
#include "core/clock.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "core/logging.h"
#include "core/version.h"
#include "orders/OrderUploadInFlight.h"
#include "orders/PaymentHeadCreateRequest.h"
#include "orders/ReturnWriter.h"
#include "orders/ordercontent.h"
#include "orders/paymentmethod.h"
#include "session/PosSession.h"
#include "session/SalesScreenServices.h"
#include "storage/PosTables.h"
#include "storage/goodsqueries.h"
#include "takeaway/MissingItemMail.h"

#include <QJsonArray>
#include <cmath>
#include <memory>

namespace {

// Upload time limit shared by every instance; setCallTimeoutMs changes it for the whole process,
// and commitNewOrder reads it at each upload.
int g_callTimeoutMs = 20000;

// Used for ORDER_TIME and CREATION_TIME in store; DATE_ID is formatted separately as "yyyyMMdd".
const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

const QString TakeawayCommit::ORDER_FAILED = QStringLiteral("vu订单提交失败! 原因: \n");
const QString TakeawayCommit::REFUND_FAILED = QStringLiteral("vu退单提交失败! 原因: \n");
// The two source types let one aggregator id find both the stored order and its refund row;
// commitRefund searches for each of them in turn.
const QString TakeawayCommit::SOURCE_TYPE_ORDER = QStringLiteral("FM");
const QString TakeawayCommit::SOURCE_TYPE_REFUND = QStringLiteral("FM_REFUND");

TakeawayCommit::Screen::~Screen() = default;

void TakeawayCommit::setCallTimeoutMs(int ms)
{
    g_callTimeoutMs = ms;
}

TakeawayCommit::TakeawayCommit(Screen &screen, const OrderLineCreateRequest &packingLine)
    : m_screen(screen)
    , m_packingLine(packingLine)
{ }

const QMap<QString, QString> &TakeawayCommit::platformCodes()
{
    // A function-local static, built on the first call and shared afterwards. A pay_ebcode that is
    // not listed finds nothing, and buildOrder then leaves the platform payment line without a
    // capital account.
    static const QMap<QString, QString> codes {
        { QStringLiteral("bdwm"), QStringLiteral("baidu") },
        { QStringLiteral("mtwm"), QStringLiteral("meituan") },
        { QStringLiteral("koubeiwaimai"), QStringLiteral("koubei") },
        { QStringLiteral("jdwm"), QStringLiteral("daojia") },
        { QStringLiteral("fmwd"), QStringLiteral("fmwd") },
        { QStringLiteral("eleme"), QStringLiteral("eleme") },
        { QStringLiteral("sdg"), QStringLiteral("sdg") },
    };
    return codes;
}

namespace {

// A fee of the message ("shop_fee", "package_fee"): a whole number of fen within what an order can
// hold. An order message without "pay_id" has no fees: absent or null reads 0. Anything else
// refuses the order, so that a fee the till cannot read is never booked as 0 (the platform's
// payment as the shop's discount, a packing fee given away).
std::optional<OrderInvariant::Breach> readFee(
    const FM_Pay_id &payId, const QString &key, const QString &figure, Money *fee)
{
    *fee = Money();
    // Reads the key from the "pay_id" object. A message without that object gives an empty json,
    // so every fee reads as undefined and becomes 0.
    const QJsonValue value = payId.json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double fen = value.toDouble();
    if (!value.isDouble() || std::trunc(fen) != fen)
        return OrderInvariant::Breach { figure,
            OrderInvariant::figureText(value) + QStringLiteral(" 不是整数(分)") };
    // The bound applies to both signs, so a negative fee passes here; buildOrder rejects a
    // negative "shop_fee" on its own.
    if (std::fabs(fen) > double(OrderInvariant::MAX_AMOUNT_FEN))
        return OrderInvariant::Breach { figure,
            OrderInvariant::figureText(value) + QStringLiteral(" 超出范围") };
    *fee = Money::fromFen(qint64(fen));
    return std::nullopt;
}

// The goods' own data on a line of a takeaway order.
void fillGoods(OrderLineCreateRequest &line, const QJsonObject &row)
{
    // Takeaway lines have fixed values: no discount, no promotion, no points and product id "0",
    // whatever the goods row says.
    line.setDiscountRate(1.0);
    line.setEnableDiscount(false);
    line.setIsPromotionObject(false);
    line.setPoint(0);
    line.setProductId(QStringLiteral("0"));
    const QString itemId = JsonField::text(row, QStringLiteral("ID"));
    QString category;
    // Without its category the line still sells; the log keeps why.
    const SqlResult found = PosItemTable().getItemCategoryId(itemId, &category);
    if (!found)
        POS_LOG(QStringLiteral("外卖订单商品%1分类查询失败: ").arg(itemId) + found.text());
    line.setCategoryId(category);
    line.setItemId(itemId);
    line.setItemName(JsonField::text(row, QStringLiteral("NAME")));
    line.setItemNumber(JsonField::text(row, QStringLiteral("NUMBER")));
    line.setItemUom(JsonField::text(row, QStringLiteral("UOM")));
    // The list price comes from the local goods text; a text that is not a number converts to 0.
    line.setListPrice(JsonField::text(row, QStringLiteral("UNIT_PRICE")).toDouble());
}

} // namespace

// Called once; the line keeps amount 0 here, and buildOrder sets its unit price and amount for
// each order from "package_fee".
OrderLineCreateRequest TakeawayCommit::preparePackingLine(const QString &packingFeeItemId)
{
    OrderLineCreateRequest line;
    const QJsonArray rows = PosItemTable().findById(packingFeeItemId);
    if (rows.size() != 1)
        return line; // still sent, without goods; its quantity stays absent (read as 0)
    const QJsonObject row = rows.first().toObject();
    fillGoods(line, row);
    line.setAmount(0);
    line.setQuantity(1.0);
    // This is only a starting value: buildOrder overwrites the unit price with the message's
    // package fee.
    line.setUnitPrice(line.getListPrice());
    return line;
}

TakeawayOrder TakeawayCommit::buildOrder(const FM_Put_order &message,
    const OrderLineCreateRequest &packingLine, const PosDetail &detail, const QString &referenceId)
{
    TakeawayOrder order;
    const FM_Pay_id payId = message.getPayId();
    for (const QJsonValue &element : message.getProducts()) {
        const FM_Product product(element.toObject());
        const QString pid = product.getPid();
        // A product without "pid" is skipped silently and adds no line and no amount.
        if (pid.isEmpty())
            continue;
        // The pid is matched against the goods number. No row, or more than one, stops the build,
        // and the lines and total gathered so far are then not valid.
        const QJsonArray rows = findItemsByNumber(pid);
        if (rows.size() != 1) {
            order.missingPid = pid;
            return order;
        }
        // Pieces: a count that is not a whole number would be read as 0 and the goods given away.
        const QJsonValue count = product.json.value(QStringLiteral("consume_num"));
        // For example, 2 passes, while 2.5 or the text "2" is refused. The row number in the
        // breach counts only the lines kept so far, so products skipped for an empty pid are not
        // counted.
        if (!count.isDouble() || std::trunc(count.toDouble()) != count.toDouble()) {
            order.refusal = OrderInvariant::Breach {
                QStringLiteral("第%1行商品数量").arg(order.lines.size() + 1),
                OrderInvariant::figureText(count) + QStringLiteral(" 不是整数")
            };
            return order;
        }
        // The platform's price, in fen and possibly with decimals; a text or other value would be
        // read as 0 and the goods sold for nothing.
        const QJsonValue price = product.json.value(QStringLiteral("original_price"));
        if (!price.isUndefined() && !price.isNull() && !price.isDouble()) {
            order.refusal = OrderInvariant::Breach {
                QStringLiteral("第%1行商品售价").arg(order.lines.size() + 1),
                OrderInvariant::figureText(price) + QStringLiteral(" 不是数字")
            };
            return order;
        }
        OrderLineCreateRequest line;
        fillGoods(line, rows.first().toObject());
        // The price is in fen. For example, original_price 1250 with consume_num 2 gives a unit
        // price of 12.50, an amount of 25.00, and adds 25.00 to the total.
        const double unitPrice = product.getOriginalPrice() / 100.0;
        line.setQuantity(count.toDouble());
        line.setUnitPrice(unitPrice);
        line.setAmount(count.toDouble() * unitPrice);
        order.total += Money::fromYuan(line.getAmount());
        order.lines.append(line);
    }

    // Always there, also without goods and for a fee of 0.
    Money packageFee;
    // readFee also clears any earlier refusal. Only an unreadable or out-of-range fee stops the
    // build.
    order.refusal
        = readFee(payId, QStringLiteral("package_fee"), QStringLiteral("打包费"), &packageFee);
    if (order.refusal)
        return order;
    // A copy of the shared line. When preparePackingLine found no goods, the quantity reads 0, so
    // the amount stays 0 whatever the fee is; otherwise a fee of 200 fen gives 1 × 2.00 = 2.00.
    OrderLineCreateRequest packing = packingLine;
    packing.setUnitPrice(packageFee.toYuan());
    packing.setAmount(packing.getQuantity() * packing.getUnitPrice());
    order.total += Money::fromYuan(packing.getAmount());
    order.lines.append(packing);

    const PosSession &session = PosSession::current();
    const QString user = session.getPassport().getUserId();
    OrderHeadCreateRequest &head = order.head;
    head.setIsPaid(false);
    head.setType(QStringLiteral("STANDARD"));
    head.setRevenuePoint(0);
    head.setTotalPoint(0);
    head.setCashierUserId(user);
    head.setSalesPersonId(user);
    head.setPosId(detail.getPos().getId());
    head.setShopId(detail.getPos().getShopId());
    head.setShiftType(session.getShiftType());
    head.setReferenceId(referenceId);
    head.setDiscountRate(1.0);
    // Counts lines, not pieces, and the packing line is included: two products plus packing give
    // 3.
    head.setTotalCount(order.lines.size());
    head.setRevenueAmount(order.total);
    head.setTotalAmount(order.total);

    Money platformPays;
    order.refusal
        = readFee(payId, QStringLiteral("shop_fee"), QStringLiteral("平台支付金额"), &platformPays);
    if (order.refusal)
        return order;
    if (platformPays.isNegative()) {
        order.refusal = OrderInvariant::Breach { QStringLiteral("平台支付金额"),
            platformPays.text() + QStringLiteral(" 不应为负数") };
        return order;
    }
    // Negative when the platform pays more than the order comes to (a shop that delivers itself
    // keeps the delivery fee): then there is no discount line, and the order check takes the
    // payment line plus this negative "otherAmount" as the order's total.
    const Money discount = order.total - platformPays;
    PaymentHeadRecord &payment = order.paymentHead;
    payment.setAddPoint(0);
    payment.setBankAmount(Money());
    payment.setCardAmount(Money());
    payment.setMallAmount(Money());
    // Always set to the discount, positive or negative; commitRefund later reads a negative value
    // back as the amount overpaid.
    payment.setOtherAmount(discount);
    payment.setPointAmount(Money());
    payment.setPointUsed(0);
    payment.setTakeoutAmount(platformPays);
    payment.setThirdpayAmount(Money());
    payment.setTicketAmount(Money());
    payment.setTotalAmount(order.total);

    PaymentLineCreateRequest platform;
    platform.setAmount(platformPays);
    platform.setType(QStringLiteral("TAKEOUT"));
    platform.setPaymentMethod(QStringLiteral("TAKEOUT"));
    platform.setReturnAmount(Money());
    platform.setPaymentOrderId(referenceId);
    // The lookup is by pay_ebcode; the capital account is taken from the terminal detail's entry
    // for the mapped code.
    const auto code = platformCodes().constFind(payId.getPayEbcode());
    if (code != platformCodes().constEnd())
        platform.setCapitalAccountId(
            findTakeoutCapitalAccount(detail.toJsonObject(), code.value()).getId());
    order.paymentLines.append(platform);
    // What the platform does not pay of the goods is the shop's discount.
    if (discount.isPositive()) {
        // Copied from the platform line, so it keeps the payment order id and return amount; its
        // type, method, amount and account are then replaced.
        PaymentLineCreateRequest rest = platform;
        rest.setAmount(discount);
        rest.setType(QStringLiteral("DISCOUNT_BY_AMOUNT"));
        rest.setPaymentMethod(QStringLiteral("NONE"));
        rest.setCapitalAccountId(QStringLiteral("0"));
        order.paymentLines.append(rest);
    }
    return order;
}

bool TakeawayCommit::commitOrder(const FM_Put_order &message)
{
    // Any command other than "refund_order" is handled as a new order.
    if (message.getFmCmd() == QLatin1String("refund_order"))
        return commitRefund(message);
    return commitNewOrder(message);
}

bool TakeawayCommit::commitNewOrder(const FM_Put_order &message)
{
    const QString fmId = message.getPayId().getFmId();
    if (fmId.isEmpty()) {
        POS_LOG(QStringLiteral("外卖订单没有平台单号, 作为新订单处理: ") + message.toJsonText());
    } else {
        PosOrderTable orders;
        const QJsonArray known = orders.findBySource(fmId, SOURCE_TYPE_ORDER);
        if (!known.isEmpty())
            return true; // stored before: answered as done, nothing else happens
        // A failed query also returns an empty array, so lastResult tells a failed lookup apart
        // from "not stored yet".
        if (!orders.lastResult()) {
            m_screen.notice(ORDER_FAILED + orders.lastResult().text());
            return false;
        }
    }

    // The row ID and the referenceId are the same number, which lets the upload queue resend the
    // stored row under the referenceId the cloud may already have seen.
    const quint64 id = idValue(newId());
    const QString referenceId = QString::number(id);
    const PosDetail detail = PosSession::current().getPosDetail();
    const TakeawayOrder order = buildOrder(message, m_packingLine, detail, referenceId);
    if (!order.missingPid.isEmpty()) {
        reportMissingItem(message, order.missingPid);
        return false;
    }
    // A refusal from the build is logged with only an excerpt of the message and skips the full
    // check; otherwise the assembled order runs through OrderInvariant as a takeaway order.
    std::optional<OrderInvariant::Breach> breach = order.refusal;
    if (breach)
        POS_LOG(QStringLiteral("外卖订单%1有误, 未保存: %2 %3; 消息: ")
                    .arg(fmId, breach->figure, breach->detail)
            + logExcerpt(message.toJsonText()));
    else
        breach = OrderInvariant::checkAndLog(
            { order.head, order.lines, order.paymentHead, order.paymentLines, true },
            QStringLiteral("%1(外卖订单%2)").arg(referenceId, fmId));
    if (breach) {
        m_screen.notice(ORDER_FAILED + breach->text());
        return false;
    }

    // Claimed before the row exists, so that the upload queue never sends it while this upload
    // still decides about it.
    OrderUploadClaim claim(referenceId);
    QString error;
    if (!store(order, fmId, qint64(id), &error)) {
        POS_LOG(QStringLiteral("外卖订单%1保存失败:").arg(fmId) + error);
        m_screen.notice(ORDER_FAILED + error);
        return false;
    }
    // Uploads the stored row by its id. The lambda sends the cloud call through m_screen, so a
    // test screen receives it instead of the waiting dialog.
    const SaleFinishing::StoredUpload sent = SaleFinishing::uploadStoredRow(qint64(id),
        QStringLiteral("vu订单提交中..."), g_callTimeoutMs,
        [this](const QString &method, const QJsonObject &params, const QString &waitText,
            int timeoutMs) { return m_screen.callCloud(method, params, waitText, timeoutMs); });
    // Only Refused reaches the logging below; Accepted and Unknown both answer the aggregator as
    // done.
    switch (sent.outcome) {
    case SaleFinishing::Upload::Accepted:
        return true;
    case SaleFinishing::Upload::Unknown:
        // The row waits for the upload queue, which sends it under the same "referenceId".
        POS_LOG(QStringLiteral("外卖订单%1上传结果未知, 订单保留待上传").arg(fmId));
        return true;
    case SaleFinishing::Upload::Refused:
        break;
    }
    POS_LOG(QStringLiteral("外卖订单%1(%2)上传被拒绝: %3 ").arg(fmId, referenceId, sent.detail)
        + jsonToString(sent.params));
    // The sent parameters and the original message go to the server log together.
    postServerLog(jsonToString(sent.params) + QStringLiteral("   ") + message.toJsonText(),
        QStringLiteral("FM_ORDER"));
    m_screen.notice(ORDER_FAILED + sent.detail);
    return false;
}

bool TakeawayCommit::store(
    const TakeawayOrder &order, const QString &fmId, qint64 id, QString *error)
{
    const QString user = PosSession::current().getPassport().getUserId();
    // The time is read once, so ORDER_TIME, DATE_ID, CREATION_TIME and the day used for numbering
    // all agree.
    const QDateTime now = PosClock::now();
    const QString time = now.toString(TIME_FORMAT);
    OrderHeadCreateRequest head = order.head;
    head.setDateId(now.date().toString(QStringLiteral("yyyyMMdd")));
    head.setOrderTime(time);

    // storeNumbered supplies the order number for the day and calls this to fill the row; the head
    // copy captured by reference takes that number each time.
    const auto fillRow = [&](PosOrderTable &orders, const QString &number) {
        head.setOrderNumber(number);
        QJsonObject content = buildOrderPayload(head, order.lines);
        QVector<PaymentLineCreateRequest> paymentLines = order.paymentLines;
        // buildPaymentPayload takes pointers. These point into the local copy paymentLines and are
        // valid only during this call.
        QVector<PaymentLineCreateRequest *> pointers;
        for (PaymentLineCreateRequest &line : paymentLines)
            pointers.append(&line);
        const QJsonObject payment = buildPaymentPayload(order.paymentHead, pointers);
        // The payment payload's keys are merged into the order content; a key present in both
        // takes the payment's value.
        for (auto it = payment.begin(); it != payment.end(); ++it)
            content.insert(it.key(), it.value());
        content.insert(QStringLiteral("oddAmount"), QStringLiteral("0.00"));
        content.insert(QStringLiteral("pos_version"), APP_VERSION);

        orders.setInt64(QStringLiteral("ID"), id);
        orders.setText(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
        orders.setText(QStringLiteral("ORDER_TIME"), time);
        orders.setText(QStringLiteral("DATE_ID"), head.getDateId());
        // The user id is stored as a number; a text that is not numeric gives 0.
        orders.setInt64(QStringLiteral("CASHIER_USER_ID"), user.toLongLong());
        orders.setInt64(QStringLiteral("SALES_PERSON_ID"), user.toLongLong());
        orders.setText(QStringLiteral("MEMBER_ID"), QString(QLatin1String("")));
        orders.setText(QStringLiteral("MEMBER_NAME"), QString(QLatin1String("")));
        orders.setDouble(QStringLiteral("TOTAL_AMOUNT"), order.total.toYuan());
        orders.setDouble(QStringLiteral("REVENUE_AMOUNT"), order.total.toYuan());
        orders.setDouble(QStringLiteral("TOTAL_COUNT"), head.getTotalCount());
        orders.setInt64(QStringLiteral("IS_PAID"), 1);
        orders.setText(QStringLiteral("ORDER_CONTENT"), jsonToString(content));
        // IS_SYNC 0 leaves the row pending for the upload queue until an upload marks it.
        orders.setInt64(QStringLiteral("IS_SYNC"), 0);
        orders.setInt64(QStringLiteral("CREATED_BY"), user.toLongLong());
        orders.setText(QStringLiteral("CREATION_TIME"), time);
        orders.setText(QStringLiteral("SOURCE_ID"), fmId);
        orders.setText(QStringLiteral("SOURCE_TYPE"), SOURCE_TYPE_ORDER);
    };
    QString number;
    const SqlResult result = PosOrderTable::storeNumbered(now.date(), fillRow, &number);
    // The error text is written only on failure; on success *error is left as the caller passed
    // it.
    if (!result)
        *error = result.text();
    return result.ok();
}

// Shows a notice, posts the raw message to the server log and sends a mail to the shop without
// waiting for a reply.
void TakeawayCommit::reportMissingItem(const FM_Put_order &message, const QString &pid)
{
    m_screen.notice(
        ORDER_FAILED + pid + QStringLiteral("物料不存在,请查看该物料是否对该经营单元开放"));
    const Shop shop = PosSession::current().getPosDetail().getShop();
    postServerLog(message.toJsonText(), QStringLiteral("FM_ORDER"));
    MailSendRequest mail;
    mail.setMailTitle(QStringLiteral("门店:%1,物料不存在").arg(shop.getName()));
    mail.setMailBody(missingItemMailBody(shop.getName(), pid, PosClock::now()));
    mail.setShopId(shop.getId());
    // Not waited for; the request object goes when its reply is in.
    POS_Http::postWithoutWaiting(mail.method, mail.toJsonObject());
}

bool TakeawayCommit::commitRefund(const FM_Put_order &message)
{
    const QString fmId = message.getRefundFmId();
    PosOrderTable orders;
    const QJsonArray found = orders.findBySource(fmId, SOURCE_TYPE_ORDER);
    // Exactly one stored order is required. An empty id, no match or duplicates all fail as "not
    // found", but a query error is logged only when the id is not empty.
    if (found.size() != 1) {
        if (!fmId.isEmpty() && !orders.lastResult())
            POS_LOG(
                QStringLiteral("外卖退单%1查找原单失败:").arg(fmId) + orders.lastResult().text());
        m_screen.notice(REFUND_FAILED + QStringLiteral("未找到原单"));
        return false;
    }
    // A refund pushed again is answered as done and books nothing more.
    if (!orders.findBySource(fmId, SOURCE_TYPE_REFUND).isEmpty())
        return true;
    // Checks the duplicate lookup, which returned empty either for no refund or for a failed
    // query.
    if (!orders.lastResult()) {
        m_screen.notice(REFUND_FAILED + orders.lastResult().text());
        return false;
    }

    // Works from the stored content alone, not from the refund message's amounts.
    const QJsonObject content
        = stringToJson(JsonField::text(found.first().toObject(), QStringLiteral("ORDER_CONTENT")));
    ReturnOrder refund;
    refund.head
        = orderHeadFromJson(JsonField::object(content, QStringLiteral("orderHeadCreateRequest")));
    PaymentHeadCreateRequest payment;
    for (const QJsonValue &stored :
        JsonField::array(content, QStringLiteral("paymentLineCreateRequestList"))) {
        auto line
            = std::make_unique<PaymentLineCreateRequest>(paymentLineFromJson(stored.toObject()));
        // Each stored payment is negated. For example, a platform payment of 23.00 becomes -23.00
        // and a discount of 4.00 becomes -4.00.
        line->setAmount(-line->getAmount());
        payment.addPaymentLine(line.release());
    }
    Money total;
    for (const QJsonValue &stored :
        JsonField::array(content, QStringLiteral("orderLineCreateRequestList"))) {
        OrderLineCreateRequest line = orderLineFromJson(stored.toObject());
        // The quantity is negated and the amount recomputed from the unit price: 2 × 12.50 becomes
        // -25.00, and packing becomes -1 × 2.00, so the refund total is -27.00.
        line.setQuantity(-line.getQuantity());
        line.setAmount(line.getQuantity() * line.getUnitPrice());
        total += Money::fromYuan(line.getAmount());
        refund.lines.append(line);
    }
    // What the platform paid over the order (the order's negative "otherAmount") is given back
    // the way it was booked: outside the payment lines, as a positive "otherAmount" that brings
    // the refund's payment total to its lines'.
    const Money overpaid = -paymentHeadFromJson(
        JsonField::object(content, QStringLiteral("paymentHeadCreateRequest")))
                                .getOtherAmount();
    // For example, a stored otherAmount of -3.00 gives overpaid 3.00. The refund's platform
    // payment of -30.00 plus 3.00 then matches its lines' total of -27.00.
    if (overpaid.isPositive()) {
        payment.paymentHead.setOtherAmount(payment.paymentHead.getOtherAmount() + overpaid);
        payment.paymentHead.setTotalAmount(payment.paymentHead.getTotalAmount() + overpaid);
    }
    refund.head.setTotalAmount(total);
    refund.head.setRevenueAmount(total);
    refund.head.setMemberId(QString(QLatin1String("")));
    refund.head.setMemberName(QString(QLatin1String("")));
    // Points at the local object, so it is valid only while ReturnWriter::store runs within this
    // method.
    refund.payment = &payment;
    refund.sourceId = fmId;
    refund.sourceType = SOURCE_TYPE_REFUND;
    refund.takeaway = true;
    const QString error = ReturnWriter::store(refund);
    if (!error.isEmpty()) {
        m_screen.notice(REFUND_FAILED + error);
        return false;
    }
    // A sales screen may not exist; when one does, its next order is synced after the refund is
    // stored.
    if (SalesScreenServices *services = salesScreenServices())
        services->syncNextOrder();
    return true;
}
