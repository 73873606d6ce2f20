// What a held order keeps of the cart, and the held-order number the cashier last picked. A held
// order keeps its lines (with their prices) and its member, not its order head. No widgets; GUI
// thread.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QString>
#include <QVector>
#include <optional>

namespace HeldOrderContent {

// The compact JSON array of the lines in cart order, each marked "isPrinted" true (so that it is
// not printed again or merged with new scans once taken back); a line without "id" gets a new id.
QString linesText(const QVector<OrderLineCreateRequest> &lines);
// The lines of such a text, in stored order; none when it is no JSON array.
QVector<OrderLineCreateRequest> lines(const QString &text);
// The member's compact JSON text when it has a non-empty "id"; a null text otherwise.
QString memberText(const NativeMember &member);
// The member of such a text; an empty record when it is null or no JSON object.
NativeMember member(const QString &text);

// The number the cashier types for a held order: empty gives 0, "0" the picked number, digits
// their value. Anything else ("1.5", "1.") is no held-order number: none.
std::optional<qint64> numberFromEntry(const QString &entry, qint64 picked);

// The held-order number last shown in the held-order list (0: none), for the whole process: the
// hold step offers it and uses it for "0".
qint64 pickedHeldOrderNumber();
void setPickedHeldOrderNumber(qint64 number);

} // namespace HeldOrderContent
