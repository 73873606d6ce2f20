/*
 * Registers the till's compiled-in resources and installs its logging message handler.
 */
#include "support/guilesssetup.h"

#include "core/logging.h"
#include "core/resources.h"

namespace TestSetup {

void initResources()
{
    posInitResources();
}

void logToDailyFile()
{
    qInstallMessageHandler(logMessageHandler);
}

} // namespace TestSetup
