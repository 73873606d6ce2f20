#include "checkout/BillSummary.h"

#include "core/helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace BillSummary {

const QString ORDER_TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");

namespace {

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

Bucket bucketOf(const PaymentLineCreateRequest &line)
{
    static const QHash<QString, Bucket> byType {
        { QStringLiteral("DISCOUNT_BY_AMOUNT"), Discount },
        { QStringLiteral("TICKET"), Ticket },
        { QStringLiteral("POINT"), Point },
        { QStringLiteral("ROUND"), Round },
        { QStringLiteral("CASH"), Cash },
        { QStringLiteral("BANK"), Bank },
        { QStringLiteral("CARD"), Card },
        { QStringLiteral("MALL"), Mall },
        { QStringLiteral("TAKEOUT"), Takeout },
    };
    const QString type = line.getType();
    if (type == QLatin1String("THIRD_PAY")) {
        const QString method = line.getPaymentMethod();
        if (method == QLatin1String("ALIPAY"))
            return Alipay;
        if (method == QLatin1String("WECHAT"))
            return Wechat;
        return None;
    }
    return byType.value(type, None);
}

QString money(qint64 fen)
{
    return formatMoney(static_cast<double>(fen) / 100.0);
}

} // namespace

Figures figures(const OrderHeadCreateRequest &head, const PaymentHeadRecord &paymentHead,
    const QVector<PaymentLineCreateRequest> &paymentLines)
{
    // Summed in fen so that a refunded payment and its reversal cancel exactly.
    qint64 sums[None] = {};
    bool oddFound = false;
    double odd = 0;
    for (const PaymentLineCreateRequest &line : paymentLines) {
        const Bucket bucket = bucketOf(line);
        if (bucket != None)
            sums[bucket] += toFen(line.getAmount());
        const QJsonValue lineOdd = line.toJsonObject().value(QStringLiteral("oddAmount"));
        if (!oddFound && !lineOdd.isUndefined() && !lineOdd.isNull()) {
            oddFound = true;
            odd = line.getOddAmount();
        }
    }

    Figures result;
    result.total = formatMoney(head.getTotalAmount());
    result.preferential = money(sums[Point] + sums[Round] + sums[Ticket] + sums[Discount]);
    result.discount = money(sums[Discount]);
    result.ticket = money(sums[Ticket]);
    result.point = money(sums[Point]);
    if (paymentHead.hasPointUsed() && paymentHead.getPointUsed() > 0)
        result.point = QStringLiteral("[%1]积分")
                           .arg(static_cast<qint64>(std::trunc(paymentHead.getPointUsed())))
            + result.point;
    result.wipe = money(sums[Round]);
    result.pay = QStringLiteral("<span style='color:#55ff00;'>%1</span>")
                     .arg(money(sums[Card] + sums[Bank] + sums[Cash] + sums[Mall] + sums[Wechat]
                         + sums[Alipay]));
    result.bank = money(sums[Bank]);
    result.cash = money(sums[Cash]);
    result.card = money(sums[Card]);
    result.alipay = money(sums[Alipay]);
    result.wechat = money(sums[Wechat]);
    result.mall = money(sums[Mall]);
    result.takeout = money(sums[Takeout]);
    result.odd = formatMoney(odd);
    result.addPoint = QString::number(static_cast<qint64>(std::trunc(paymentHead.getAddPoint())));
    return result;
}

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
    const QString gap(5, QLatin1Char(' '));
    return { name, line.getQuantityText(2), formatMoney(line.getListPrice()),
        formatMoney(line.getUnitPrice()), formatMoney(line.getAmount()) + gap,
        formatMoney(line.getPoint()) + gap };
}

QStringList memberTexts(const NativeMember &member)
{
    const QJsonValue id = member.toJsonObject().value(QStringLiteral("id"));
    if (id.isUndefined() || id.isNull())
        return { QString(), QString(), QString() };
    return { QStringLiteral("%1[%2]").arg(member.getName(), member.getCardNumber()),
        QString::number(member.getRemainPoint(), 'f', 0), formatMoney(member.getRemainBalance()) };
}

TimeCheck checkOrderTime(const QDateTime &given, const QDateTime &edited)
{
    const qint64 days = edited.daysTo(given);
    if (days < -365 || days > 365)
        return TimeCheck::OutOfRange;
    if (edited.toString(ORDER_TIME_FORMAT) != given.toString(ORDER_TIME_FORMAT))
        return TimeCheck::Changed;
    return TimeCheck::Unchanged;
}

} // namespace BillSummary
