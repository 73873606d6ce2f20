/*
 * Builds the order line requests declared in OrderRecords.h. Both line constructors set the
 * request method and then make sure the line has an id. A new line also gets its selling defaults,
 * and POS_Order moves in the parts it is given.
 */
#include "records/OrderRecords.h"

#include "core/helpers.h"
#include "core/ids.h"

OrderLineRequestBase::OrderLineRequestBase()
    : ApiRequest(QString())
{
    method = methodName();
    ensureId();
}

OrderLineRequestBase::OrderLineRequestBase(const QJsonObject &object)
    : ApiRequest(object)
{
    method = methodName();
    ensureId();
}

// Runs after params is filled, so a line rebuilt from JSON keeps a non-zero id it already carries;
// only an id that reads as zero is replaced.
void OrderLineRequestBase::ensureId()
{
    const QString key = QStringLiteral("id");
    if (idValue(JsonField::text(params, key)) == 0)
        params.insert(key, newIdText());
}

OrderLineCreateRequest::OrderLineCreateRequest()
{
    setEnableDiscount(false);
    setDiscountRate(1.0);
    setPricingMethod(QStringLiteral("QUANTITY"));
    setPricingQom(1.0);
}

QString OrderLineCreateRequest::getQuantityText(int decimals) const
{
    // Only an exact "QUANTITY" counts as sold by count. For example, a "WEIGHT" line with decimals
    // 3 shows three decimals.
    const bool byCount = getPricingMethod() == QLatin1String("QUANTITY");
    return decimalText(getQuantity(), byCount ? 0 : decimals);
}

POS_Order::POS_Order(OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines)
    : orderHead(std::move(head))
    , orderLines(std::move(lines))
{ }

// The two-part constructor leaves the payment head and payment lines default-built.
POS_Order::POS_Order(OrderHeadCreateRequest head, QVector<OrderLineCreateRequest> lines,
    PaymentHeadRecord paymentHead, QVector<PaymentLineCreateRequest> paymentLines)
    : orderHead(std::move(head))
    , orderLines(std::move(lines))
    , paymentHead(std::move(paymentHead))
    , paymentLines(std::move(paymentLines))
{ }
