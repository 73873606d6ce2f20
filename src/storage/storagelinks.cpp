#include "storage/storagelinks.h"

#include "app/POS_App.h"
#include "app/globals.h"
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
