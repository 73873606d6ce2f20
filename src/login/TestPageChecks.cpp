#include "login/TestPageChecks.h"

#include "login/NtpClock.h"
#include "login/PcLocation.h"
#include "login/UpdateCheck.h"

void runTestPageChecks(QObject *window)
{
    // The process is ending for the updater: nothing more to start.
    if (UpdateCheck::checkVersionOnce() == UpdateCheck::UpdaterStarted)
        return;
    startLocationQuery();
    startClockSetting(window);
}
