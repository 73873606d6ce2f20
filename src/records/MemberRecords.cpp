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

QVector<NativeMember> membersMatching(const QJsonArray &result, const QString &keyword)
{
    QVector<NativeMember> kept;
    for (const QJsonValue &value : result) {
        const NativeMember member(value.toObject());
        if (member.getMobilePhone().contains(keyword) || member.getCardNumber().contains(keyword))
            kept.append(member);
    }
    return kept;
}
