#include "cart/OrderLineEditor.h"

#include "core/helpers.h"
#include "core/ids.h"
#include "orders/memberprice.h"

#include <QJsonArray>

namespace {

// A discount of "100" means the full list price; accept stores no discount for it.
const QString FULL_PRICE = QStringLiteral("100");
// Id written for, and recognised as, the free-text remark.
const QString CUSTOM_REMARK_ID = QStringLiteral("0");

// Money per unit times a quantity (a count or a weight), to the fen.
Money times(Money perUnit, double quantity)
{
    // Multiplies in yuan as a double and converts back, e.g. 3.50 x 3 gives 10.50.
    return Money::fromYuan(perUnit.toYuan() * quantity);
}

QString pointsText(double points)
{
    return decimalText(points, 0);
}

} // namespace

OrderLineEditor::OrderLineEditor(const OrderLineCreateRequest &line,
    const QVector<OrderLineCreateRequest> &cartLines, const NativeMember &member,
    const QVector<Requirement> &presetRemarks, QObject *parent)
    : OrderLineEditor(line, cartLines, member, presetRemarks, {}, parent)
{ }

OrderLineEditor::OrderLineEditor(const OrderLineCreateRequest &line,
    const QVector<OrderLineCreateRequest> &cartLines, const NativeMember &member,
    const QVector<Requirement> &presetRemarks, const QVector<CouponDefinition> &couponDefinitions,
    QObject *parent)
    : QObject(parent)
    , m_original(line)
    , m_cartLines(cartLines)
    , m_member(member)
    , m_presets(presetRemarks)
    , m_couponDefinitions(couponDefinitions)
    , m_lines { line }
{
    // Every member is initialised before construct runs handlers that read them.
    construct();
}

QString OrderLineEditor::listPriceText() const
{
    return formatMoney(m_original.getListPrice());
}

bool OrderLineEditor::countsWhole() const
{
    return m_original.getPricingMethod() == QLatin1String("QUANTITY");
}

// The fields are set in the order the dialog has always set them, each running its handler, so
// that later steps see what the earlier ones left. Steps that look at the line read it as it was
// handed in, not line 0, which the purchase boxes may already have changed.
void OrderLineEditor::construct()
{
    // This first putPrice runs priceChanged, so the amount is set from the unit price and the
    // form's default count of "1" before the real count is put.
    putPrice(formatMoney(m_original.getUnitPrice()));

    const MemberLevel level = m_member.getLevel();
    const double memberPrice = getMemberPrice(level, m_original);
    // Compared in fen so that float noise in yuan values does not break the equality.
    const bool atListPrice = toFen(m_original.getListPrice()) == toFen(m_original.getUnitPrice());
    // At the list price any positive member price applies; off the list price, only a line that
    // isMemberPriceLine accepts is shown at the member price.
    if ((atListPrice && memberPrice > 0)
        || (!atListPrice && isMemberPriceLine(level, m_original))) {
        m_memberPriceMark = true;
        putPrice(formatMoney(memberPrice));
    }

    restoreRemarks();

    // Without coupons on offer the column starts hidden; buying with money (or the lack of a
    // member) shows it again, with an empty grid and the number entry.
    m_couponOffer = Coupons::lineOffer(
        m_couponDefinitions, m_member.getCouponEntityList(), m_cartLines, m_original);
    // Later steps can still override the offer's visibility.
    m_couponColumn = m_couponOffer.columnVisible;
    // A line carrying promotionObjectId is a coupon line, so its prices are locked.
    m_pricesLocked = jsonHasValue(m_original.toJsonObject(), QStringLiteral("promotionObjectId"));

    m_point = QStringLiteral("0");
    // The count is put after the price, so countChanged multiplies by the price already shown.
    putCount(m_original.getQuantityText(2));

    const ItemForRetail item = m_original.getItemForRetail();
    m_amountBox.enabled = true;
    m_pointBox.enabled = true;
    // Checking points runs pointToggled while money is still checked, which gives mixed prices
    // when mix buying is on and otherwise switches to points only and unchecks money itself.
    if (!item.getEnableAmountBuy()) {
        putPointBox(true);
        m_pointBox.enabled = false;
        if (!item.getEnableMixBuy()) {
            putAmountBox(false);
            m_amountBox.enabled = false;
        }
    }
    // Without points buying, money is checked and locked, and without mix buying the points box is
    // also unchecked and locked.
    if (!item.getEnablePointBuy()) {
        checkAmountBoxOnOpen();
        m_amountBox.enabled = false;
        if (!item.getEnableMixBuy()) {
            putPointBox(false);
            m_pointBox.enabled = false;
        }
    }

    // A stored amount above 0.001 marks a money purchase, and that stored amount replaces what the
    // handlers computed.
    if (m_original.getAmount() > 0.001) {
        checkAmountBoxOnOpen();
        m_amount = formatMoney(m_original.getAmount());
    }
    // Stored points mark a points purchase: the coupon column hides and the stored unit price
    // comes back as a read-only price.
    if (m_original.getPoint() > 0.001) {
        putPointBox(true);
        m_point = pointsText(m_original.getPoint());
        m_couponColumn = false;
        putPrice(formatMoney(m_original.getUnitPrice()));
        m_priceReadOnly = true;
    }
    // With no member (id 0), points are cleared and both boxes are disabled, while the coupon
    // column shows and the price can be edited; this runs late, so it overrides the steps above.
    if (idValue(m_member.getId()) == 0) {
        putPointBox(false);
        m_pointBox.enabled = false;
        m_point = QStringLiteral("0");
        m_amountBox.enabled = false;
        m_couponColumn = true;
        m_priceReadOnly = false;
    }
    // A stored rate of 0.85 becomes "85", and discountChanged then reprices from the list price.
    if (m_original.getEnableDiscount())
        putDiscount(decimalText(m_original.getDiscountRate() * 100, 0));
}

