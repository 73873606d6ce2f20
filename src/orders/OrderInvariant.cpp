/*
 * Decides whether an order may be stored, by checking one figure at a time in a fixed sequence and
 * returning only the first breach found. The sequence is: each line's quantity and prices, the
 * head totals, the line sum against those totals, the payment head's figures, the payment lines,
 * and finally the payment sums. figureBreach handles range and type, signBreach handles the sign,
 * and sumBreach compares two Money values. figures and figureText render the same fields as text
 * for the log, and checkAndLog combines the check with that log entry.
 */
#include "orders/OrderInvariant.h"

#include "core/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cmath>
#include <tuple>

namespace OrderInvariant {

QString figureText(const QJsonValue &value)
{
    // Numbers print with up to 15 significant digits; strings are quoted and cut to 40 characters.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isString())
        return QLatin1Char('"') + value.toString().left(40) + QLatin1Char('"');
    // Any other JSON value is serialised inside a one-element array, and the surrounding brackets
    // are stripped; for example, true becomes "[true]" and then "true".
    const QByteArray json = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2)).left(40);
}

namespace {

// 9999999999 fen divided by 100 gives 99999999.99 yuan, so the bound can be compared against the
// yuan doubles that records hold.
const double MAX_AMOUNT_YUAN = double(MAX_AMOUNT_FEN) / 100.0;

// A figure of a record that is absent or null reads as 0; anything but a number is wrong.
std::optional<Breach> figureBreach(
    const QJsonObject &fields, const QString &key, const QString &figure, bool (*inBounds)(double))
{
    const QJsonValue value = fields.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A number that is NaN, infinite or too large fails the check, and so does any non-number such
    // as a string.
    if (value.isDouble() && inBounds(value.toDouble()))
        return std::nullopt;
    return Breach { figure, figureText(value) + QStringLiteral(" 超出范围") };
}

enum class Sign { NotNegative, NotPositive };

// A figure that is present has the sign the order allows. Amounts count in whole fen, as
// everywhere (a rounding rest below half a fen is 0); quantities as they stand.
std::optional<Breach> signBreach(const QJsonObject &fields, const QString &key,
    const QString &figure, Sign sign, bool amount = true)
{
    const QJsonValue value = fields.value(key);
    // check always runs figureBreach before this on the same key, so a value that is not a double
    // has already been judged.
    if (!value.isDouble())
        return std::nullopt; // absent, or already refused as no number
    // An amount is rounded to fen before its sign is tested, so -0.004 yuan becomes 0 fen and
    // passes NotNegative.
    const double number
        = amount ? double(Money::fromYuan(value.toDouble()).fen()) : value.toDouble();
    if (sign == Sign::NotNegative ? number >= 0 : number <= 0)
        return std::nullopt;
    return Breach { figure,
        figureText(value)
            + (sign == Sign::NotNegative ? QStringLiteral(" 不应为负数")
                                         : QStringLiteral(" 退货不应为正数")) };
}

std::optional<Breach> sumBreach(const QString &figure, Money stated, Money sum, const QString &of)
{
    // The comparison is exact, in whole fen; the detail shows the stated value first, then the
    // label of the sum and the sum itself.
    if (stated == sum)
        return std::nullopt;
    return Breach { figure,
        stated.text() + QStringLiteral(", ") + of + QStringLiteral(" ") + sum.text() };
}

const QStringList &paymentHeadKeys()
{
    static const QStringList keys { QStringLiteral("totalAmount"), QStringLiteral("cashAmount"),
        QStringLiteral("bankAmount"), QStringLiteral("cardAmount"), QStringLiteral("mallAmount"),
        QStringLiteral("thirdpayAmount"), QStringLiteral("takeoutAmount"),
        QStringLiteral("otherAmount"), QStringLiteral("ticketAmount"),
        QStringLiteral("pointAmount"), QStringLiteral("discountAmount") };
    return keys;
}

} // namespace

bool amountInBounds(double yuan)
{
    return std::isfinite(yuan) && std::fabs(yuan) <= MAX_AMOUNT_YUAN;
}

bool quantityInBounds(double quantity)
{
    return std::isfinite(quantity) && std::fabs(quantity) <= MAX_QUANTITY;
}

QString Breach::text() const
{
    return QStringLiteral("订单金额有误, 订单未保存: %1 %2").arg(figure, detail);
}

QString Breach::message() const
{
    return text() + QStringLiteral("\n请取消后重新结账！");
}

