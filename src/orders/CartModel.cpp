/*
 * Keeps the open order's rows in one vector, each row holding its line, a lowest-price flag and an
 * optional subtotal text, and reports every change through row signals. refreshOrderTree chooses
 * candidate rows from the selection and the split setting, asks findMergeTarget for a row to join,
 * and then updates that row or inserts a new one. That path and every line edit end in
 * refreshOrderLine, which applies the lowest discount price before storing the line. Split groups
 * are the rows sharing one separateOrderLineId. Their subtotals change only when the split methods
 * run, and totals are summed on demand.
 */
#include "orders/CartModel.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "orders/memberprice.h"

CartModel::CartModel(QObject *parent)
    : QObject(parent)
{ }

OrderLineCreateRequest CartModel::line(int row) const
{
    // A row outside the cart gives a line built from an empty JSON object.
    return validRow(row) ? m_rows.at(row).line : OrderLineCreateRequest(QJsonObject());
}

QVector<OrderLineCreateRequest> CartModel::lines() const
{
    QVector<OrderLineCreateRequest> result;
    result.reserve(m_rows.size());
    for (const Row &row : m_rows)
        result.append(row.line);
    return result;
}

bool CartModel::isGroupId(const QString &id)
{
    return idValue(id) != 0;
}

bool CartModel::isLabelAmountLine(const OrderLineCreateRequest &line)
{
    return line.getAmountFromLabel();
}

bool CartModel::hasRemark(const OrderLineCreateRequest &line)
{
    return !line.getRequirementIds().isEmpty();
}

bool CartModel::isRepriced(const OrderLineCreateRequest &line)
{
    return formatMoney(line.getListPrice()) != formatMoney(line.getUnitPrice());
}

QString CartModel::captionText(const OrderLineCreateRequest &line)
{
    const QString quantity = line.getQuantityText(2);
    const QString spec = line.getSpecCode();
    if (!spec.isEmpty())
        return QStringLiteral("%1[%3]\nx%2").arg(line.getItemName(), quantity, spec);
    return QStringLiteral("%1\nx%2").arg(line.getItemName(), quantity);
}

QString CartModel::amountText(const OrderLineCreateRequest &line, bool lowestPrice)
{
    // Points that roundToInt turns into 0 or less take the plain branch, which shows no points at
    // all.
    if (roundToInt(line.getPoint()) > 0)
        return QStringLiteral("%1元\n%2积分")
            .arg(formatMoney(line.getAmount()), decimalText(line.getPoint(), 0));
    return formatMoney(line.getAmount())
        + (lowestPrice ? QStringLiteral("\n最低折扣价") : QString());
}

int CartModel::findMergeTarget(const OrderLineCreateRequest &line, const QVector<int> &candidates,
    bool ordinaryRowSelected) const
{
    // Walks the candidates from last to first, so the latest match wins: with candidates [0, 3, 5]
    // where rows 3 and 5 match, row 5 is returned.
    for (int k = candidates.size() - 1; k >= 0; --k) {
        const int row = candidates.at(k);
        const OrderLineCreateRequest &candidate = m_rows.at(row).line;
        if (candidate.getItemId() != line.getItemId())
            continue;
        // With an ordinary row selected, new goods stay out of the groups.
        if (m_splitOrders && isGroupId(candidate.getSeparateOrderLineId()) && ordinaryRowSelected)
            continue;
        // Rows with a remark, a coupon or already printed keep their own line.
        if (candidate.hasRequirementIds() || candidate.hasPromotionObjectId()
            || candidate.getIsPrinted())
            continue;
        // A scale label's amount belongs to that label alone.
        if (isLabelAmountLine(candidate))
            continue;
        // Prices are compared in whole fen and unit points after roundToInt, so differences below
        // those steps do not block a merge.
        if (candidate.unitPriceToFen() != line.unitPriceToFen()
            || roundToInt(candidate.getUnitPoint()) != roundToInt(line.getUnitPoint()))
            continue;
        return row;
    }
    return -1;
}