// The money box starts checked, so that a line bought with money opens at its own price (a member
// price, a typed price, a discount) rather than being repriced to the goods' retail price by the
// box's handler. The coupon column is offered for it as the handler would offer it.
void OrderLineEditor::checkAmountBoxOnOpen()
{
    // An unchecked box runs amountToggled; a box that is already checked repeats only that
    // handler's coupon-column effect, and only when points are not checked.
    if (!m_amountBox.checked)
        putAmountBox(true);
    else if (!m_pointBox.checked)
        m_couponColumn = true;
}

// Each preset remark is checked when the line's ids name it; a free-text remark (id "0") met on
// the way is restored into the free-text field. Without presets there is no walk, so a free-text
// remark is then not restored.
void OrderLineEditor::restoreRemarks()
{
    // The two arrays are parallel: ids[i] and texts[i] belong to the same remark.
    const QJsonArray ids = stringToJsonArray(m_original.getRequirementIds());
    const QJsonArray texts = stringToJsonArray(m_original.getRequirementStandard());
    // One flag per preset, all false until an id matches.
    m_remarkChecked.fill(false, m_presets.size());
    for (int k = 0; k < m_presets.size(); ++k) {
        const QString presetId = m_presets.at(k).getId();
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = ids.at(i).toString();
            // The break ends this preset's walk, so a free-text entry after its id is found only
            // on the walks of other presets.
            if (id == presetId) {
                m_remarkChecked[k] = true;
                break;
            }
            // A text missing for this index counts as empty and is not restored.
            const QString text = i < texts.size() ? texts.at(i).toString() : QString();
            if (id == CUSTOM_REMARK_ID && !text.isEmpty())
                m_initialCustomRemark = text;
        }
    }
}

double OrderLineEditor::quantity() const
{
    // A count that is not a number gives 0.
    return m_count.toDouble();
}

Money OrderLineEditor::salePrice() const
{
    // A price that cannot be parsed counts as zero.
    return Money::parseOrZero(m_price);
}

void OrderLineEditor::showLineZeroTotals()
{
    const OrderLineCreateRequest line = lineZero();
    m_amount = times(Money::fromYuan(line.getUnitPrice()), quantity()).text();
    m_point = pointsText(line.getUnitPoint() * quantity());
}

// --- field setters and their handlers ---

