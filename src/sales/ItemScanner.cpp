/*
 * Builds cart lines from goods rows, whose columns are read as JSON text, and from scanned codes,
 * without changing the cart. scanItem refuses everything while the order uses a coupon, splits a
 * scale label with readScaleLabel, looks the number up, prices the single matching row with
 * addOrderLine and then applies the label's weight or amount. addOrderLine reads only the points
 * the cart has already used, so a new line never spends points that other lines have taken. The
 * search calls only trim the text before handing it to the goods queries.
 */
#include "sales/ItemScanner.h"

#include "config/PosConfig.h"
#include "core/helpers.h"
#include "core/ids.h"
#include "orders/memberprice.h"
#include "records/GoodsRecords.h"
#include "storage/goodsqueries.h"

namespace {

QString rowText(const QJsonObject &row, const char *column)
{
    return JsonField::text(row, QLatin1String(column));
}

// Goods rows hold numbers as text; empty or other text reads 0.
double rowNumber(const QJsonObject &row, const char *column)
{
    return rowText(row, column).toDouble();
}

// A field of a scale label: its digits as a whole number; anything else (a sign, a letter, a
// field cut short to nothing) reads 0.
qint64 labelField(const QString &field)
{
    // An empty field, or any field with a non-digit, reads 0: "00125" gives 125, while "-12" and
    // "1a" give 0.
    if (field.isEmpty())
        return 0;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return field.toLongLong();
}

bool isMember(const NativeMember &member)
{
    return !member.getId().isEmpty();
}

// A member with a real id, as the points purchases and the level discount require.
bool isNumberedMember(const NativeMember &member)
{
    return idValue(member.getId()) != 0;
}

} // namespace

ItemScanner::ItemScanner(const CartModel &cart)
    : m_cart(cart)
{ }