int CartModel::refreshOrderTree(
    OrderLineCreateRequest line, bool newRow, const CartSelection &selection)
{
    QVector<int> candidates;
    int insertAt = m_rows.size();
    QString groupId;
    bool ordinaryRowSelected = false;
    if (m_splitOrders) {
        // If the selected row carries no group id, splitGroupRows gives no candidates, and the
        // line becomes an ungrouped row inserted at the selected row.
        if (selection.kind == CartSelection::Subtotal && validRow(selection.row)) {
            groupId = m_rows.at(selection.row).line.getSeparateOrderLineId();
            candidates = splitGroupRows(groupId);
            // Above the group's last row, so that its subtotal stays at the bottom of the group.
            insertAt = selection.row;
        } else if (selection.kind == CartSelection::Line) {
            // Every row is a candidate here, but findMergeTarget skips grouped rows because
            // ordinaryRowSelected is set.
            ordinaryRowSelected = true;
            for (int row = 0; row < m_rows.size(); ++row)
                candidates.append(row);
        } else {
            // With nothing selected, only rows outside any group can take the line.
            for (int row = 0; row < m_rows.size(); ++row) {
                if (!isGroupId(m_rows.at(row).line.getSeparateOrderLineId()))
                    candidates.append(row);
            }
        }
    } else {
        for (int row = 0; row < m_rows.size(); ++row)
            candidates.append(row);
    }

    // Checked after the candidates are built; a dropped line changes nothing and emits nothing.
    if (idValue(line.getItemId()) == 0)
        return -1;

    const int target = newRow || isLabelAmountLine(line)
        ? -1
        : findMergeTarget(line, candidates, ordinaryRowSelected);
    // This also sets the id on a line about to merge, but the merge path replaces the line with
    // the target's line, so only a new row joins the group.
    if (isGroupId(groupId))
        line.setSeparateOrderLineId(groupId);

    if (target >= 0) {
        // The added quantity is kept before the line is replaced by the target's line, whose
        // prices, ids and flags stay. Example: a target with quantity 2 and 1 added ends at
        // quantity 3, with amount and point recomputed for 3.
        const double added = line.getQuantity();
        line = m_rows.at(target).line;
        line.setQuantity(line.getQuantity() + added);
        line.setAmount(line.priceAmount());
        line.setPoint(line.getQuantity() * line.getUnitPoint());
        refreshOrderLine(target, line);
        return target;
    }

    Row row;
    row.line = line;
    m_rows.insert(insertAt, row);
    // The row already holds its line, so the view can read it before the rowChanged from
    // refreshOrderLine.
    emit rowInserted(insertAt);
    refreshOrderLine(insertAt, line);
    return insertAt;
}

void CartModel::refreshOrderLine(int row, OrderLineCreateRequest line)
{
    if (!validRow(row))
        return;
    bool lowestPrice = false;
    // A point below 0.001 counts as not bought with points. Example: with listPrice 20 and
    // bottomDiscount 0.8 the floor is 16; a unit price of 15 is raised to 16 with its amount
    // recomputed, while 17 stays and the flag stays false.
    if (line.getPoint() < 0.001 && !isLabelAmountLine(line)) {
        const double lowest = line.getListPrice() * line.getBottomDiscount();
        if (Money::fromYuan(lowest) > line.unitPriceToFen()) {
            line.setRoundedUnitPrice(lowest);
            line.setAmount(line.priceAmount());
            lowestPrice = true;
        }
    }
    m_rows[row].line = line;
    // Recomputed on every call, so a row that a later edit leaves above the floor loses the flag.
    m_rows[row].lowestPrice = lowestPrice;
    emit rowChanged(row);
}

void CartModel::putBackEditedLines(int row, const QVector<OrderLineCreateRequest> &lines)
{
    if (!validRow(row) || lines.isEmpty())
        return;
    refreshOrderLine(row, lines.first());
    if (lines.size() > 1) {
        CartSelection touched;
        touched.kind = CartSelection::Line;
        touched.row = row;
        // With newRow true the line never merges, and since the selection is a Line, insertAt
        // stays at the end of the cart. Lines after the second are not read.
        refreshOrderTree(lines.at(1), true, touched);
    }
}

bool CartModel::lowestPriceApplied(int row) const
{
    return validRow(row) && m_rows.at(row).lowestPrice;
}

void CartModel::setLineQuantity(int row, double quantity)
{
    if (!validRow(row))
        return;
    OrderLineCreateRequest changed = m_rows.at(row).line;
    changed.setQuantity(quantity);
    changed.setAmount(changed.priceAmount());
    // Clearing the label flag lets this row merge again and brings it back under the lowest-price
    // rule.
    changed.setAmountFromLabel(false);
    refreshOrderLine(row, changed);
}

