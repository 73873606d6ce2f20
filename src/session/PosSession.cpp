/*
 * Keeps a stack of live sessions, linked through each one's previous pointer, with the newest as
 * current. A process with none falls back to a static unlisted session. Setting the terminal
 * record, or ending a listed session, also hands a terminal id to the record-id generator.
 */
#include "session/PosSession.h"

#include "core/ids.h"

namespace {

PosSession *currentSession = nullptr;

} // namespace

PosSession::PosSession()
    : previous(currentSession)
{
    currentSession = this;
}

PosSession::PosSession(Unlisted)
    : listed(false)
{ }

PosSession::~PosSession()
{
    if (!listed)
        return;
    if (currentSession == this)
        currentSession = previous;
    setIdTerminalId(currentSession ? currentSession->posDetail.getPos().getId() : QString());
}

PosSession &PosSession::current()
{
    if (currentSession)
        return *currentSession;
    // Built unlisted, so its destructor at process end neither pops the stack nor touches the
    // terminal id.
    static PosSession own { Unlisted() };
    return own;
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
