#include "storage/storagelinks.h"

#include "core/deploy.h"
#include "session/POS_App.h"
#include "storage/posdb.h"

QString posDbKey()
{
    return isPosDbEncrypted() ? POS_DB_KEY : QString();
}

QString loggedInUserId()
{
    const POS_App *app = POS_App::instance();
    return app ? app->getPassport().getUserId() : QString();
}
