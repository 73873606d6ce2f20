/*
 * Sums a sale's payment lines by payment kind into the figures the bill summary shows, and builds
 * the summary's other texts: the points and money-taken labels, the columns of one order line, the
 * member panel and the order-time judgement. Each payment line goes to one bucket through
 * PaymentKinds::ofLine. The bucket values index a Money array whose length is the None value. The
 * change is taken from the payment lines themselves, not from the payment head. The text helpers
 * read only their argument and share no state.
 */
#include "checkout/BillSummary.h"

#include "core/helpers.h"
#include "orders/PaymentKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace BillSummary {

const QString ORDER_TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

namespace {

// The order of these values is the index into the sums array in figures; None must stay last,
// because it is both the array's length and the bucket of lines that get no figure.
enum Bucket {
    Discount,
    Ticket,
    Point,
    Round,
    Cash,
    Bank,
    Card,
    Mall,
    Takeout,
    Alipay,
    Wechat,
    None
};

// A line whose kind PaymentKinds cannot name falls to None, as does the Other kind; the return
// after the switch covers an id outside the listed cases.
Bucket bucketOf(const PaymentLineCreateRequest &line)
{
    const PaymentKind *kind = PaymentKinds::ofLine(line);
    if (!kind)
        return None;
    switch (kind->id) {
    case PaymentKind::Id::Discount:
        return Discount;
    case PaymentKind::Id::Ticket:
        return Ticket;
    case PaymentKind::Id::Point:
        return Point;
    case PaymentKind::Id::Round:
        return Round;
    case PaymentKind::Id::Cash:
        return Cash;
    case PaymentKind::Id::Bank:
        return Bank;
    case PaymentKind::Id::Card:
        return Card;
    case PaymentKind::Id::Mall:
        return Mall;
    case PaymentKind::Id::Takeout:
        return Takeout;
    case PaymentKind::Id::Alipay:
        return Alipay;
    case PaymentKind::Id::Wechat:
        return Wechat;
    case PaymentKind::Id::Other:
        return None; // the summary has no figure for other accounts
    }
    return None;
}

} // namespace

Figures figures(const OrderHeadCreateRequest &head, const PaymentHeadRecord &paymentHead,
    const QVector<PaymentLineCreateRequest> &paymentLines)
{
    // Money, so that a refunded payment and its reversal cancel exactly.
    Money sums[None] = {};
    // The change comes from the first line whose JSON has an "oddAmount" that is present and not
    // null, even when it is zero; later lines are not read. Example: lines with "oddAmount" null,
    // 2.00 and 5.00 give odd 2.00.
    bool oddFound = false;
    Money odd;
    for (const PaymentLineCreateRequest &line : paymentLines) {
        const Bucket bucket = bucketOf(line);
        // A line in the None bucket adds to no figure but is still checked for the change below.
        if (bucket != None)
            sums[bucket] += line.getAmount();
        const QJsonValue lineOdd = line.toJsonObject().value(QStringLiteral("oddAmount"));
        if (!oddFound && !lineOdd.isUndefined() && !lineOdd.isNull()) {
            oddFound = true;
            odd = line.getOddAmount();
        }
    }

    Figures result;
    result.total = head.getTotalAmount();
    // Example: discount 3.00, ticket 10.00, point 5.00 and round 0.40 give preferential 18.40.
    result.preferential = sums[Point] + sums[Round] + sums[Ticket] + sums[Discount];
    result.discount = sums[Discount];
    result.ticket = sums[Ticket];
    result.point = sums[Point];
    // pointsUsed stays empty unless the head has a positive "pointUsed"; fractions are cut, so
    // 12.9 points show as 12.
    if (paymentHead.hasPointUsed() && paymentHead.getPointUsed() > 0)
        result.pointsUsed = static_cast<qint64>(std::trunc(paymentHead.getPointUsed()));
    result.wipe = sums[Round];
    // Takeout and the None bucket are left out of pay; takeout keeps its own figure below.
    result.pay = sums[Card] + sums[Bank] + sums[Cash] + sums[Mall] + sums[Wechat] + sums[Alipay];
    result.bank = sums[Bank];
    result.cash = sums[Cash];
    result.card = sums[Card];
    result.alipay = sums[Alipay];
    result.wechat = sums[Wechat];
    result.mall = sums[Mall];
    result.takeout = sums[Takeout];
    result.odd = odd;
    // Cut toward zero: 7.8 earned points give 7.
    result.addPoint = static_cast<qint64>(std::trunc(paymentHead.getAddPoint()));
    return result;
}

QString pointText(const Figures &figures)
{
    const QString amount = figures.point.text();
    // With pointsUsed 200 the label is "[200]积分" followed by the point amount's text; without it,
    // the amount's text alone.
    return figures.pointsUsed ? QStringLiteral("[%1]积分").arg(*figures.pointsUsed) + amount
                              : amount;
}

QString payText(const Figures &figures)
{
    return QStringLiteral("<span style='color:#55ff00;'>%1</span>").arg(figures.pay.text());
}

// requirementStandard is read as a JSON array whose entries are joined by commas in brackets after
// the name: "Tea" with ["hot","large"] gives "Tea [hot,large]". The gift mark takes precedence
// over the promotion mark, so a line flagged as both shows only "[赠]".
QStringList lineRow(const OrderLineCreateRequest &line)
{
    QString name = line.getItemName();
    const QString options = line.getRequirementStandard();
    if (!options.isEmpty()) {
        QStringList parts;
        for (const QJsonValue &value : QJsonDocument::fromJson(options.toUtf8()).array())
            parts << value.toVariant().toString();
        name += QStringLiteral(" [") + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (line.getIsGift())
        name.prepend(QStringLiteral("[赠]"));
    else if (line.getIsPromotionObject())
        name.prepend(QStringLiteral("[促]"));
    // The five spaces pad the amount and point columns on the right.
    const QString gap(5, QLatin1Char(' '));
    return { name, line.getQuantityText(2), formatMoney(line.getListPrice()),
        formatMoney(line.getUnitPrice()), formatMoney(line.getAmount()) + gap,
        formatMoney(line.getPoint()) + gap };
}

QStringList memberTexts(const NativeMember &member)
{
    // Only a missing or null "id" counts as no member; any other id value, even an empty text,
    // fills the panel.
    const QJsonValue id = member.toJsonObject().value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull())
        return { QString(), QString(), QString() };
    // The remaining points are shown with no decimals, rounded by QString::number.
    return { QStringLiteral("%1[%2]").arg(member.getName(), member.getCardNumber()),
        QString::number(member.getRemainPoint(), 'f', 0), member.getRemainBalance().text() };
}

TimeCheck checkOrderTime(const QDateTime &given, const QDateTime &edited)
{
    // daysTo counts the days from the edited time to the given one, so a move of 400 days in
    // either direction is OutOfRange.
    const qint64 days = edited.daysTo(given);
    if (days < -365 || days > 365)
        return TimeCheck::OutOfRange;
    // The two times are compared in ORDER_TIME_FORMAT, to the second: a move of three minutes is
    // Changed, while a difference of milliseconds alone is Unchanged.
    if (edited.toString(ORDER_TIME_FORMAT) != given.toString(ORDER_TIME_FORMAT))
        return TimeCheck::Changed;
    return TimeCheck::Unchanged;
}

} // namespace BillSummary
