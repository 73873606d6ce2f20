#include "session/memberlevels.h"

#include "session/session.h"

void setMemberLevels(const QVector<MemberLevel> &levels)
{
    for (const MemberLevel &level : levels)
        MEMBER_LEVELS.insert(level.getId(), level);
}

MemberLevel getMemberLevel(const QString &id)
{
    return MEMBER_LEVELS.value(id, MemberLevel(QJsonObject()));
}

bool hasMemberLevel(const QString &id)
{
    return MEMBER_LEVELS.contains(id);
}
