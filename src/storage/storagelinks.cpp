/*
 * Reads the database key through the deployment flag and the user id through the current session.
 */
#include "storage/storagelinks.h"

#include "core/deploy.h"
#include "session/PosSession.h"
#include "storage/posdb.h"

QString posDbKey()
{
    return isPosDbEncrypted() ? POS_DB_KEY : QString();
}

QString loggedInUserId()
{
    return PosSession::current().getPassport().getUserId();
}