void OrderLineEditor::putDiscount(const QString &text)
{
    // Equal text returns before the handler runs, and this is what stops the handlers from running
    // again during a cascade.
    if (text == m_discount)
        return;
    m_discount = text;
    discountChanged();
}

void OrderLineEditor::putPrice(const QString &text)
{
    if (text == m_price)
        return;
    m_price = text;
    priceChanged();
}

void OrderLineEditor::putCount(const QString &text)
{
    if (text == m_count)
        return;
    m_count = text;
    countChanged();
}

void OrderLineEditor::putAmountBox(bool checked)
{
    if (checked == m_amountBox.checked)
        return;
    m_amountBox.checked = checked;
    amountToggled(checked);
}

void OrderLineEditor::putPointBox(bool checked)
{
    if (checked == m_pointBox.checked)
        return;
    m_pointBox.checked = checked;
    pointToggled(checked);
}

void OrderLineEditor::discountChanged()
{
    bool ok = false;
    const int percent = m_discount.toInt(&ok);
    // Discount text that is not a number leaves the price and amount unchanged.
    if (!ok)
        return;
    const double listPrice = lineZero().getListPrice();
    // List price 12.00 at "85" gives 10.20; putPrice updates the amount, and the next line sets it
    // again from the shown price.
    putPrice(Money::fromYuan(listPrice * percent / 100).text());
    m_amount = times(salePrice(), quantity()).text();
}

void OrderLineEditor::priceChanged()
{
    const std::optional<Money> price = Money::parse(m_price);
    // A price that cannot be parsed leaves the amount as it was.
    if (price)
        m_amount = times(*price, quantity()).text();
}

void OrderLineEditor::countChanged()
{
    bool ok = false;
    const double count = m_count.toDouble(&ok);
    if (!ok) {
        // The count is replaced by "1", which runs this handler again with a valid count.
        putCount(QStringLiteral("1"));
        return;
    }
    if (m_pointBox.checked)
        showLineZeroTotals();
    else
        m_amount = times(salePrice(), count).text();
}

void OrderLineEditor::amountToggled(bool checked)
{
    OrderLineCreateRequest line = lineZero();
    const ItemForRetail item = line.getItemForRetail();
    if (checked) {
        if (m_pointBox.checked && item.getEnableMixBuy()) {
            line.setUnitPoint(item.getMixBuyPoint());
            line.setUnitPrice(item.getMixBuyAmount());
            setLineZero(line);
            showLineZeroTotals();
        } else {
            // Money alone: the retail price, no points, and an editable full-price discount;
            // unchecking points here runs pointToggled(false) when points were checked.
            line.setUnitPoint(0);
            line.setUnitPrice(item.getRetailPrice());
            setLineZero(line);
            m_couponColumn = true;
            m_point = QStringLiteral("0");
            putPointBox(false);
            m_discountReadOnly = false;
            putDiscount(FULL_PRICE);
        }
        putPrice(formatMoney(lineZero().getUnitPrice()));
        return;
    }
    // Unchecking money means points only; checking points runs pointToggled(true), which finds
    // money unchecked and takes its points-only branch.
    line.setUnitPoint(item.getPointBuyValue());
    line.setUnitPrice(0);
    setLineZero(line);
    m_couponColumn = false;
    putPointBox(true);
    showLineZeroTotals();
    m_discountReadOnly = true;
    putDiscount(FULL_PRICE);
    m_priceReadOnly = true;
    putPrice(formatMoney(lineZero().getUnitPrice()));
}

