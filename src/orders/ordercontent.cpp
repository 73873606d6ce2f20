#include "orders/ordercontent.h"

#include "core/helpers.h"
#include "core/ids.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// Decimals of the quantity of a line that is not priced by "QUANTITY" in the uploaded content.
// Nothing changes it.
constexpr int QUANTITY_DECIMALS = 2;

const QString orderHeadKey = QStringLiteral("orderHeadCreateRequest");
const QString orderLinesKey = QStringLiteral("orderLineCreateRequestList");
const QString paymentHeadKey = QStringLiteral("paymentHeadCreateRequest");
const QString paymentLinesKey = QStringLiteral("paymentLineCreateRequestList");

// Kept in the stored content for the till's own use (receipts, reprints); never uploaded.
const QStringList localMemberKeys { QStringLiteral("memberNumber"),
    QStringLiteral("memberRemainingPoint"), QStringLiteral("memberBalance") };

const QString timePattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// A line discount rate counts when it takes at least 1% and leaves less than 99.9%.
bool takesDiscount(double rate)
{
    return rate >= 0.01 && rate < 0.999;
}

// "orderTime" as milliseconds. A text that is not a local time in the pattern (the millisecond
// text of a rebuilt order among them) is kept as it is, so nothing is lost.
QString orderTimeText(const QString &orderTime)
{
    const QDateTime time = QDateTime::fromString(orderTime, timePattern);
    return time.isValid() ? QString::number(time.toMSecsSinceEpoch()) : orderTime;
}

bool present(const QJsonObject &object, const QString &key)
{
    return jsonHasValue(object, key);
}

// ---- builders ----

QJsonObject orderHeadObject(const OrderHeadCreateRequest &head, bool hasLines)
{
    QJsonObject out;
    out.insert(QStringLiteral("orderNumber"), head.getOrderNumber());
    out.insert(QStringLiteral("type"), head.getType());
    out.insert(QStringLiteral("orderTime"), orderTimeText(head.getOrderTime()));
    out.insert(QStringLiteral("dateId"), head.getDateId());
    out.insert(QStringLiteral("posId"), head.getPosId());
    out.insert(QStringLiteral("shopId"), head.getShopId());
    out.insert(QStringLiteral("cashierUserId"), head.getCashierUserId());
    out.insert(QStringLiteral("salesPersonId"), head.getSalesPersonId());
    if (idValue(head.getMemberId()) != 0) {
        const NativeMember member = head.getMember();
        out.insert(QStringLiteral("memberId"), head.getMemberId());
        out.insert(QStringLiteral("memberNumber"), member.getCardNumber());
        // Two decimals: six significant digits would cut a balance of 12345.67 to 12345.7.
        out.insert(QStringLiteral("memberRemainingPoint"), decimalText(member.getPoint(), 2));
        out.insert(QStringLiteral("memberBalance"), member.getBalance().text());
    }
    out.insert(QStringLiteral("memberName"), head.getMemberName());
    out.insert(QStringLiteral("discountRate"), decimalText(head.getDiscountRate(), 3));
    out.insert(QStringLiteral("totalAmount"), head.getTotalAmount().text());
    out.insert(QStringLiteral("revenueAmount"), head.getRevenueAmount().text());
    out.insert(QStringLiteral("totalCount"), decimalText(head.getTotalCount(), 0));
    out.insert(QStringLiteral("referenceId"), head.getReferenceId());
    if (!head.getReturnType().isEmpty())
        out.insert(QStringLiteral("returnType"), head.getReturnType());
    if (!head.getOriginalOrderTime().isEmpty())
        out.insert(QStringLiteral("originalOrderTime"), head.getOriginalOrderTime());
    if (idValue(head.getChannelId()) != 0 && !head.getChannelName().isEmpty()) {
        out.insert(QStringLiteral("channelId"), head.getChannelId());
        out.insert(QStringLiteral("channelName"), head.getChannelName());
    }
    if (head.hasOriginalRevenueAmount())
        out.insert(QStringLiteral("originalRevenueAmount"), head.getOriginalRevenueAmount().text());
    out.insert(QStringLiteral("isPaid"), head.getIsPaid());
    out.insert(QStringLiteral("shiftType"), head.getShiftType());
    if (head.hasSummary() && !head.getSummary().trimmed().isEmpty())
        out.insert(QStringLiteral("summary"), head.getSummary());
    if (head.hasTotalPoint())
        out.insert(QStringLiteral("totalPoint"), decimalText(head.getTotalPoint(), 0));
    if (head.hasRevenuePoint())
        out.insert(QStringLiteral("revenuePoint"), decimalText(head.getRevenuePoint(), 0));
    // The order's promotion goes with its lines: an order without lines carries none.
    if (hasLines) {
        if (head.hasPromotionObjectId() && idValue(head.getPromotionObjectId()) != 0)
            out.insert(QStringLiteral("promotionObjectId"), head.getPromotionObjectId());
        if (head.hasPromotionObjectType() && !head.getPromotionObjectType().isEmpty())
            out.insert(QStringLiteral("promotionObjectType"), head.getPromotionObjectType());
        if (head.hasPromotionObjectName() && !head.getPromotionObjectName().isEmpty())
            out.insert(QStringLiteral("promotionObjectName"), head.getPromotionObjectName());
        if (head.hasPromotionObjectAmount() && head.getPromotionObjectAmount() >= Money::oneFen())
            // The number as the coupon gave it.
            out.insert(QStringLiteral("promotionObjectAmount"),
                head.params.value(QStringLiteral("promotionObjectAmount")));
    }
    return out;
}

