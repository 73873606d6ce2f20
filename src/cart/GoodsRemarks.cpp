/*
 * Reads the preset remark list from the settings table and keeps a chosen list of {"id", "name"}
 * objects, testing and toggling entries by id. It also computes a wrapped row index for moving
 * through a list of rows.
 */
#include "cart/GoodsRemarks.h"

#include "storage/PosSettingTable.h"

#include <QJsonObject>

namespace GoodsRemarks {

QJsonArray presetList()
{
    PosSettingTable table;
    return table.getArray(QStringLiteral("remarks"));
}

bool isChosen(const QJsonArray &chosen, const QString &id)
{
    for (const QJsonValue &entry : chosen) {
        if (entry.toObject().value(QLatin1String("id")).toString() == id)
            return true;
    }
    return false;
}

bool toggle(QJsonArray &chosen, const QString &id, const QString &name)
{
    const QJsonObject remark { { QStringLiteral("id"), id }, { QStringLiteral("name"), name } };
    // contains compares whole objects, so an entry with the same id but another name is not found,
    // and a second entry with that id is appended.
    if (!chosen.contains(remark)) {
        chosen.append(remark);
        return true;
    }
    // Walking backwards keeps the remaining indexes valid while entries are removed, and it
    // removes every entry with the id, not only the equal one.
    for (int i = chosen.size() - 1; i >= 0; --i) {
        if (chosen.at(i).toObject().value(QLatin1String("id")).toString() == id)
            chosen.removeAt(i);
    }
    return false;
}

int wrappedRow(int current, int count, bool down)
{
    if (count <= 0)
        return -1;
    // Any out-of-range current row, including -1, starts at an end of the list.
    if (current < 0 || current >= count)
        return down ? 0 : count - 1;
    // Adding count before subtracting keeps the left side non-negative: row 0 of 4 going up gives
    // (0 + 4 - 1) % 4 = 3.
    return down ? (current + 1) % count : (current + count - 1) % count;
}

} // namespace GoodsRemarks
