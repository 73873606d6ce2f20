/*
 * Reads and writes the current session's member level table. An unknown id yields a level built
 * from an empty JSON object.
 */
#include "session/memberlevels.h"

#include "session/PosSession.h"

void setMemberLevels(const QVector<MemberLevel> &levels)
{
    for (const MemberLevel &level : levels)
        PosSession::current().memberLevels.insert(level.getId(), level);
}

MemberLevel getMemberLevel(const QString &id)
{
    return PosSession::current().memberLevels.value(id, MemberLevel(QJsonObject()));
}

bool hasMemberLevel(const QString &id)
{
    return PosSession::current().memberLevels.contains(id);
}