QJsonObject orderLineObject(const OrderLineCreateRequest &line)
{
    QJsonObject out;
    out.insert(QStringLiteral("itemId"), line.getItemId());
    out.insert(QStringLiteral("itemName"), line.getItemName());
    const double rate = line.getDiscountRate();
    const bool discounted = takesDiscount(rate);
    out.insert(QStringLiteral("enableDiscount"), discounted);
    out.insert(
        QStringLiteral("discountRate"), discounted ? decimalText(rate, 2) : QStringLiteral("1"));
    out.insert(QStringLiteral("itemUom"), line.getItemUom());
    out.insert(QStringLiteral("itemNumber"), line.getItemNumber());
    out.insert(QStringLiteral("quantity"), line.getQuantityText(QUANTITY_DECIMALS));
    out.insert(QStringLiteral("listPrice"), decimalText(line.getListPrice(), 5));
    out.insert(QStringLiteral("unitPrice"), decimalText(line.getUnitPrice(), 5));
    if (line.hasListPoint())
        out.insert(QStringLiteral("listPoint"), decimalText(line.getListPoint(), 0));
    if (line.hasUnitPoint())
        out.insert(QStringLiteral("unitPoint"), decimalText(line.getUnitPoint(), 0));
    if (line.hasPoint())
        out.insert(QStringLiteral("point"), decimalText(line.getPoint(), 0));
    if (line.hasSpecCode())
        out.insert(QStringLiteral("specCode"), line.getSpecCode());
    if (line.getIsGift())
        out.insert(QStringLiteral("isGift"), true);
    out.insert(QStringLiteral("amount"), decimalText(line.getAmount(), 5));
    out.insert(QStringLiteral("productId"), line.getProductId());
    out.insert(QStringLiteral("requirementIds"), line.getRequirementIds());
    out.insert(QStringLiteral("requirementStandard"), line.getRequirementStandard());
    out.insert(QStringLiteral("promotionObjectId"), line.getPromotionObjectId());
    out.insert(QStringLiteral("promotionObjectName"), line.getPromotionObjectName());
    out.insert(QStringLiteral("promotionObjectType"), line.getPromotionObjectType());
    out.insert(QStringLiteral("isPromotionObject"), line.getIsPromotionObject());
    out.insert(QStringLiteral("promotionType"), line.getPromotionType());
    if (idValue(line.getCategoryId()) != 0)
        out.insert(QStringLiteral("categoryId"), line.getCategoryId());
    return out;
}

QJsonObject paymentHeadObject(const PaymentHeadRecord &head)
{
    QJsonObject out;
    out.insert(QStringLiteral("totalAmount"), head.getTotalAmount().text());
    out.insert(QStringLiteral("cashAmount"), head.getCashAmount().text());
    out.insert(QStringLiteral("bankAmount"), head.getBankAmount().text());
    out.insert(QStringLiteral("cardAmount"), head.getCardAmount().text());
    out.insert(QStringLiteral("pointAmount"), head.getPointAmount().text());
    out.insert(QStringLiteral("pointUsed"), formatMoney(head.getPointUsed()));
    out.insert(QStringLiteral("ticketAmount"), head.getTicketAmount().text());
    out.insert(QStringLiteral("otherAmount"), head.getOtherAmount().text());
    out.insert(QStringLiteral("addPoint"), formatMoney(head.getAddPoint()));
    out.insert(QStringLiteral("takeoutAmount"), head.getTakeoutAmount().text());
    if (head.hasThirdpayAmount())
        out.insert(QStringLiteral("thirdpayAmount"), head.getThirdpayAmount().text());
    if (head.hasMallAmount())
        out.insert(QStringLiteral("mallAmount"), head.getMallAmount().text());
    return out;
}

