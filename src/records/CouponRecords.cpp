/*
 * Reads the coupon definition's profit type upper-cased and writes it back unchanged, and turns an
 * int id into unsigned decimal text.
 */
#include "records/CouponRecords.h"

QString CouponDefinition::getProfitType() const
{
    return JsonField::text(fields(), QStringLiteral("profitType")).toUpper();
}

void CouponDefinition::setProfitType(const QString &value)
{
    fields().insert(QStringLiteral("profitType"), value);
}

QString idToString(int value)
{
    return QString::number(quint64(qint64(value)));
}
