// The arithmetic of the promotion preview, without widgets: which order lines may take part, the
// request to the promotion service, and how its reply turns into the lines and totals the preview
// shows (special item prices, or one order-level reduction spread over the lines, plus gift lines).
//
// Matching reply items to lines: each reply cart item changes at most one eligible line, the first
// in cart order with its "itemId" that no earlier reply item took. Eligible lines that no reply
// item names stay as they were, so no goods leave the order and no line is carried twice.
#pragma once

#include "records/GoodsRecords.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace PromotionPreview {

// One line of the preview: the line as handed back (price rounded to two decimals, amount
// recomputed) and the name shown for it ("[赠]", "[促]" and the remarks added).
struct Row
{
    OrderLineCreateRequest line;
    QString displayName;
};

struct Result
{
    QVector<Row> rows; // gift lines, the lines that took no part, the eligible lines
    QString promotionId; // "id" of the first promotion; empty when the reply named none
    bool hasPromotion = false; // the reply named at least one promotion
    Money totalAmount; // sum of "listPrice" x "quantity"
    Money revenueAmount; // sum of "amount"
    Money promotionAmount; // what the promotion takes off the marked lines

    QVector<OrderLineCreateRequest> lines() const;
};

// The goods record of a gift, or none when the local goods table does not have it.
using GiftLookup = std::function<std::optional<ItemForRetail>(const QString &itemId)>;

// A line takes part when its goods record allows buying for money, it is not bought with points
// ("point" rounds to 0 or less) and it is sold by count.
bool isEligible(const OrderLineCreateRequest &line);

// The request: one cart item per eligible line, in cart order (the list may be empty).
RetailCheckoutTryRequest buildRequest(
    const QString &shopId, const QVector<OrderLineCreateRequest> &lines);

// Applies a reply of the service to copies of the lines and works out the preview.
Result apply(const QVector<OrderLineCreateRequest> &lines, const RetailCheckoutTryResponse &reply,
    const GiftLookup &lookUpGift);

// Why the reply may not change these lines, or an empty text when it may. Checked before and after
// it is applied (result): every amount, price and discount in the reply a finite number within
// what an order can hold (OrderInvariant's bounds), never negative except a "discountPrice" (which
// counts as 0); "discountAmount" not above what the lines sent cost at list price; every count a
// whole number from 1 to the largest quantity of a line; every cart item naming a line that was
// sent. Applied, no line may have a negative price or amount, and the order's totals stay within
// bounds. A reply that fails is treated like a failed call: the order goes on unchanged.
QString replyProblem(const QVector<OrderLineCreateRequest> &lines,
    const RetailCheckoutTryResponse &reply, const Result &result);

// The check the preview dialog uses: replyProblem unless a test replaced it (null restores it).
using ReplyCheck = std::function<QString(
    const QVector<OrderLineCreateRequest> &, const RetailCheckoutTryResponse &, const Result &)>;
QString checkReply(const QVector<OrderLineCreateRequest> &lines,
    const RetailCheckoutTryResponse &reply, const Result &result);
void setReplyCheck(ReplyCheck check);

// The preview of lines that the service did not price (its call failed): the lines as given, with
// their prices rounded and amounts recomputed.
Result unchanged(const QVector<OrderLineCreateRequest> &lines);

// Looks a gift up in the local goods table by its id. An id that is not a decimal number, or
// one that no goods row has, gives none.
std::optional<ItemForRetail> lookUpLocalGoods(const QString &itemId);

} // namespace PromotionPreview
