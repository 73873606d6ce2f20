/*
 * Turns a reply of the promotion service into the order the preview shows. buildRequest sends only
 * the eligible lines, each with its list price and its whole count. apply splits the cart into
 * eligible lines and lines set aside. It then either gives reply items their special prices, or
 * spreads the reply's discount amount over matching lines and adds gift lines; finish computes the
 * amounts, the marked names and the totals. checkReply tests the raw reply and the applied result,
 * and setReplyCheck can replace that test for every later call.
 */
#include "cart/PromotionPreview.h"

#include "core/helpers.h"
#include "orders/OrderInvariant.h"
#include "storage/PosTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>

namespace PromotionPreview {

namespace {

// The marks a line carries when the promotion changed or added it.
struct Promotion
{
    QString id;
    QString name;
};

// Every line the promotion changed or added gets the first promotion's id and name and the fixed
// object type.
void markWithPromotion(OrderLineCreateRequest &line, const Promotion &promotion)
{
    line.setIsPromotionObject(true);
    line.setPromotionObjectId(promotion.id);
    line.setPromotionObjectName(promotion.name);
    line.setPromotionObjectType(QStringLiteral("PROMOTION_DEFINITION"));
}

// An eligible line, with whether a reply item has already changed it.
struct EligibleLine
{
    OrderLineCreateRequest line;
    bool used = false;
};

// For itemPrice promotions. Each reply item takes the first unused eligible line with its item id
// and gives it the item's discountPrice and count. The line is marked only when discountPrice and
// salesPrice differ in fen. Items that match no line are ignored, and two items with the same id
// take two different lines, in cart order.
void applySpecialPrices(
    QVector<EligibleLine> &eligible, const QVector<CartItem> &items, const Promotion &promotion)
{
    for (const CartItem &item : items) {
        for (EligibleLine &target : eligible) {
            if (target.used || target.line.getItemId() != item.getItemId())
                continue;
            if (toFen(item.getSalesPrice()) != toFen(item.getDiscountPrice()))
                markWithPromotion(target.line, promotion);
            target.line.setUnitPrice(item.getDiscountPrice());
            target.line.setQuantity(item.getCount());
            target.used = true;
            break;
        }
    }
}

// True when the reply item may change the line (the item names it at its list price and count,
// and brings a different price).
bool reductionApplies(const CartItem &item, const OrderLineCreateRequest &line)
{
    const qint64 discountFen = toFen(item.getDiscountPrice());
    const qint64 salesFen = toFen(item.getSalesPrice());
    // Compared in fen, so that float noise below a cent is no difference; discountPrice must be
    // present in the item, and a missing field does not count as 0.
    return line.getItemId() == item.getItemId() && discountFen != salesFen
        && item.hasValue(QStringLiteral("discountPrice")) && toFen(line.getListPrice()) == salesFen
        && roundToInt(line.getQuantity()) == item.getCount()
        && toFen(line.getUnitPrice()) != discountFen;
}

void applyReduction(QVector<EligibleLine> &eligible, const QVector<CartItem> &items,
    double discountAmount, const Promotion &promotion)
{
    // What is left of the reply's total reduction after the lines changed so far.
    double remainder = discountAmount;
    for (int k = 0; k < items.size(); ++k) {
        const CartItem &item = items.at(k);
        for (EligibleLine &target : eligible) {
            if (target.used || !reductionApplies(item, target.line))
                continue;
            OrderLineCreateRequest &line = target.line;
            // A discount price of 0 or below counts as 0, so perUnit is then the whole sales
            // price.
            const double price = item.getDiscountPrice() > 0 ? item.getDiscountPrice() : 0.0;
            const double perUnit = item.getSalesPrice() - price;
            // Example: discountAmount 10, and a first item of sales price 30, discount price 27,
            // count 2, gives perUnit 3 and rest 10 - 6 = 4, so that line is priced 27. A last item
            // of 20 down to 16, count 1, gives rest 0, so its line takes 20 - 4/1 = 16.
            const double rest = remainder - item.getCount() * perUnit;
            const qint64 restFen = toFen(rest);
            // last refers to the last reply item, not to the last eligible line.
            const bool last = k == items.size() - 1;
            // The line that brings the remainder to nothing (or to a last cent of the service's
            // rounding) takes all of it, so the lines add up to the reduction exactly.
            if (restFen == 0 || (last && restFen <= 1))
                line.setUnitPrice(line.getListPrice() - remainder / line.getQuantity());
            else
                line.setUnitPrice(price);
            markWithPromotion(line, promotion);
            // The remainder carries on to the next item even when this line took all of the rest.
            remainder = rest;
            target.used = true;
            break;
        }
    }
}

// Each gift that the lookup finds becomes a free line: unit point 0, the gift's count, and the
// gift's sales price as list price. Gifts the lookup does not find are dropped, and so are all
// gifts when no lookup is given.
QVector<OrderLineCreateRequest> giftLines(
    const QJsonArray &gifts, const GiftLookup &lookUpGift, const Promotion &promotion)
{
    QVector<OrderLineCreateRequest> lines;
    for (const CartItem &gift : JsonField::recordList<CartItem>(gifts)) {
        const std::optional<ItemForRetail> goods
            = lookUpGift ? lookUpGift(gift.getItemId()) : std::nullopt;
        if (!goods)
            continue;
        OrderLineCreateRequest line;
        line.setItemForRetail(*goods);
        line.setUnitPoint(0);
        line.setQuantity(gift.getCount());
        line.setAmount(0);
        line.setProductId(goods->getProductId());
        line.setSpecCode(goods->getSpecCode());
        line.setItemId(gift.getItemId());
        line.setItemName(goods->getName());
        line.setListPrice(gift.getSalesPrice());
        markWithPromotion(line, promotion);
        line.setIsGift(true);
        lines.append(line);
    }
    return lines;
}

// requirementStandard holds a JSON array as text, and its entries are joined with commas. Entries
// that are not strings go through their variant text, so ["少冰",2] gives 少冰,2.
QString remarkText(const QString &requirementStandard)
{
    QStringList entries;
    for (const QJsonValue &entry : stringToJsonArray(requirementStandard))
        entries.append(entry.isString() ? entry.toString() : entry.toVariant().toString());
    return entries.join(QLatin1Char(','));
}

// The final prices and amounts, the names and the totals of the preview.
Result finish(const QVector<OrderLineCreateRequest> &lines)
{
    Result result;
    Money total;
    Money revenue;
    Money reduction;
    // Lines are taken by value, so the rounding and the new amount go into copies kept in the
    // rows, and the input stays as it was.
    for (OrderLineCreateRequest line : lines) {
        line.setRoundedUnitPrice(line.getUnitPrice());
        line.setAmount(line.priceAmount());

        QString name = line.getItemName();
        const QString remarks = remarkText(line.getRequirementStandard());
        if (!remarks.isEmpty())
            name += QStringLiteral(" [") + remarks + QLatin1Char(']');
        const Money listAmount = line.listAmountToFen();
        const Money amount = line.amountToFen();
        // Gifts get the 赠 mark and add nothing to the reduction; promotion lines get 促 and add
        // their list amount minus their amount. Every line adds to the total and the revenue, so
        // an order with no promotion lines shows a reduction of 0.
        if (line.getIsGift()) {
            name = QStringLiteral("[%1]").arg(QStringLiteral("赠")) + name;
        } else if (line.getIsPromotionObject()) {
            name = QStringLiteral("[%1]").arg(QStringLiteral("促")) + name;
            reduction += listAmount - amount;
        }
        total += listAmount;
        revenue += amount;
        result.rows.append({ line, name });
    }
    result.totalAmount = total;
    result.revenueAmount = revenue;
    result.promotionAmount = reduction;
    return result;
}

// When set, it replaces replyProblem in checkReply; an empty function means the built-in check is
// used.
ReplyCheck g_replyCheck;

// A number of the reply: absent (or null) when optional, else a finite JSON number within the
// order's bounds and, unless negativeAllowed, not below 0.
QString numberProblem(const QJsonObject &fields, const QString &key, const QString &where,
    bool optional = true, bool negativeAllowed = false)
{
    const QJsonValue value = fields.value(key);
    if (optional && (value.isUndefined() || value.isNull()))
        return QString();
    // The value is shown as compact JSON, cut to 60 characters, so a string or an object in the
    // reply keeps the message short.
    if (!value.isDouble() || !OrderInvariant::amountInBounds(value.toDouble()))
        return where + QLatin1Char(' ') + key + QStringLiteral(" 不是有效金额: ")
            + QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
                  .left(60);
    if (!negativeAllowed && value.toDouble() < 0)
        return where + QLatin1Char(' ') + key + QStringLiteral(" 为负数: ")
            + QString::number(value.toDouble());
    return QString();
}

QString countProblem(const QJsonObject &item, const QString &where)
{
    const QJsonValue value = item.value(QStringLiteral("count"));
    const double count = value.toDouble();
    // Requires a whole JSON number of at least 1 within the quantity bounds; 2.5, 0 and the string
    // "3" all fail.
    if (!value.isDouble() || std::trunc(count) != count || count < 1
        || !OrderInvariant::quantityInBounds(count))
        return where + QStringLiteral(" count 不是有效数量: ")
            + QString::fromUtf8(QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact))
                  .left(60);
    return QString();
}

QString itemProblem(const QJsonValue &entry, const QString &where)
{
    if (!entry.isObject())
        return where + QStringLiteral(" 不是对象");
    const QJsonObject item = entry.toObject();
    // Stops at the first problem: the count first, then salesPrice, then discountPrice, which
    // alone may be negative.
    QString problem = countProblem(item, where);
    if (problem.isEmpty())
        problem = numberProblem(item, QStringLiteral("salesPrice"), where);
    if (problem.isEmpty())
        problem = numberProblem(item, QStringLiteral("discountPrice"), where, true, true);
    return problem;
}

} // namespace