void OrderLineEditor::pointToggled(bool checked)
{
    OrderLineCreateRequest line = lineZero();
    const ItemForRetail item = line.getItemForRetail();
    if (checked) {
        // Mixed prices need money to be checked as well and mix buying to be allowed.
        if (m_amountBox.checked && item.getEnableMixBuy()) {
            line.setUnitPoint(item.getMixBuyPoint());
            line.setUnitPrice(item.getMixBuyAmount());
            setLineZero(line);
            m_couponColumn = false;
            showLineZeroTotals();
        } else {
            line.setUnitPoint(item.getPointBuyValue());
            line.setUnitPrice(0);
            setLineZero(line);
            m_couponColumn = false;
            // Clears the amount; unchecking money runs amountToggled(false) when money was still
            // checked.
            m_amount = Money().text();
            putAmountBox(false);
        }
        m_discountReadOnly = true;
        putDiscount(FULL_PRICE);
        m_priceReadOnly = true;
        putPrice(formatMoney(lineZero().getUnitPrice()));
        return;
    }
    // Back to money only at the retail price; checking money runs amountToggled(true) when money
    // was off.
    line.setUnitPoint(0);
    line.setUnitPrice(item.getRetailPrice());
    setLineZero(line);
    putAmountBox(true);
    m_amount = times(Money::fromYuan(lineZero().getUnitPrice()), quantity()).text();
    m_couponColumn = true;
    m_point = QStringLiteral("0");
    m_priceReadOnly = false;
    putPrice(formatMoney(lineZero().getUnitPrice()));
    m_discountReadOnly = false;
    putDiscount(FULL_PRICE);
}

// --- the cashier's edits ---

void OrderLineEditor::setDiscountText(const QString &text)
{
    putDiscount(text);
    emit changed();
}

void OrderLineEditor::setPriceText(const QString &text)
{
    putPrice(text);
    emit changed();
}

void OrderLineEditor::priceTyped(const QString &text)
{
    // Usually follows setPriceText with the same text, so this putPrice does nothing and only the
    // discount and amount are rewritten.
    putPrice(text);
    const std::optional<Money> price = Money::parse(m_price);
    if (price) {
        // Only the field: repricing from the list price would replace what the cashier types.
        m_discount = FULL_PRICE;
        m_amount = times(*price, quantity()).text();
    }
    emit changed();
}

void OrderLineEditor::setCountText(const QString &text)
{
    putCount(text);
    emit changed();
}

void OrderLineEditor::setAmountChecked(bool checked)
{
    putAmountBox(checked);
    emit changed();
}

void OrderLineEditor::setPointChecked(bool checked)
{
    putPointBox(checked);
    emit changed();
}

void OrderLineEditor::setRemarkChecked(int index, bool checked)
{
    // Out-of-range indexes are ignored, and no changed() is emitted.
    if (index >= 0 && index < m_remarkChecked.size())
        m_remarkChecked[index] = checked;
}

void OrderLineEditor::gift()
{
    setDiscountText(QStringLiteral("0"));
}

void OrderLineEditor::increaseCount()
{
    // toInt fails on a count such as "2.5" and gives 0, so plus makes it "1".
    setCountText(QString::number(m_count.toInt() + 1));
}

void OrderLineEditor::decreaseCount()
{
    const int count = m_count.toInt();
    // Minus never goes below 1, and at 1 nothing is emitted.
    if (count > 1)
        setCountText(QString::number(count - 1));
}

void OrderLineEditor::stepDiscount(bool up)
{
    const int percent = m_discount.toInt();
    // Up from 95 or more lands on 100 (97 gives 100); down from 5 or less lands on 0.
    if (up)
        setDiscountText(percent > 94 ? FULL_PRICE : QString::number(percent + 5));
    else
        setDiscountText(percent < 6 ? QStringLiteral("0") : QString::number(percent - 5));
}

void OrderLineEditor::nudgeDiscount(bool up)
{
    const int percent = m_discount.toInt();
    // Single steps within 0 to 100; at either bound nothing changes and no changed() is emitted.
    if (up && percent < 100)
        setDiscountText(QString::number(percent + 1));
    else if (!up && percent > 0)
        setDiscountText(QString::number(percent - 1));
}

// --- OK ---

double OrderLineEditor::otherCartPoints() const
{
    // Sums every cart line except the first one whose JSON equals the original line; only one copy
    // is skipped, so an identical duplicate line still counts.
    double points = 0;
    bool skipped = false;
    const QJsonObject touched = m_original.toJsonObject();
    for (const OrderLineCreateRequest &line : m_cartLines) {
        if (!skipped && line.toJsonObject() == touched) {
            skipped = true; // the line being edited counts with its new points
            continue;
        }
        points += line.getPoint();
    }
    return points;
}

