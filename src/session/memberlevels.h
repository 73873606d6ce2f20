// The member level table (the session's memberLevels): level id to level record, filled by the
// member form and the member log-in, read by the sales screen's pricing. Entries are added or
// replaced, never removed. GUI thread.
#pragma once

#include "records/MemberRecords.h"

#include <QVector>

// Stores each level under its "id" text, replacing an entry with the same id.
void setMemberLevels(const QVector<MemberLevel> &levels);
// The level stored under the id; an empty record for an id the table does not hold. The table is
// left as it was, so a level the cloud adds later is fetched when a member of it logs in.
MemberLevel getMemberLevel(const QString &id);
bool hasMemberLevel(const QString &id);
