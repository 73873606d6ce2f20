// The preset goods remarks (less sugar, extra milk, ...) that a cashier ticks for one goods line:
// the list kept in POS_SETTING under 'remarks' and the chosen remarks, both JSON arrays of
// {"id", "name"} objects. No widgets.
#pragma once

#include <QJsonArray>
#include <QString>

namespace GoodsRemarks {

// The preset list in display order; empty when the row is missing or holds no JSON array.
QJsonArray presetList();

// Whether a chosen entry has this id (as text).
bool isChosen(const QJsonArray &chosen, const QString &id);

// Ticks or unticks a remark: when an entry equal to {"id", "name"} is chosen, every entry with
// that id goes; otherwise the entry is appended. Returns whether it is chosen afterwards.
bool toggle(QJsonArray &chosen, const QString &id, const QString &name);

// The row after (down) or before the current one in a list of count rows, wrapping around; from
// no current row (-1) down goes to the first and up to the last. -1 for an empty list.
int wrappedRow(int current, int count, bool down);

} // namespace GoodsRemarks
