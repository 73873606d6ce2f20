// Cart lines for the line editor's tests: goods records of the three purchase modes and the lines
// the scanner makes of them, and a member with points.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

#include <QJsonObject>
#include <QString>

namespace LineFixtures {

// Goods records of the purchase modes: "money" (money only, 10.00), "points" (30 points only),
// "mixed" (10.00, or 50 points, or 4.50 and 20 points together).
ItemForRetail goodsRecord(const QString &mode);

// A cart line "拿铁" (item 1001) at list price 10.00 as the scanner makes it: bought with money,
// or for points alone on "points" goods. pricing is "QUANTITY" or "WEIGHT".
OrderLineCreateRequest cartLine(const QString &mode = QStringLiteral("money"), double quantity = 1,
    const QString &pricing = QStringLiteral("QUANTITY"));

// A member with id "88", the points and the level.
NativeMember member(double points = 1000, const QJsonObject &level = QJsonObject());

} // namespace LineFixtures
