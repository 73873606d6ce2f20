// Member prices: which of a line's five member prices a member level selects, and whether a line
// is priced at one of them. Amounts are compared in whole fen.
#pragma once

#include "records/MemberRecords.h"
#include "records/OrderRecords.h"

// The line's "memberPrice1".."memberPrice5" chosen by the level's "memberPrice" text "1".."5"
// exactly; 0 for any other text.
double getMemberPrice(MemberLevel level, OrderLineCreateRequest line);

// The level prices by member price and the line's non-zero unit price equals one of its member
// prices to the fen.
bool isMemberPriceLine(MemberLevel level, OrderLineCreateRequest line);