OrderLineCreateRequest ItemScanner::addOrderLine(
    const QJsonObject &row, const NativeMember &member) const
{
    OrderLineCreateRequest line;
    const ItemForRetail item = itemFromRow(row);

    if (item.hasSpecCode())
        line.setSpecCode(item.getSpecCode());
    if (item.hasSpecName())
        line.setSpecName(item.getSpecName());
    // Any pricing method other than WEIGHT, including an empty one, becomes QUANTITY.
    line.setPricingMethod(item.getPricingMethod() == QLatin1String("WEIGHT")
            ? QStringLiteral("WEIGHT")
            : QStringLiteral("QUANTITY"));
    line.setItemForRetail(item);

    line.setMemberPrice1(rowNumber(row, "MEMBER_PRICE1"));
    line.setMemberPrice2(rowNumber(row, "MEMBER_PRICE2"));
    line.setMemberPrice3(rowNumber(row, "MEMBER_PRICE3"));
    line.setMemberPrice4(rowNumber(row, "MEMBER_PRICE4"));
    line.setMemberPrice5(rowNumber(row, "MEMBER_PRICE5"));
    // The line starts undiscounted; only the level discount below sets a rate and enables it.
    line.setDiscountRate(1.0);
    line.setEnableDiscount(false);
    line.setItemId(rowText(row, "ITEM_ID"));
    line.setItemName(rowText(row, "NAME"));
    line.setItemNumber(rowText(row, "NUMBER"));
    line.setItemUom(rowText(row, "UOM"));
    line.setListPrice(rowNumber(row, "UNIT_PRICE"));
    line.setProductId(rowText(row, "PRODUCT_ID"));
    // One piece; for a scale label, applyScaleLabel replaces the quantity.
    line.setQuantity(1);
    // The slips read the short name under this key.
    line.params.insert(QStringLiteral("short_name"), rowText(row, "SHORT_NAME"));
    line.setCategoryId(rowText(row, "ITEM_CATEGORY_ID"));
    line.setBottomDiscount(rowNumber(row, "BOTTOM_DISCOUNT"));

    // Points the member still has free once the cart's point lines are paid.
    const double freePoints = member.getPoint() - m_cart.usedPointsTotal();
    // Sells for points (and money) when the goods allow it and the member's free points cover it.
    const auto soldForPoints = [&](bool allowed, int points, double money) {
        // Example: a member with 500 points, 300 already spent on the cart's point lines, and
        // goods at 250 gives roundToInt(200 - 250) = -50, so the points sale is refused and the
        // mix sale is tried. Point and price fields are written only on success, so a failed try
        // leaves the line as it was.
        if (!allowed || !isNumberedMember(member) || roundToInt(freePoints - points) < 0)
            return false;
        line.setListPoint(points);
        line.setUnitPoint(points);
        line.setUnitPrice(money);
        return true;
    };

    // Goods sold for money take the retail price, replaced by the member's level price only when
    // that price is above zero, so a missing member price keeps the retail one.
    if (item.getEnableAmountBuy()) {
        line.setUnitPrice(item.getRetailPrice());
        if (isMember(member)) {
            const double memberPrice = getMemberPrice(member.getLevel(), line);
            if (Money::fromYuan(memberPrice).isPositive())
                line.setUnitPrice(memberPrice);
        }
    } else if (!soldForPoints(item.getEnablePointBuy(), item.getPointBuyValue(), 0.0)
        && !soldForPoints(item.getEnableMixBuy(), item.getMixBuyPoint(), item.getMixBuyAmount())) {
        QString reason = QStringLiteral("该商品不能购买！");
        // The reason tells goods that could have been sold for points (the member is short of
        // points, or there is no member) from goods that cannot be sold in any way.
        if (item.getEnableMixBuy() || item.getEnablePointBuy())
            reason = isMember(member) ? QStringLiteral("会员积分不足, 不能购买该商品！")
                                      : QStringLiteral("该商品只允许会员购买！");
        line = OrderLineCreateRequest();
        line.setErrorCode(reason);
    }

    // One piece, so the amount is the unit price and the point cost is the unit points.
    line.setAmount(line.getUnitPrice());
    line.setPoint(line.getUnitPoint());

    const MemberLevel level = member.getLevel();
    if (isNumberedMember(member) && level.hasDiscountRate()
        && level.getPricingMethod() == QLatin1String("DISCOUNT_RATE")) {
        // The level's rate is a percentage: 90 gives 0.9, so a list price of 10.00 becomes 9.00
        // and the amount is recomputed from it.
        const double rate = level.getDiscountRate() * 0.01;
        // Only where no member price took effect and nothing is paid with points.
        if (line.listPriceToFen() == line.unitPriceToFen() && line.getPoint() == 0.0) {
            line.setRoundedUnitPrice(line.getListPrice() * rate);
            line.setDiscountRate(rate);
            line.setEnableDiscount(true);
            line.setAmount(line.priceAmount());
        }
    }
    return line;
}

ScanResult ItemScanner::scanItem(
    const QString &code, const NativeMember &member, bool orderUsesCoupon) const
{
    ScanResult result;
    // Checked before any lookup, so no line is built for an order that may not change.
    if (orderUsesCoupon) {
        result.outcome = ScanResult::CouponLocked;
        result.text = SalesTexts::couponLocked;
        return result;
    }

    const ScaleLabel label = readScaleLabel(code, getPosConfig());
    // For a scale label this is the five item-number characters after the sign; otherwise it is
    // the whole code.
    const GoodsRows rows = readItemsByNumber(label.number);
    if (rows.isEmpty()) {
        result.outcome = ScanResult::NotFound;
        result.text = SalesTexts::noSuchNumber;
        return result;
    }
    if (rows.size() > 1) {
        result.outcome = ScanResult::Duplicate;
        result.text = SalesTexts::duplicateNumber;
        return result;
    }

    // The object of the one row that becomes a cart line.
    const QJsonObject row = rows.first().object();
    OrderLineCreateRequest line = addOrderLine(row, member);
    // A refused line has no item id; what is shown is the general cannotBuy text, not the line's
    // errorCode.
    if (idValue(line.getItemId()) == 0) {
        result.outcome = ScanResult::Refused;
        result.text = SalesTexts::cannotBuy;
        return result;
    }
    // The label is applied after pricing, so its amount and weight work on the member's unit
    // price.
    if (label.isScaleCode) {
        const QString refusal = applyScaleLabel(line, label);
        if (!refusal.isEmpty()) {
            result.outcome = ScanResult::Refused;
            result.text = refusal;
            return result;
        }
    }
    result.outcome = ScanResult::Accepted;
    result.line = line;
    result.text = QStringLiteral("提示：%1 [%2]").arg(rowText(row, "NAME"), rowText(row, "NUMBER"));
    return result;
}

