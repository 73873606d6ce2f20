#include "support/heldorderfixtures.h"

#include "orders/HeldOrderContent.h"
#include "storage/PosTables.h"

namespace HeldOrderFixtures {

bool hold(qint64 number, const QString &userId, const QString &shift,
    const QVector<OrderLineCreateRequest> &lines, const NativeMember &member)
{
    HeldOrderRow row;
    row.orderNumber = number;
    row.userId = userId;
    row.shiftType = shift;
    row.memberContent = HeldOrderContent::memberText(member);
    row.content = HeldOrderContent::linesText(lines);
    bool used = false;
    return PosGuadanTable().insertHeld(row, &used) && !used;
}

} // namespace HeldOrderFixtures