std::optional<Breach> check(const Order &order)
{
    // A return flips the allowed sign of quantities, line amounts and head totals.
    const bool isReturn = order.head.getType() == QLatin1String("RETURN");
    const Sign sign = isReturn ? Sign::NotPositive : Sign::NotNegative;
    // The lines first: a wrong head total usually comes from a wrong line.
    Money lineSum;
    // Lines are checked in their stored order, and row numbers count from 1, so the first bad line
    // is the one reported.
    for (int i = 0; i < order.lines.size(); ++i) {
        const QJsonObject &line = order.lines.at(i).params;
        const QString row = QStringLiteral("第%1行商品").arg(i + 1);
        const QString quantity = row + QStringLiteral("数量");
        if (auto breach
            = figureBreach(line, QStringLiteral("quantity"), quantity, quantityInBounds))
            return breach;
        if (auto breach = signBreach(line, QStringLiteral("quantity"), quantity, sign, false))
            return breach;
        // Prices may never be negative, even on a return; only the line amount follows the order's
        // sign.
        for (const auto &[key, figure, figureSign] :
            { std::tuple<QString, QString, Sign> {
                  QStringLiteral("listPrice"), QStringLiteral("原价"), Sign::NotNegative },
                { QStringLiteral("unitPrice"), QStringLiteral("售价"), Sign::NotNegative },
                { QStringLiteral("amount"), QStringLiteral("金额"), sign } }) {
            if (auto breach = figureBreach(line, key, row + figure, amountInBounds))
                return breach;
            if (auto breach = signBreach(line, key, row + figure, figureSign))
                return breach;
        }
        // The line is added to lineSum only after its own figures have passed, through the
        // record's getAmount rounded to fen.
        lineSum += Money::fromYuan(order.lines.at(i).getAmount());
    }
    const QJsonObject &head = order.head.params;
    // Head totals are range- and sign-checked before any sum is compared, so an out-of-range total
    // is reported as such rather than as a mismatch.
    for (const auto &[key, figure] :
        { std::pair<QString, QString> {
              QStringLiteral("revenueAmount"), QStringLiteral("订单应收金额") },
            { QStringLiteral("totalAmount"), QStringLiteral("订单合计金额") } }) {
        if (auto breach = figureBreach(head, key, figure, amountInBounds))
            return breach;
        if (auto breach = signBreach(head, key, figure, sign))
            return breach;
    }
    const QString linesTotal = QStringLiteral("商品行合计");
    // A return's revenueAmount leaves out part of what it returns, so only the payments are
    // compared with it.
    if (!isReturn) {
        if (auto breach = sumBreach(
                QStringLiteral("订单应收金额"), order.head.getRevenueAmount(), lineSum, linesTotal))
            return breach;
    }
    // A head without totalAmount skips this comparison.
    if (order.head.hasTotalAmount()) {
        if (auto breach = sumBreach(
                QStringLiteral("订单合计金额"), order.head.getTotalAmount(), lineSum, linesTotal))
            return breach;
    }

    const QJsonObject &paymentHead = order.paymentHead.params;
    // Payment head figures get only the range check; no sign applies to them.
    for (const QString &key : paymentHeadKeys()) {
        if (auto breach
            = figureBreach(paymentHead, key, QStringLiteral("支付汇总 ") + key, amountInBounds))
            return breach;
    }
    Money paid;
    // Each payment line is range-checked before its amount is added, so paid contains only figures
    // within bounds.
    for (int i = 0; i < order.paymentLines.size(); ++i) {
        const PaymentLineCreateRequest &line = order.paymentLines.at(i);
        if (auto breach = figureBreach(line.params, QStringLiteral("amount"),
                QStringLiteral("第%1笔支付金额").arg(i + 1), amountInBounds))
            return breach;
        paid += line.getAmount();
    }
    // What a takeaway platform paid over the order: an "otherAmount" of the sign opposite to the
    // order's, outside the payment lines.
    if (order.takeaway) {
        const Money other = order.paymentHead.getOtherAmount();
        // Only an otherAmount opposite in sign to the order is added; for example, a sale with
        // otherAmount -5.00 adds -5.00 to paid, while +5.00 adds nothing.
        if (isReturn ? other.isPositive() : other.isNegative())
            paid += other;
    }
    // The payment head total is compared first, then the same paid sum is compared with the amount
    // due.
    if (auto breach = sumBreach(QStringLiteral("支付合计金额"), order.paymentHead.getTotalAmount(),
            paid, QStringLiteral("支付行合计")))
        return breach;
    return sumBreach(QStringLiteral("支付合计金额"), paid, order.head.getRevenueAmount(),
        QStringLiteral("订单应收"));
}

QString figures(const Order &order)
{
    // Every field is shown through figureText, so an absent or malformed value is logged as it is
    // rather than being refused.
    const auto number = [](const QJsonObject &fields, const QString &key) {
        return figureText(fields.value(key));
    };
    QStringList parts;
    parts << QStringLiteral("应收 %1, 合计 %2")
                 .arg(number(order.head.params, QStringLiteral("revenueAmount")),
                     number(order.head.params, QStringLiteral("totalAmount")));
    for (int i = 0; i < order.lines.size(); ++i) {
        const QJsonObject &line = order.lines.at(i).params;
        parts << QStringLiteral("行%1 %2: 数量 %3, 原价 %4, 售价 %5, 金额 %6")
                     .arg(i + 1)
                     .arg(order.lines.at(i).getItemId(), number(line, QStringLiteral("quantity")),
                         number(line, QStringLiteral("listPrice")),
                         number(line, QStringLiteral("unitPrice")),
                         number(line, QStringLiteral("amount")));
    }
    parts << QStringLiteral("支付合计 %1")
                 .arg(number(order.paymentHead.params, QStringLiteral("totalAmount")));
    for (int i = 0; i < order.paymentLines.size(); ++i) {
        const PaymentLineCreateRequest &line = order.paymentLines.at(i);
        parts << QStringLiteral("支付%1 %2: %3")
                     .arg(i + 1)
                     .arg(line.getType(), number(line.params, QStringLiteral("amount")));
    }
    // The head, each line, the payment total and each payment are joined into a single log line.
    return parts.join(QStringLiteral("; "));
}

std::optional<Breach> checkAndLog(const Order &order, const QString &orderId)
{
    std::optional<Breach> breach = check(order);
    // Only a breach is logged; an order that passes writes nothing.
    if (breach)
        POS_LOG(QStringLiteral("订单%1金额有误, 未保存: %2 %3; 订单金额: ")
                    .arg(orderId, breach->figure, breach->detail)
            + figures(order));
    return breach;
}

} // namespace OrderInvariant
