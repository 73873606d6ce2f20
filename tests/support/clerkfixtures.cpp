/*
 * Gives the session terminal 12 of shop 31 before starting the fake cloud; reset restores router
 * mode, clears failures and requests, and makes a new clerk store.
 */
#include "support/clerkfixtures.h"

#include "session/POS_App.h"

bool ClerkCloud::start()
{
    POS_App::instance()->setPosDetail(
        PosDetail(QJsonObject { { "pos", QJsonObject { { "id", "12" }, { "shopId", "31" } } } }));
    return cloud.start();
}

void ClerkCloud::reset()
{
    cloud.useAsRouter();
    cloud.clearFailures();
    cloud.clearRequests();
    clerks = std::make_unique<FakeClerks>(cloud);
}
