/*
 * Builds coupon test data: a CouponDefinition made from cloud-style JSON, the JSON of an issued
 * coupon linked to its definition, a short text for a coupon button's state, and a helper that
 * types into a dialog's number entry and presses Enter.
 */
#include "support/couponfixtures.h"

#include "cart/Coupons.h"

#include <QLineEdit>
#include <QtTest>

namespace CouponFixtures {

CouponDefinition definition(
    const QString &id, const QString &belongType, const QString &profitType, double quantity)
{
    return CouponDefinition(QJsonObject { { "id", id }, { "name", QStringLiteral("券") + id },
        { "belongType", belongType }, { "profitType", profitType },
        { "profitQuantity", quantity } });
}

QJsonObject entity(const QString &id, const QString &definitionId)
{
    return QJsonObject { { "id", id }, { "couponDefinitionId", definitionId } };
}

QString describe(const CouponDefinition &coupon, bool checked)
{
    QString name = coupon.getId();
    if (Coupons::hasEntity(coupon))
        name += QLatin1Char('+') + Coupons::entity(coupon).getId();
    if (checked)
        name += QLatin1Char('!');
    return name;
}

void enterNumber(QWidget *dialog, const QString &number)
{
    auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("ledt_input"));
    // On failure QVERIFY returns only from this helper, so the calling test keeps running unless
    // it checks for a failure afterwards.
    QVERIFY(entry && entry->isVisible());
    entry->setFocus();
    entry->setText(number);
    QTest::keyClick(entry, Qt::Key_Return);
}

} // namespace CouponFixtures
