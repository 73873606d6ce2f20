/*
 * Reads a stored order content into the detail view's texts and lines. Amounts paid and discounted
 * come from PaymentSums over the stored payment lines, while totals, member data and line cells
 * are taken as stored text. Numbers go through number(), which turns any unparsable or non-finite
 * value into 0. rebuiltLine turns a stored line back into an order line for reprints and labels,
 * and hasLabelButton decides per line from the POS settings.
 */
#include "history/OrderDetail.h"

#include "core/helpers.h"
#include "history/PaymentSums.h"
#include "orders/ordercontent.h"

#include <QJsonArray>
#include <cmath>

namespace OrderDetail {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return JsonField::text(object, QLatin1String(key));
}

// Every number of the stored content is decimal text; anything else reads as 0.
double number(const QJsonObject &object, const char *key)
{
    bool ok = false;
    const double value = text(object, key).toDouble(&ok);
    // Non-finite values read as 0, so they never reach the formatted texts or the rebuilt lines.
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

Texts texts(const QJsonObject &order)
{
    const QJsonObject head = JsonField::object(order, QStringLiteral("orderHeadCreateRequest"));
    const QJsonObject paymentHead
        = JsonField::object(order, QStringLiteral("paymentHeadCreateRequest"));
    PaymentSums sums;
    sums.addStored(JsonField::array(order, QStringLiteral("paymentLineCreateRequestList")));

    using Id = PaymentKind::Id;
    Texts out;
    out.remarks = text(head, "summary");
    out.totalAmount = text(head, "revenueAmount");
    out.oddAmount = text(order, "oddAmount");
    out.discount = sums.of(Id::Discount).text();
    out.ticket = sums.of(Id::Ticket).text();
    out.wipe = sums.of(Id::Round).text();
    out.point = sums.of(Id::Point).text();
    const double pointUsed = number(paymentHead, "pointUsed");
    // Only whole points show: 0.9 points used add nothing, while 12.7 become "[12]积分" before the
    // sum.
    if (std::trunc(pointUsed) >= 1)
        out.point = QStringLiteral("[%1]积分").arg(static_cast<qint64>(pointUsed)) + out.point;
    out.prefeAmount = sums.discounts().text();
    out.payAmount
        = QStringLiteral("<span style='color:#55ff00;'>%1</span>").arg(sums.paidInMoney().text());
    out.bank = sums.of(Id::Bank).text();
    out.cash = sums.of(Id::Cash).text();
    out.card = sums.of(Id::Card).text();
    out.alipay = sums.of(Id::Alipay).text();
    out.wechat = sums.of(Id::Wechat).text();
    out.mall = sums.of(Id::Mall).text();
    out.takeout = sums.of(Id::Takeout).text();
    out.addPoint
        = QString::number(static_cast<qint64>(std::trunc(number(paymentHead, "addPoint"))));

    out.memberInfo
        = QStringLiteral("%1[%2]").arg(text(head, "memberName"), text(head, "memberNumber"));
    out.memberPoints = text(head, "memberRemainingPoint");
    out.memberBalance = text(head, "memberBalance");
    out.memberShown = !text(head, "memberId").isEmpty();
    // A head without a "type" differs from "RETURN", so the return button shows.
    out.returnShown = head.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("RETURN"));
    return out;
}

QString nameText(const QJsonObject &storedLine)
{
    QString name = text(storedLine, "itemName");
    const QString specCode = text(storedLine, "specCode");
    if (!specCode.isEmpty())
        name = QStringLiteral("%1[%2]").arg(name, specCode);
    // A gift mark wins over a promotion mark, and either mark goes before the spec suffix too.
    if (JsonField::boolean(storedLine, QStringLiteral("isGift")))
        name.prepend(QStringLiteral("[赠]"));
    else if (JsonField::boolean(storedLine, QStringLiteral("isPromotionObject")))
        name.prepend(QStringLiteral("[促]"));
    const QString requirements = text(storedLine, "requirementStandard");
    if (!requirements.isEmpty()) {
        QStringList parts;
        // The requirements are stored as JSON array text, and each element's string is joined with
        // commas.
        for (const QJsonValue &part : stringToJsonArray(requirements))
            parts.append(part.toString());
        name += QStringLiteral(" [") + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return name;
}

QString unitPriceText(const QJsonObject &storedLine)
{
    const double quantity = number(storedLine, "quantity");
    // A line of quantity 0 has no price per unit to work out: its own unit price stands in.
    const double price = quantity == 0.0 ? number(storedLine, "unitPrice")
                                         : number(storedLine, "amount") / quantity;
    return QString::number(price, 'f', 2);
}

QString amountText(const QJsonObject &storedLine)
{
    // The five trailing blanks pad the cell; the amount itself stays the stored text and is not
    // reformatted.
    return text(storedLine, "amount") + QString(5, QLatin1Char(' '));
}

OrderLineCreateRequest rebuiltLine(const QJsonObject &stored)
{
    OrderLineCreateRequest line;
    // The amounts are taken from the stored numbers, not recomputed from quantity and price.
    line.setAmount(number(stored, "amount"));
    line.setDiscountRate(number(stored, "discountRate"));
    line.setListPrice(number(stored, "listPrice"));
    line.setQuantity(number(stored, "quantity"));
    line.setUnitPrice(number(stored, "unitPrice"));
    line.setEnableDiscount(JsonField::boolean(stored, QStringLiteral("enableDiscount")));
    for (const char *key : { "itemId", "itemName", "itemNumber", "itemUom", "productId",
             "requirementIds", "requirementStandard", "categoryId" })
        line.params.insert(QLatin1String(key), text(stored, key));
    line.params.insert(QStringLiteral("short_name"), text(stored, "shortName"));
    // A weighed line must print its weight, not the weight rounded to a count.
    line.setPricingMethod(storedPricingMethod(stored.value(QStringLiteral("quantity"))));
    return line;
}

bool hasLabelButton(const OrderLineCreateRequest &line, const PosConfig &settings)
{
    if (!settings.getIsEnableLabelPrint())
        return false;
    const QStringList categories = settings.getNativeLabelPrint().getCategoryIdList();
    // A line whose category id is empty still matches when the list is empty.
    return categories.isEmpty() || categories.contains(line.getCategoryId());
}

} // namespace OrderDetail
