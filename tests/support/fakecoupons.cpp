/*
 * Serves the coupon find method from coupons stored by add: the constructor installs a cloud
 * handler that shares the coupon list with this object, so coupons added later are found too.
 */
#include "support/fakecoupons.h"

#include "support/fakecloud.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>

const QString FakeCoupons::FIND_METHOD = QStringLiteral("api.pos.promotion.couponEntity.find");

struct FakeCoupons::State
{
    QVector<QJsonObject> coupons;
};

FakeCoupons::FakeCoupons(FakeCloud &cloud)
    : m_state(std::make_shared<State>())
{
    // The handler holds its own reference to the list, so the list outlives this object for as
    // long as the cloud keeps the handler.
    const std::shared_ptr<State> state = m_state;
    cloud.setHandler(FIND_METHOD, [state](const FakeCloud::Request &request) -> QJsonValue {
        if (request.param(QStringLiteral("isAvailable")) != QLatin1String("true"))
            return FakeCloud::errorsReply(QStringLiteral("isAvailable 参数错误"));
        const QJsonArray ids
            = QJsonDocument::fromJson(request.param(QStringLiteral("ids")).toUtf8()).array();
        QJsonArray found;
        // An "ids" text that is not a JSON array gives an empty result; each requested id collects
        // every match in turn, so repeated ids repeat coupons.
        for (const QJsonValue &id : ids) {
            for (const QJsonObject &coupon : qAsConst(state->coupons)) {
                if (coupon.value(QStringLiteral("id")).toString() == id.toString())
                    found.append(coupon);
            }
        }
        return QJsonObject { { QStringLiteral("result"), found } };
    });
}

void FakeCoupons::add(const QJsonObject &coupon)
{
    m_state->coupons.append(coupon);
}
