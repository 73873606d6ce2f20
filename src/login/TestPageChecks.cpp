#include "login/TestPageChecks.h"

#include "login/NtpClock.h"
#include "login/PcLocation.h"
#include "login/UpdateCheck.h"

void runTestPageChecks(QObject *window)
{
    UpdateCheck::checkVersionOnce(window, [window](UpdateCheck::Outcome outcome) {
        // The process is ending for the updater: nothing more to start.
        if (outcome == UpdateCheck::UpdaterStarted)
            return;
        startLocationQuery();
        startClockSetting(window);
    });
}
