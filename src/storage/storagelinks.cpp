#include "storage/storagelinks.h"

#include "app/POS_App.h"
#include "platform/platform.h"

QString posDbPath()
{
    return Platform::exeDirectory() + QStringLiteral("/pos.db");
}

QString posDbKey()
{
    return QString();
}

QString loggedInUserId()
{
    const POS_App *app = POS_App::instance();
    return app ? app->getPassport().getUserId() : QString();
}
