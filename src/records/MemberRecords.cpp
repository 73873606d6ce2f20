/*
 * Implements the member's coupon-list accessors, the keyword filter over a search reply, and the
 * reading of a transaction-password reply. Both coupon setters write the same "couponEntityList"
 * key: the set form skips an empty list, while the replace form writes whatever it gets.
 */
#include "records/MemberRecords.h"

#include "records/MemberRequests.h"

QVector<CouponEntity> NativeMember::getCouponEntityList() const
{
    return CouponEntity::fromJsonArray(
        JsonField::array(fields(), QStringLiteral("couponEntityList")));
}

void NativeMember::setCouponEntityList(const QVector<CouponEntity> &coupons)
{
    // Returning here leaves the key untouched, so a record without a coupon list still has none.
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
        // An empty keyword is contained in every string, so it keeps every member.
        if (member.getMobilePhone().contains(keyword) || member.getCardNumber().contains(keyword))
            kept.append(member);
    }
    return kept;
}

TransactionPasswordVerifyRequest::Verdict TransactionPasswordVerifyRequest::judge(
    int code, const QString &errorMessage, const QJsonObject &response)
{
    if (code == 0) {
        // A success counts only in its own shape: a reply without a true or false answer says
        // nothing, least of all that the member has no password.
        const QJsonValue result = response.value(QStringLiteral("verifyResult"));
        if (!result.isBool())
            return Verdict::Unknown;
        return result.toBool() ? Verdict::Accepted : Verdict::Refused;
    }
    // Code -1 with any other message stays Unknown.
    if (code == -1 && errorMessage == wrongPasswordMessage())
        return Verdict::Refused;
    return Verdict::Unknown;
}
