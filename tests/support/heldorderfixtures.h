// Held orders written into POS_GUADAN as holding leaves them, for the tests of the held-order list
// and of taking orders back.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>

namespace HeldOrderFixtures {

// One held order of the cashier (user id) and shift with the lines and, when it has an "id", the
// member; false when it was not stored (the number is held already, or the database failed).
bool hold(qint64 number, const QString &userId, const QString &shift,
    const QVector<OrderLineCreateRequest> &lines, const NativeMember &member = NativeMember());

// A sample order held as above: 可乐<number> at 3.50 twice and 薯片 at 9.99 once, with a member of
// that id ("会员<id>") when one is given.
bool holdSample(qint64 number, const QString &userId, const QString &shift,
    const QString &memberId = QString());

} // namespace HeldOrderFixtures
