/*
 * Builds one remote log record from the current session's passport, the adjustable clock and the
 * program version, then hands its method and JSON object to POS_Http::postWithoutWaiting, so the
 * caller never waits and never sees a result.
 */
#include "api/ServerLog.h"

#include "api/POS_Http.h"
#include "core/clock.h"
#include "core/version.h"
#include "records/LoginRecords.h"
#include "session/PosSession.h"

#include <QCoreApplication>

void postServerLog(const QString &businessData, const QString &businessType)
{
    // While offline the record is dropped, not kept for later.
    if (!PosSession::current().isNetworkUp())
        return;

    const PosSession &session = PosSession::current();
    const Passport passport = session.getPassport();
    LogCreateRequest record;
    record.setLogLevel(QStringLiteral("INFORMATION"));
    record.setLogType(QStringLiteral("INFORMATION"));
    record.setLogTime(PosClock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    record.setLogSource(QStringLiteral("POS_CLIENT_") + appFileVersion());
    record.setBusinessType(businessType);
    record.setUserId(passport.getUserId());
    record.setTenantId(passport.getTenantId());
    record.setBusinessData(businessData);

    POS_Http::postWithoutWaiting(record.method, record.toJsonObject());
}
