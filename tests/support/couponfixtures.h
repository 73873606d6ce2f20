// Coupons for the coupon tests: definitions and issued coupons in the cloud's JSON, a short name
// for a coupon button ("5+501!" = definition 5 with issued coupon 501, checked), and typing a
// number into a coupon dialog's number entry.
#pragma once

#include "records/CouponRecords.h"

#include <QJsonObject>
#include <QString>

class QWidget;

namespace CouponFixtures {

// "券<id>" of the kind and benefit.
CouponDefinition definition(
    const QString &id, const QString &belongType, const QString &profitType, double quantity = 10);
QJsonObject entity(const QString &id, const QString &definitionId);

// "<definition id>", "+<issued coupon id>" when one is attached, "!" when checked.
QString describe(const CouponDefinition &coupon, bool checked);

// Types the number into the dialog's "ledt_input" and presses Enter there.
void enterNumber(QWidget *dialog, const QString &number);

} // namespace CouponFixtures
