/*
 * Defines the session globals with their starting values; the card-number state starts at -1, not
 * asked yet.
 */
#include "session/session.h"

bool UPDATE_CHECK_ENABLED = true;
bool UPDATE_CHECK_DONE = false;
bool SYSTEM_CLOCK_SET = false;
bool NETWORK_UP = false;
QString LOCATION_REGION_ID;
QString LOCATION_CITY_ID;

const int QUANTITY_DECIMALS = 2;

QMap<QString, MemberLevel> MEMBER_LEVELS;
QMap<QString, MemberSourceType> MEMBER_SOURCE_TYPES;
PointRule POINT_RULE_CACHE;
RechargeRule RECHARGE_RULE_CACHE;
int nextCardNumberState = -1;
QList<Clerk> CLERK_LIST;