void CartModel::setLinePrice(int row, Money unitPrice)
{
    if (!validRow(row))
        return;
    OrderLineCreateRequest changed = m_rows.at(row).line;
    changed.setEnableDiscount(false);
    // A rate of 1 with the discount off makes the typed price stand as a plain price rather than a
    // fraction of the list price.
    changed.setDiscountRate(1.0);
    changed.setUnitPrice(unitPrice.toYuan());
    changed.setAmount(changed.priceAmount());
    changed.setAmountFromLabel(false);
    refreshOrderLine(row, changed);
}

void CartModel::setLineDiscount(int row, int percent)
{
    if (!validRow(row))
        return;
    OrderLineCreateRequest changed = m_rows.at(row).line;
    // Example: percent 85 gives a rate of 0.85, so a list price of 20 becomes a unit price of
    // 17.00 before the floor check.
    const double rate = percent * 0.01;
    changed.setEnableDiscount(true);
    changed.setDiscountRate(rate);
    changed.setRoundedUnitPrice(changed.getListPrice() * rate);
    changed.setAmount(changed.priceAmount());
    changed.setAmountFromLabel(false);
    refreshOrderLine(row, changed);
}

void CartModel::discountWholeOrder(int percent)
{
    // Each row goes through refreshOrderLine separately, so one rowChanged is emitted per row.
    for (int row = 0; row < m_rows.size(); ++row)
        setLineDiscount(row, percent);
}

void CartModel::deleteLine(int row)
{
    if (!validRow(row))
        return;
    // The group includes this row, so at(size - 2) is the group's next-to-last row. Example: group
    // rows [4, 5, 6] with the holder at 6 move a "0" subtotal to row 5. A group made only of the
    // holder loses its subtotal.
    if (m_rows.at(row).subtotal) {
        const QVector<int> group = splitGroupRows(m_rows.at(row).line.getSeparateOrderLineId());
        if (group.size() > 1)
            addSplitSubtotalRow(group.at(group.size() - 2), QStringLiteral("0"));
    }
    removeLine(row);
}

void CartModel::removeLine(int row)
{
    if (!validRow(row))
        return;
    // Group subtotals are not recomputed here; refreshSplitSubtotals must run for them to match
    // the remaining rows.
    m_rows.remove(row);
    emit rowRemoved(row);
}

void CartModel::clear()
{
    m_rows.clear();
    emit cleared();
}

int CartModel::priceForMember(const NativeMember &member)
{
    if (!member.hasId() || !member.hasLevel())
        return 0;
    const MemberLevel level = member.getLevel();
    const bool byMemberPrice = level.getPricingMethod() == QLatin1String("MEMBER_PRICE")
        && level.getMemberPrice().toDouble() > 0;
    const bool byRate = !byMemberPrice && level.hasDiscountRate()
        && level.getPricingMethod() == QLatin1String("DISCOUNT_RATE");
    if (!byMemberPrice && !byRate)
        return 0;
    // The rate is only used on the DISCOUNT_RATE path; 95 gives 0.95.
    const double rate = level.getDiscountRate() * 0.01;

    int changed = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        OrderLineCreateRequest line = m_rows.at(row).line;
        // Lines repriced earlier in any way are left alone, judged in whole fen.
        if (Money::fromYuan(line.getUnitPrice()) != Money::fromYuan(line.getListPrice()))
            continue;
        if (byMemberPrice) {
            const double memberPrice = getMemberPrice(level, line);
            // A member price that is zero or below in whole fen leaves the line unchanged and
            // uncounted.
            if (Money::fromYuan(memberPrice) <= Money())
                continue;
            line.setUnitPrice(memberPrice);
        } else {
            if (line.getPoint() != 0)
                continue;
            line.setRoundedUnitPrice(line.getListPrice() * rate);
            line.setDiscountRate(rate);
            line.setEnableDiscount(true);
        }
        // The amount is set from quantity and unit price directly, and refreshOrderLine may still
        // raise the line to its floor.
        line.setAmount(line.getQuantity() * line.getUnitPrice());
        line.setAmountFromLabel(false);
        refreshOrderLine(row, line);
        ++changed;
    }
    return changed;
}

namespace {

// Goods sold for money only to members: their record says so explicitly.
bool isMemberOnly(const ItemForRetail &goods)
{
    // Goods without the enableAmountBuy field are not treated as member-only.
    return goods.hasEnableAmountBuy() && !goods.getEnableAmountBuy();
}

} // namespace

bool CartModel::hasMemberOnlyLines() const
{
    for (const Row &row : m_rows) {
        if (isMemberOnly(row.line.getItemForRetail()))
            return true;
    }
    return false;
}