// Checks, in this order: that the reply's discountAmount is no more than the list value of the
// eligible lines; each cart item's fields and that its itemId was among the lines sent; each
// gift's fields; each resulting row's quantity and figures; and the two totals. Returns the first
// problem as text, or an empty string when the reply may be used.
QString replyProblem(const QVector<OrderLineCreateRequest> &lines,
    const RetailCheckoutTryResponse &reply, const Result &result)
{
    const QJsonObject &fields = reply.params;
    QString problem
        = numberProblem(fields, QStringLiteral("discountAmount"), QStringLiteral("回复"));
    if (!problem.isEmpty())
        return problem;
    QStringList sentIds;
    Money sentAmount;
    for (const OrderLineCreateRequest &line : lines) {
        if (!isEligible(line))
            continue;
        sentIds.append(line.getItemId());
        // Counts are truncated as in buildRequest: a line of 2.7 units at 10 adds 20.
        sentAmount += Money::fromYuan(line.getListPrice() * std::trunc(line.getQuantity()));
    }
    if (Money::fromYuan(reply.getDiscountAmount()) > sentAmount)
        return QStringLiteral("回复 discountAmount %1 大于参与商品金额 %2")
            .arg(QString::number(reply.getDiscountAmount()), sentAmount.text());

    const QJsonArray items = reply.getCartItemList().toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString where = QStringLiteral("cartItemList[%1]").arg(i);
        problem = itemProblem(items.at(i), where);
        if (!problem.isEmpty())
            return problem;
        const QString itemId = items.at(i).toObject().value(QStringLiteral("itemId")).toString();
        if (!sentIds.contains(itemId))
            return where + QStringLiteral(" 商品不在订单中: ") + itemId.left(40);
    }
    // Gift ids are not matched against the order; giftLines drops the gifts the lookup cannot
    // find.
    const QJsonArray gifts = reply.getGiftItemList().toArray();
    for (int i = 0; i < gifts.size(); ++i) {
        problem = itemProblem(gifts.at(i), QStringLiteral("giftItemList[%1]").arg(i));
        if (!problem.isEmpty())
            return problem;
    }

    for (const Row &row : result.rows) {
        const OrderLineCreateRequest &line = row.line;
        const QString where = QStringLiteral("商品 ") + line.getItemId().left(40);
        // The quantity must be above 0 as well as within bounds.
        if (!OrderInvariant::quantityInBounds(line.getQuantity()) || line.getQuantity() <= 0)
            return where + QStringLiteral(" 数量无效: ") + QString::number(line.getQuantity());
        for (const double figure : { line.getListPrice(), line.getUnitPrice(), line.getAmount() }) {
            // Any figure that comes to a negative number of fen is rejected, such as a unit price
            // left below 0 after a line took more reduction than its list price.
            if (!OrderInvariant::amountInBounds(figure) || toFen(figure) < 0)
                return where + QStringLiteral(" 价格或金额无效: ") + QString::number(figure);
        }
    }
    for (const Money total : { result.totalAmount, result.revenueAmount }) {
        if (!OrderInvariant::amountInBounds(total.toYuan()) || total.isNegative())
            return QStringLiteral("订单金额超出范围: ") + total.text();
    }
    return QString();
}

