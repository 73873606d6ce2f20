// The coupon side of a shop on a FakeCloud: issued coupons that
// "api.pos.promotion.couponEntity.find" looks up by number, as the cloud does. A request for one
// number ("ids", a JSON array) answers
// {"result": [...]} with every stored coupon of that "id" (none, one, or more when two were stored
// under one number); "isAvailable" must be true. Failures are arranged on the cloud itself
// (failWithErrors(FakeCoupons::FIND_METHOD, ...)).
//
//     FakeCoupons coupons(cloud);
//     coupons.add(QJsonObject { { "id", "6001" }, { "couponDefinitionId", "31" } });
#pragma once

#include <QJsonObject>
#include <QString>
#include <memory>

class FakeCloud;

class FakeCoupons
{
public:
    static const QString FIND_METHOD;

    explicit FakeCoupons(FakeCloud &cloud);

    // Stores one issued coupon ("id", "couponDefinitionId", ...).
    void add(const QJsonObject &coupon);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
