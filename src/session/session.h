// Session values: what start-up, the login and the sales screen learn while the till runs, and the
// caches other parts fill and read. Empty or false until set. Written on the GUI thread only and
// read anywhere afterwards; nothing here has a lock.
#pragma once

#include "records/LoginRecords.h"
#include "records/MemberRecords.h"

#include <QList>
#include <QMap>
#include <QString>

// Cleared by "/NOUPDATE".
extern bool UPDATE_CHECK_ENABLED;
// The update check has run in this process.
extern bool UPDATE_CHECK_DONE;
// A time server's answer has been applied to the PC clock.
extern bool SYSTEM_CLOCK_SET;
// The cloud answered the last network test (the login's checks, then the sales screen's).
extern bool NETWORK_UP;
// The PC's region and city by its address, for member registration.
extern QString LOCATION_REGION_ID;
extern QString LOCATION_CITY_ID;

// Decimals of the quantity of a line that is not priced by "QUANTITY". Nothing writes it.
extern const int QUANTITY_DECIMALS;

// Caches the member and sales-screen parts fill.
extern QMap<QString, MemberLevel> MEMBER_LEVELS; // by level id
extern QMap<QString, MemberSourceType> MEMBER_SOURCE_TYPES; // by source-type id
extern PointRule POINT_RULE_CACHE;
extern RechargeRule RECHARGE_RULE_CACHE;
// The cloud's next member card number: -1 not asked yet, 1 handed out (the member form shows it
// and a creation takes it), 0 answered without one.
extern int nextCardNumberState;
extern QList<Clerk> CLERK_LIST;
