/*
 * Writes held orders into POS_GUADAN through PosGuadanTable. The member and lines are turned into
 * text with HeldOrderContent, and holdSample first builds a fixed two-line order.
 */
#include "support/heldorderfixtures.h"

#include "orders/HeldOrderContent.h"
#include "storage/PosTables.h"

namespace HeldOrderFixtures {

bool hold(qint64 number, const QString &userId, const QString &shift,
    const QVector<OrderLineCreateRequest> &lines, const NativeMember &member)
{
    HeldOrderRow row;
    row.orderNumber = number;
    row.userId = userId;
    row.shiftType = shift;
    row.memberContent = HeldOrderContent::memberText(member);
    row.content = HeldOrderContent::linesText(lines);
    // insertHeld reports through this flag whether the order number was already in use.
    bool used = false;
    // A stored row counts only when the insert succeeds and the number was not taken before.
    return PosGuadanTable().insertHeld(row, &used) && !used;
}

namespace {

// List and unit price are the same, so there is no discount. The amount is price times quantity:
// 3.5 × 2 gives 7.0, and 9.99 × 1 gives 9.99.
OrderLineCreateRequest sampleLine(
    const QString &itemId, const QString &name, double price, double qty)
{
    OrderLineCreateRequest result;
    result.setItemId(itemId);
    result.setItemName(name);
    result.setListPrice(price);
    result.setUnitPrice(price);
    result.setQuantity(qty);
    result.setAmount(price * qty);
    result.setPricingMethod(QStringLiteral("QUANTITY"));
    return result;
}

} // namespace

bool holdSample(qint64 number, const QString &userId, const QString &shift, const QString &memberId)
{
    // An empty id builds the member from an empty object, which holds no "id", so the order is
    // held without a member.
    const NativeMember member(memberId.isEmpty()
            ? QJsonObject()
            : QJsonObject { { "id", memberId }, { "name", "会员" + memberId } });
    // The first line's name carries the order number (number 5 gives "可乐5"), which tells held
    // orders apart.
    return hold(number, userId, shift,
        { sampleLine("1", QStringLiteral("可乐%1").arg(number), 3.5, 2),
            sampleLine("2", QStringLiteral("薯片"), 9.99, 1) },
        member);
}

} // namespace HeldOrderFixtures