OrderLineEditor::OkResult OrderLineEditor::accept(
    const QString &customRemark, const CouponDefinition &coupon)
{
    // A coupon counts only when its id is non-zero and the coupon column shows.
    const bool couponChosen = idValue(coupon.getId()) != 0 && m_couponColumn;
    // One unit is taken off by whole counts: a weight would be stepped as if it were a count.
    if (couponChosen && !countsWhole())
        return OkResult::CouponNeedsWholeCount;
    // A coupon that appliesToLine rejects passes the whole-count check but is then treated as no
    // coupon.
    const bool useCoupon = couponChosen && Coupons::appliesToLine(coupon);

    // Snapshot of everything the steps below change, restored if the points check refuses.
    const QVector<OrderLineCreateRequest> linesBefore = m_lines;
    const QString countBefore = m_count;
    const QString amountBefore = m_amount;
    const QString pointBefore = m_point;
    if (useCoupon) {
        m_lines.append(Coupons::couponLine(lineZero(), coupon));
        putCount(QString::number(m_count.toInt() - 1));
    }

    OrderLineCreateRequest line = lineZero();
    if (!useCoupon) {
        // Without an applied coupon the coupon keys go, so an earlier coupon line becomes a plain
        // line.
        for (const char *key :
            { "promotionObjectId", "promotionObjectName", "promotionObjectType" })
            line.params.remove(QLatin1String(key));
    }

    // Any discount other than "100" is stored as a rate: "85" gives 0.85.
    if (m_discount != FULL_PRICE) {
        line.setEnableDiscount(true);
        line.setDiscountRate(m_discount.toDouble() / 100);
    } else {
        line.setEnableDiscount(false);
        line.setDiscountRate(1.0);
    }
    line.setUnitPrice(salePrice().toYuan());
    line.setQuantity(quantity());
    line.setAmount(Money::parseOrZero(m_amount).toYuan());
    line.setPoint(m_point.toDouble());
    m_lines[0] = line;

    // The member's points must cover every point line of the cart, this one as edited. A line
    // without points cannot make that worse, so it is never held up by the other lines.
    double points = 0;
    for (const OrderLineCreateRequest &edited : qAsConst(m_lines))
        points += edited.getPoint();
    // A member with 100 points, other cart lines worth 40 and this edit worth 70 is refused,
    // because 110 is more than 100.
    if (points > 0 && points + otherCartPoints() > m_member.getPoint()) {
        m_lines = linesBefore;
        m_count = countBefore;
        m_amount = amountBefore;
        m_point = pointBefore;
        return OkResult::NotEnoughPoints;
    }

    QVector<Requirement> chosen;
    for (int k = 0; k < m_presets.size(); ++k) {
        // value returns false for an index beyond the flags.
        if (m_remarkChecked.value(k))
            chosen.append(m_presets.at(k));
    }
    // Remarks are written only after the points check, so a refusal leaves them unwritten.
    writeRemarks(m_lines[0], chosen, customRemark);

    const OrderLineCreateRequest &result = m_lines.at(0);
    // A count line that shows 0 with no decimals is dropped; count 1 with a coupon leaves only the
    // coupon line.
    if (result.getPricingMethod() == QLatin1String("QUANTITY")
        && decimalText(result.getQuantity(), 0).toInt() == 0)
        m_lines.removeFirst();
    return OkResult::Accepted;
}

void OrderLineEditor::writeRemarks(
    OrderLineCreateRequest &line, const QVector<Requirement> &chosen, const QString &customRemark)
{
    QJsonArray ids;
    QJsonArray texts;
    for (const Requirement &remark : chosen) {
        ids.append(remark.getId());
        texts.append(remark.getName());
    }
    // Free text of only spaces adds nothing.
    const QString custom = customRemark.trimmed();
    if (!custom.isEmpty()) {
        ids.append(CUSTOM_REMARK_ID);
        texts.append(custom);
    }
    // ids and texts grow together, so either both are empty or neither is; removing both keys
    // clears any remarks the line carried.
    if (ids.isEmpty() || texts.isEmpty()) {
        line.params.remove(QStringLiteral("requirementIds"));
        line.params.remove(QStringLiteral("requirementStandard"));
        return;
    }
    line.setRequirementIds(jsonArrayToString(ids));
    line.setRequirementStandard(jsonArrayToString(texts));
}