QJsonObject paymentLineObject(const PaymentLineCreateRequest &line)
{
    QJsonObject out;
    out.insert(QStringLiteral("amount"), line.getAmount().text());
    out.insert(QStringLiteral("type"), line.getType());
    if (line.hasSummary())
        out.insert(QStringLiteral("summary"), line.getSummary());
    if (line.hasGrouponId())
        out.insert(QStringLiteral("grouponId"), line.getGrouponId());
    if (line.hasGrouponCode())
        out.insert(QStringLiteral("grouponCode"), line.getGrouponCode());
    if (line.hasPointUsed())
        out.insert(QStringLiteral("pointUsed"), formatMoney(line.getPointUsed()));
    if (line.hasCapitalAccountId())
        out.insert(QStringLiteral("capitalAccountId"), line.getCapitalAccountId());
    if (line.hasPaymentMethod())
        out.insert(QStringLiteral("paymentMethod"), line.getPaymentMethod());
    out.insert(QStringLiteral("returnAmount"),
        line.hasReturnAmount() ? line.getReturnAmount().text() : QStringLiteral("0"));
    if (line.hasPaymentOrderId())
        out.insert(QStringLiteral("paymentOrderId"), line.getPaymentOrderId());
    if (line.hasIsReturn())
        out.insert(QStringLiteral("isReturn"), line.getIsReturn());
    if (line.hasPaymentTransactionId())
        out.insert(QStringLiteral("paymentTransactionId"), line.getPaymentTransactionId());
    if (line.hasReturnTransactionId())
        out.insert(QStringLiteral("returnTransactionId"), line.getReturnTransactionId());
    return out;
}

// ---- readers ----

QString text(const QJsonObject &object, const QString &key)
{
    return JsonField::text(object, key);
}

bool flag(const QJsonObject &object, const QString &key)
{
    return JsonField::boolean(object, key);
}

double decimalNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Only a JSON string is read; a JSON number gives 0.
double textNumber(const QJsonObject &object, const QString &key)
{
    return decimalNumber(text(object, key));
}

// How a stored key is read back: text (a JSON string, else empty), a number from text or number
// (jsonNumber), or a flag (a JSON boolean, else false).
enum class Kind { Text, Number, Flag };

QJsonValue readAs(Kind kind, const QJsonObject &stored, const QString &key)
{
    switch (kind) {
    case Kind::Text:
        return text(stored, key);
    case Kind::Number:
        return jsonNumber(stored, key);
    case Kind::Flag:
        return flag(stored, key);
    }
    return QJsonValue();
}

void copyKeys(ApiRequest &record, const QJsonObject &stored, Kind kind, const QStringList &keys)
{
    for (const QString &key : keys)
        record.params.insert(key, readAs(kind, stored, key));
}

// Only the keys the stored object holds; the others stay absent.
void copyPresentKeys(
    ApiRequest &record, const QJsonObject &stored, Kind kind, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (present(stored, key))
            record.params.insert(key, readAs(kind, stored, key));
    }
}

// The builders write a counted quantity without decimals and any other with them.
bool quantityHasDecimals(const QJsonValue &quantity)
{
    if (quantity.isString())
        return quantity.toString().contains(QLatin1Char('.'));
    if (quantity.isDouble())
        return std::trunc(quantity.toDouble()) != quantity.toDouble();
    return false;
}

} // namespace

QJsonObject buildOrderPayload(
    OrderHeadCreateRequest orderHead, QVector<OrderLineCreateRequest> orderLines)
{
    QJsonArray lines;
    for (const OrderLineCreateRequest &line : qAsConst(orderLines))
        lines.append(orderLineObject(line));
    return QJsonObject { { orderHeadKey, orderHeadObject(orderHead, !orderLines.isEmpty()) },
        { orderLinesKey, lines } };
}

QJsonObject buildPaymentPayload(
    PaymentHeadRecord paymentHead, const QVector<PaymentLineCreateRequest *> &paymentLines)
{
    QJsonArray lines;
    for (const PaymentLineCreateRequest *line : paymentLines) {
        if (line)
            lines.append(paymentLineObject(*line));
    }
    return QJsonObject { { paymentHeadKey, paymentHeadObject(paymentHead) },
        { paymentLinesKey, lines } };
}

QJsonObject orderContentForUpload(QJsonObject content)
{
    QJsonObject head = content.value(orderHeadKey).toObject();
    for (const QString &key : localMemberKeys)
        head.remove(key);
    if (content.contains(orderHeadKey))
        content.insert(orderHeadKey, head);
    return content;
}

double jsonNumber(const QJsonObject &object, const QString &key)
{
    if (!present(object, key))
        return 0.0;
    const QJsonValue value = object.value(key);
    if (value.isString())
        return decimalNumber(value.toString());
    return value.isDouble() ? value.toDouble() : 0.0;
}

