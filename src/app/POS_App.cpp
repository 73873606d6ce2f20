/*
 * Application object holding the coupon definitions, with an id index that is rebuilt on each set
 * for lookups.
 */
#include "app/POS_App.h"

#include "app/ids.h"

POS_App::POS_App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

POS_App::~POS_App() = default;

bool POS_App::eventFilter(QObject *, QEvent *)
{
    return false;
}

void POS_App::setCouponDefinitions(QVector<CouponDefinition> definitions)
{
    couponDefinitions = std::move(definitions);
    couponDefinitionIndex.clear();
    for (const CouponDefinition &definition : qAsConst(couponDefinitions)) {
        const QString id = definition.getId();
        // Ids whose idValue is 0 stay out of the index, so looking them up gives a
        // default-constructed CouponDefinition.
        if (idValue(id) != 0)
            couponDefinitionIndex.insert(id, definition);
    }
}

CouponDefinition POS_App::getCouponDefinition(const QString &id) const
{
    return couponDefinitionIndex.value(id, CouponDefinition());
}
