/*
 * A process-wide set of claimed referenceIds, each entered by claim and left by release, which
 * also signals release; isInFlight reads the same set.
 */
#include "orders/OrderUploadInFlight.h"

OrderUploadInFlight *OrderUploadInFlight::instance()
{
    // Lives as long as the process; made on the GUI thread by its first user.
    static OrderUploadInFlight *registry = new OrderUploadInFlight;
    return registry;
}

bool OrderUploadInFlight::claim(const QString &referenceId)
{
    // An empty id is never claimed, so it can never be released either.
    if (referenceId.isEmpty())
        return false;
    QSet<QString> &claimed = instance()->m_claimed;
    if (claimed.contains(referenceId))
        return false;
    claimed.insert(referenceId);
    return true;
}

void OrderUploadInFlight::release(const QString &referenceId)
{
    OrderUploadInFlight *registry = instance();
    // The signal fires only when the id was in the set, so a second release of the same id emits
    // nothing.
    if (registry->m_claimed.remove(referenceId))
        emit registry->released(referenceId);
}

bool OrderUploadInFlight::isInFlight(const QString &referenceId)
{
    return instance()->m_claimed.contains(referenceId);
}
