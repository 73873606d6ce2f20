// The coupon-number entry shared by the two coupon dialogs: the cloud lookup in its waiting dialog
// and carrying out what the lookup decided. The decisions themselves are Coupons' (no widgets).
#pragma once

#include "api/CloudResult.h"
#include "cart/Coupons.h"

#include <QJsonArray>
#include <QList>
#include <QVector>
#include <functional>

class QLineEdit;
class QPushButton;

namespace CouponEntry {

// The name of the coupon buttons' property that holds their coupon.
extern const char COUPON_PROPERTY[];

// Looks the entry's number up in the cloud ("优惠券查询中……"); a failure stays on screen until the
// cashier closes it.
CloudResult find(const QLineEdit *entry);

// The coupons the buttons hold, in button order.
QVector<CouponDefinition> shownCoupons(const QList<QPushButton *> &buttons);

// Carries the lookup out on the entry: empties it, shows the message, or adds the checked button.
void apply(const Coupons::Lookup &lookup, QLineEdit *entry,
    const std::function<void(const CouponDefinition &)> &addCheckedButton);

} // namespace CouponEntry
