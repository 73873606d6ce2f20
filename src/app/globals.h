// Process-wide values: fixed texts, session values filled by start-up and the login, and caches.
// Everything here is written on the GUI thread only and has no lock.
#pragma once

#include "api/LoginRecords.h"
#include "api/MemberRecords.h"

#include <QJsonObject>
#include <QLibrary>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>

class QWidget;

// Right codes checked by the client.
extern const QString RIGHT_ORDER_RETURN; // "pos.client.order_return"
extern const QString RIGHT_MEMBER_LEVEL_SET; // "pos.member.level.set"

// The self-closing notice reads and changes these through its static accessors.
extern QString NOTICE_STYLE_NAME; // "RURORARE"
extern QSize NOTICE_SIZE; // 300 x 160

// Key of the encrypted "pos.db". Not a compiled-in secret: start-up replaces it with the
// installation setting (see deploy.h) before the database is prepared; this is only its default.
extern QString POS_DB_KEY;

// SQL texts with placeholders that their users replace or bind.
extern const QString PICTURE_URL_UPDATE_SQL;
extern const QString ITEM_NAMES_BY_IDS_SQL;
extern const QString ITEMS_BY_PARENT_CATEGORY_SQL;
extern const QString ITEMS_BY_CATEGORY_SQL;

// Mail sent to the shop when a takeaway order names an item number the catalogue lacks.
// Placeholders: $toName, $shopName, $itemNumber, $date.
extern const QString MISSING_ITEM_MAIL_HTML;

// Decimals of the quantity of a line that is not priced by "QUANTITY". Nothing writes it.
extern const int QUANTITY_DECIMALS;

// The UHF RFID reader's library, bound to its file name and loaded on demand.
extern QLibrary UHF_READER_LIBRARY;

// Session values (empty or false until set).
extern QString API_ENV_NAME;
extern QString API_ROUTER_URL;
extern bool UPDATE_CHECK_ENABLED; // cleared by "/NOUPDATE"
extern bool UPDATE_CHECK_DONE; // the update check has run in this process
extern bool SYSTEM_CLOCK_SET; // a time server's answer has been applied to the PC clock
extern QString APP_VERSION;
extern bool NETWORK_UP;
// The sales screen, once it exists: dialogs that end while it is open activate it again so that it
// takes the keyboard back.
extern QPointer<QWidget> REACTIVATION_WINDOW;
extern QString LOCATION_REGION_ID;
extern QString LOCATION_CITY_ID;

// Caches and shared objects.
extern QMap<quint64, QByteArray> PINYIN_TABLE;
extern QMap<QString, MemberLevel> MEMBER_LEVELS; // by level id
extern QMap<QString, MemberSourceType> MEMBER_SOURCE_TYPES; // by source-type id
extern PointRule POINT_RULE_CACHE;
extern RechargeRule RECHARGE_RULE_CACHE;
extern QJsonObject POS_SETTINGS_OBJECT; // "pos2.config"
extern QJsonObject DEVICE_SETTINGS_OBJECT; // "pos.config"
extern QList<Clerk> CLERK_LIST;