QJsonArray ItemScanner::searchItems(const QString &text, int limit) const
{
    return searchItemsByText(text.trimmed(), limit);
}

void ItemScanner::searchItems(const QString &text, int limit, QObject *context,
    const std::function<void(const QJsonArray &rows)> &found) const
{
    searchItemsByText(text.trimmed(), limit, context, found);
}

bool ItemScanner::checkEan13(const QString &code)
{
    if (code.isEmpty())
        return false;
    // A non-digit counts 0 instead of failing the check.
    const auto digit = [](QChar c) { return c.isDigit() ? c.digitValue() : 0; };
    int sum = 0;
    // The weights alternate 1, 3 from the left over every character but the last, and the check
    // passes when that sum plus the last digit is a multiple of 10. Example: "19" gives 1 + 9 = 10
    // and passes, "12" gives 1 + 2 = 3 and fails, and a single "0" passes.
    for (int i = 0; i < code.size() - 1; ++i)
        sum += digit(code.at(i)) * (i % 2 == 0 ? 1 : 3);
    return (digit(code.at(code.size() - 1)) + sum) % 10 == 0;
}

ScaleLabel ItemScanner::readScaleLabel(const QString &code, const PosConfig &settings)
{
    ScaleLabel label;
    label.number = code;
    // A code is a label only when the scale is enabled, its first two characters are the sign and
    // its check digit holds; otherwise it is looked up whole.
    if (!settings.getIsEnableSteelyard() || code.left(2) != settings.getSteelyardCodeSign()
        || !checkEan13(code))
        return label;

    label.isScaleCode = true;
    // Layout: two sign characters, then the item number from position 2, then fields starting at
    // positions 7 and 12, each up to five characters.
    label.number = code.mid(2, 5);
    // The second field is read last, so it wins when both have one type.
    const auto readField = [&label](const QString &type, const QString &field) {
        if (type == QLatin1String("WEIGHT")) {
            label.hasWeight = true;
            label.weight = double(labelField(field));
        } else if (type == QLatin1String("AMOUNT")) {
            label.hasAmount = true;
            // The amount field is in fen, so "01250" reads 12.50 yuan.
            label.amount = Money::fromFen(labelField(field));
        }
    };
    readField(settings.getSteelyardCodeFirst5Type(), code.mid(7, 5));
    readField(settings.getSteelyardCodeSecond5Type(), code.mid(12, 5));
    return label;
}

QString ItemScanner::applyScaleLabel(OrderLineCreateRequest &line, const ScaleLabel &label)
{
    const double unitPrice = line.getUnitPrice();
    const double labelAmount = label.amount.toYuan();
    // With both fields, the label's amount and weight stand and the unit price is derived: 12.50
    // over a weight of 5 gives 2.50. A weight of 0 is refused because the division would have no
    // divisor.
    if (label.hasAmount && label.hasWeight) {
        if (label.weight == 0.0)
            return SalesTexts::labelWithoutWeight;
        line.setAmount(labelAmount);
        line.setQuantity(label.weight);
        line.setRoundedUnitPrice(labelAmount / label.weight);
        line.setAmountFromLabel(true);
    } else if (label.hasAmount) {
        if (line.unitPriceToFen().isZero())
            return SalesTexts::labelWithoutPrice;
        line.setAmount(labelAmount);
        line.setQuantity(labelAmount / unitPrice);
        line.setAmountFromLabel(true);
    } else if (label.hasWeight) {
        line.setAmount(unitPrice * label.weight);
        line.setQuantity(label.weight);
    }
    // A label with neither field type set leaves the line as addOrderLine priced it.
    return QString();
}