QString storedPricingMethod(const QJsonValue &quantity)
{
    return quantityHasDecimals(quantity) ? QStringLiteral("WEIGHT") : QStringLiteral("QUANTITY");
}

OrderHeadCreateRequest orderHeadFromJson(QJsonObject stored)
{
    OrderHeadCreateRequest head;
    copyKeys(head, stored, Kind::Text,
        { QStringLiteral("cashierUserId"), QStringLiteral("dateId"), QStringLiteral("memberId"),
            QStringLiteral("memberName"), QStringLiteral("orderNumber"), QStringLiteral("posId"),
            QStringLiteral("orderTime"), // milliseconds, kept as text
            QStringLiteral("referenceId"), QStringLiteral("shiftType"), QStringLiteral("shopId"),
            QStringLiteral("type"), QStringLiteral("returnType") });
    // Only text is read: the preset 1.0 becomes 0 when the key is missing.
    head.setDiscountRate(textNumber(stored, QStringLiteral("discountRate")));
    copyKeys(head, stored, Kind::Flag, { QStringLiteral("isMember"), QStringLiteral("isPaid") });
    copyKeys(head, stored, Kind::Number,
        { QStringLiteral("revenueAmount"), QStringLiteral("totalAmount"),
            QStringLiteral("totalCount") });
    const QString summary = text(stored, QStringLiteral("summary"));
    if (!summary.isEmpty())
        head.setSummary(summary);
    // Nothing else: the member block, channel, promotion, points, sales person and the original
    // order belong to the sale itself. A return built from this head must not carry the sale's
    // points or promotion to the cloud a second time.
    return head;
}

OrderLineCreateRequest orderLineFromJson(QJsonObject stored)
{
    OrderLineCreateRequest line; // a new line id, sold by count
    copyKeys(line, stored, Kind::Number,
        { QStringLiteral("amount"), QStringLiteral("discountRate"), QStringLiteral("quantity"),
            QStringLiteral("listPrice"), QStringLiteral("unitPrice") });
    copyKeys(line, stored, Kind::Flag,
        { QStringLiteral("isPromotionObject"), QStringLiteral("enableDiscount") });
    copyKeys(line, stored, Kind::Text,
        { QStringLiteral("itemId"), QStringLiteral("itemName"), QStringLiteral("itemUom"),
            QStringLiteral("itemNumber"), QStringLiteral("promotionObjectName"),
            QStringLiteral("productId") });
    copyPresentKeys(line, stored, Kind::Text, { QStringLiteral("specCode") });

    // A weighed quantity must not come back as a count: the next build would round 1.5 kg to "2".
    line.setPricingMethod(storedPricingMethod(stored.value(QStringLiteral("quantity"))));
    // Nothing else: the points, gift mark, promotion, category and requirements belong to the
    // sale. A return built from these lines must not upload the sale's points and promotion again.
    return line;
}

PaymentHeadRecord paymentHeadFromJson(QJsonObject stored)
{
    PaymentHeadRecord head;
    copyKeys(head, stored, Kind::Number,
        { QStringLiteral("totalAmount"), QStringLiteral("cashAmount"), QStringLiteral("bankAmount"),
            QStringLiteral("cardAmount"), QStringLiteral("pointAmount"),
            QStringLiteral("pointUsed"), QStringLiteral("ticketAmount"),
            QStringLiteral("otherAmount"), QStringLiteral("addPoint") });
    copyPresentKeys(head, stored, Kind::Number,
        { QStringLiteral("thirdpayAmount"), QStringLiteral("mallAmount") });
    // The delivery platform's share is not read back: a payment head built from this one counts
    // it again from its own lines.
    return head;
}

PaymentLineCreateRequest paymentLineFromJson(QJsonObject stored)
{
    PaymentLineCreateRequest line;
    copyKeys(line, stored, Kind::Number, { QStringLiteral("amount") });
    copyKeys(line, stored, Kind::Text, { QStringLiteral("type") });
    copyPresentKeys(line, stored, Kind::Text,
        { QStringLiteral("summary"), QStringLiteral("grouponId"), QStringLiteral("grouponCode"),
            QStringLiteral("capitalAccountId"), QStringLiteral("paymentMethod"),
            QStringLiteral("paymentTransactionId"), QStringLiteral("returnTransactionId"),
            QStringLiteral("paymentOrderId") });
    copyPresentKeys(line, stored, Kind::Number, { QStringLiteral("pointUsed") });
    copyPresentKeys(line, stored, Kind::Flag, { QStringLiteral("isReturn") });
    // Always set: 0 for a line that had no refund. The number as stored, like the keys above.
    line.params.insert(
        QStringLiteral("returnAmount"), jsonNumber(stored, QStringLiteral("returnAmount")));
    return line;
}