QString checkReply(const QVector<OrderLineCreateRequest> &lines,
    const RetailCheckoutTryResponse &reply, const Result &result)
{
    return g_replyCheck ? g_replyCheck(lines, reply, result) : replyProblem(lines, reply, result);
}

void setReplyCheck(ReplyCheck check)
{
    g_replyCheck = std::move(check);
}

QVector<OrderLineCreateRequest> Result::lines() const
{
    QVector<OrderLineCreateRequest> lines;
    lines.reserve(rows.size());
    for (const Row &row : rows)
        lines.append(row.line);
    return lines;
}

bool isEligible(const OrderLineCreateRequest &line)
{
    // A line takes part only when buying with money is enabled, its points round to 0 or below,
    // and it is priced by count; only such lines are sent to the service and can be changed by its
    // reply.
    return line.getItemForRetail().getEnableAmountBuy() && roundToInt(line.getPoint()) <= 0
        && line.getPricingMethod() == QLatin1String("QUANTITY");
}

RetailCheckoutTryRequest buildRequest(
    const QString &shopId, const QVector<OrderLineCreateRequest> &lines)
{
    QVector<CartItem> items;
    for (const OrderLineCreateRequest &line : lines) {
        if (!isEligible(line))
            continue;
        CartItem item;
        item.setItemId(line.getItemId());
        item.setSalesPrice(line.getListPrice());
        // Counts are truncated, so a quantity of 2.7 is sent as 2.
        item.setCount(int(std::trunc(line.getQuantity())));
        items.append(item);
    }
    RetailCheckoutTryRequest request;
    request.setShopId(shopId);
    request.setCartItemList(items);
    return request;
}