int CartModel::priceForEverybody()
{
    int removed = 0;
    // The index only advances for a row that stays, because deleteLine shifts the next line into
    // the same index.
    for (int row = 0; row < m_rows.size();) {
        OrderLineCreateRequest line = m_rows.at(row).line;
        const ItemForRetail goods = line.getItemForRetail();
        if (isMemberOnly(goods)) {
            deleteLine(row);
            ++removed;
            continue;
        }
        line.setListPrice(goods.getRetailPrice());
        line.setUnitPrice(line.getListPrice());
        line.setAmount(line.getQuantity() * line.getUnitPrice());
        // Points are zeroed, so the lowest-price rule in refreshOrderLine applies to every
        // remaining line.
        line.setUnitPoint(0);
        line.setPoint(0);
        // A member's discount rate must not stay on a line sold at the price for everybody.
        line.setDiscountRate(1.0);
        line.setEnableDiscount(false);
        line.setAmountFromLabel(false);
        refreshOrderLine(row, line);
        ++row;
    }
    return removed;
}

CartTotals CartModel::totals() const
{
    CartTotals totals;
    for (const Row &row : m_rows) {
        totals.amount += row.line.amountToFen();
        totals.listAmount += row.line.listAmountToFen();
        totals.count += row.line.getQuantity();
    }
    return totals;
}

double CartModel::usedPointsTotal() const
{
    double points = 0;
    for (const Row &row : m_rows)
        points += row.line.getPoint();
    return points;
}

int CartModel::rfidTagCount() const
{
    int tags = 0;
    for (const Row &row : m_rows)
        tags += row.line.getRfIdDeviceIds().size();
    return tags;
}

bool CartModel::splitOrder(const QString &groupId)
{
    QVector<int> collected; // from the last row upwards
    // Example: with rows 0 to 2 in one group and rows 3 to 5 ungrouped, collected is [5, 4, 3]. If
    // row 5 is already grouped, nothing is collected.
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        if (isGroupId(m_rows.at(row).line.getSeparateOrderLineId()))
            break;
        collected.append(row);
    }
    if (collected.isEmpty())
        return false;

    Money total;
    for (const int row : qAsConst(collected)) {
        m_rows[row].line.setSeparateOrderLineId(groupId);
        total += m_rows.at(row).line.amountToFen();
        emit rowChanged(row);
    }
    // collected.first() is the cart's last row, so the new subtotal sits at the bottom of the
    // group.
    addSplitSubtotalRow(collected.first(), total.text());
    return true;
}

QVector<int> CartModel::splitGroupRows(const QString &groupId) const
{
    QVector<int> rows;
    if (!isGroupId(groupId))
        return rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        // Ids are matched as exact text.
        if (m_rows.at(row).line.getSeparateOrderLineId() == groupId)
            rows.append(row);
    }
    return rows;
}

void CartModel::refreshSplitSubtotal(const QVector<int> &rows)
{
    Money total;
    int holder = -1;
    for (const int row : rows) {
        if (!validRow(row))
            continue;
        total += m_rows.at(row).line.amountToFen();
        if (m_rows.at(row).subtotal)
            holder = row;
    }
    if (holder >= 0)
        setSubtotal(holder, total.text());
}

void CartModel::addSplitSubtotalRow(int row, const QString &amountText)
{
    // The row's text is set without clearing any other subtotal of the same group.
    if (validRow(row))
        setSubtotal(row, amountText);
}

void CartModel::refreshSplitSubtotals()
{
    QString current;
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString groupId = m_rows.at(row).line.getSeparateOrderLineId();
        // current only skips the following rows of a group while they are consecutive; a group
        // interrupted by other rows is recomputed again with the same result.
        if (isGroupId(groupId) && groupId != current) {
            refreshSplitSubtotal(splitGroupRows(groupId));
            current = groupId;
        }
    }
}

bool CartModel::hasSubtotal(int row) const
{
    return validRow(row) && m_rows.at(row).subtotal.has_value();
}

QString CartModel::subtotalText(int row) const
{
    return hasSubtotal(row) ? *m_rows.at(row).subtotal : QString();
}

void CartModel::setSubtotal(int row, const std::optional<QString> &text)
{
    // Uses at() without a range check, so callers must pass a valid row. An unchanged text emits
    // nothing.
    if (m_rows.at(row).subtotal == text)
        return;
    m_rows[row].subtotal = text;
    emit subtotalChanged(row);
}
