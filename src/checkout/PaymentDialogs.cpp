#include "checkout/PaymentDialogs.h"

namespace {

PaymentDialogs::Factory &installedFactory()
{
    static PaymentDialogs::Factory factory;
    return factory;
}

} // namespace

PaymentDialogs::~PaymentDialogs() = default;

std::optional<PaymentDialogs::Vouchers> PaymentDialogs::payGroup(const QString &amountDue)
{
    Q_UNUSED(amountDue)
    return std::nullopt;
}

std::optional<PaymentDialogs::Points> PaymentDialogs::payPoint(const QString &freePoints,
    const QString &amountDue, const QString &ruleAmount, const QString &rulePoints,
    const QString &maxPercent)
{
    Q_UNUSED(freePoints)
    Q_UNUSED(amountDue)
    Q_UNUSED(ruleAmount)
    Q_UNUSED(rulePoints)
    Q_UNUSED(maxPercent)
    return std::nullopt;
}

std::unique_ptr<PaymentDialogs> PaymentDialogs::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<PaymentDialogs>();
}

void PaymentDialogs::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