Result apply(const QVector<OrderLineCreateRequest> &lines, const RetailCheckoutTryResponse &reply,
    const GiftLookup &lookUpGift)
{
    const QVector<PromotionInfo> promotions
        = JsonField::recordList<PromotionInfo>(reply.getPromotionInfoList().toArray());
    // When the reply lists no promotion, value(0) gives a default PromotionInfo, and the lines are
    // marked with that record's id and name.
    const PromotionInfo first = promotions.value(0);
    const Promotion promotion { first.getId(), first.getName() };
    const QVector<CartItem> items
        = JsonField::recordList<CartItem>(reply.getCartItemList().toArray());

    QVector<EligibleLine> eligible;
    QVector<OrderLineCreateRequest> asideLines;
    for (const OrderLineCreateRequest &line : lines) {
        if (isEligible(line))
            eligible.append({ line, false });
        else
            asideLines.append(line);
    }

    QVector<OrderLineCreateRequest> ordered;
    // Special prices are used only for an itemPrice promotion with at least one item. Any other
    // reply takes the reduction path with its gifts, which changes nothing when it has no items
    // and no gifts.
    if (!items.isEmpty() && first.getType() == QLatin1String("itemPrice")) {
        applySpecialPrices(eligible, items, promotion);
    } else {
        applyReduction(eligible, items, reply.getDiscountAmount(), promotion);
        ordered = giftLines(reply.getGiftItemList().toArray(), lookUpGift, promotion);
    }
    // The result lists the gift lines first, then the lines that did not take part, then the
    // eligible lines, changed or not, in their cart order.
    ordered += asideLines;
    for (const EligibleLine &line : eligible)
        ordered.append(line.line);

    Result result = finish(ordered);
    // hasPromotion rests only on the promotion list, not on whether any line changed.
    result.hasPromotion = !promotions.isEmpty();
    result.promotionId = promotion.id;
    return result;
}

Result unchanged(const QVector<OrderLineCreateRequest> &lines)
{
    return finish(lines);
}

std::optional<ItemForRetail> lookUpLocalGoods(const QString &itemId)
{
    // Only ids made of digits are looked up; any other id, the empty one included, gives no goods
    // without reading the table.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    if (!decimal.match(itemId).hasMatch())
        return std::nullopt;
    PosItemTable table;
    // The ID column is also selected under the name ITEM_ID, ahead of every other column, so the
    // row carries the item id under that name as well.
    const QJsonArray rows
        = table.sqlSelect(QStringLiteral("ID AS ITEM_ID, *"), QStringLiteral("ID = ?"), { itemId });
    if (rows.isEmpty())
        return std::nullopt;
    return itemFromRow(rows.first().toObject());
}

} // namespace PromotionPreview
