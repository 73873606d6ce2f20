/*
 * Maps a payment type to the payment methods its lines may carry.
 */
#include "records/PaymentRecords.h"

QStringList paymentMethodsForType(const QString &type)
{
    static const QStringList ownMethod { "CASH", "BANK", "CARD", "MALL", "OTHER", "TAKEOUT" };
    static const QStringList noMethod { "POINT", "TICKET", "DISCOUNT_BY_AMOUNT", "ROUND" };
    if (ownMethod.contains(type))
        return { type };
    // Third-party pay goes through either wallet.
    if (type == QLatin1String("THIRD_PAY"))
        return { QStringLiteral("ALIPAY"), QStringLiteral("WECHAT") };
    if (noMethod.contains(type))
        return { QStringLiteral("NONE") };
    // A type in none of these lists gets no methods.
    return {};
}
