#include "records/MemberRecords.h"

QVector<CouponEntity> NativeMember::getCouponEntityList() const
{
    return CouponEntity::fromJsonArray(
        JsonField::array(fields(), QStringLiteral("couponEntityList")));
}

void NativeMember::setCouponEntityList(const QVector<CouponEntity> &coupons)
{
    if (coupons.isEmpty())
        return;
    fields().insert(QStringLiteral("couponEntityList"), JsonField::fromRecordList(coupons));
}

void NativeMember::replaceCouponEntityList(const QVector<CouponEntity> &coupons)
{
    fields().insert(QStringLiteral("couponEntityList"), JsonField::fromRecordList(coupons));
}
