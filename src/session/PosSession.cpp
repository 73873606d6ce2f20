#include "session/PosSession.h"

#include "core/ids.h"

namespace {

PosSession *current = nullptr;

} // namespace

PosSession::PosSession()
    : previous(current)
{
    current = this;
}

PosSession::~PosSession()
{
    if (current == this)
        current = previous;
    setIdTerminalId(current ? current->posDetail.getPos().getId() : QString());
}

PosSession *PosSession::instance()
{
    return current;
}

void PosSession::setPosDetail(PosDetail value)
{
    posDetail = std::move(value);
    setIdTerminalId(posDetail.getPos().getId());
}

void PosSession::setCouponDefinitions(QVector<CouponDefinition> definitions)
{
    couponDefinitions = std::move(definitions);
    couponDefinitionIndex.clear();
    for (const CouponDefinition &definition : qAsConst(couponDefinitions)) {
        const QString id = definition.getId();
        if (idValue(id) != 0)
            couponDefinitionIndex.insert(id, definition);
    }
}

CouponDefinition PosSession::getCouponDefinition(const QString &id) const
{
    return couponDefinitionIndex.value(id, CouponDefinition());
}
