/*
 * Defines the process-wide constants, session values and caches declared in globals.h. They are
 * namespace-scope objects built during static initialisation, before main runs. Their construction
 * order against such objects in other files is not fixed, so another file's static initialiser
 * must not read them. Only the texts are const; the rest is reassigned at run time.
 */
#include "app/globals.h"

const QString RIGHT_ORDER_RETURN = QStringLiteral("pos.client.order_return");
const QString RIGHT_MEMBER_LEVEL_SET = QStringLiteral("pos.member.level.set");

QString NOTICE_STYLE_NAME = QStringLiteral("RURORARE");
QSize NOTICE_SIZE(300, 160);

// Not const so that start-up can overwrite it; code that opens the database before that would use
// this default.
QString POS_DB_KEY = QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");

// #content# takes the CASE branches, WHEN picture id THEN address, and #condition# the picture ids
// separated by commas. With no ELSE, an id listed in #condition# but missing from the branches
// gets PICTURE_URL set to NULL.
const QString PICTURE_URL_UPDATE_SQL = QStringLiteral(
    "UPDATE POS_ITEM SET PICTURE_URL = CASE PICTURE_ID #content# END WHERE PICTURE_ID IN "
    "(#condition#)");

// #str_id_list# is replaced as text, not bound. GROUP BY i.NAME returns one row per distinct name,
// so two items with the same name give a single id.
const QString ITEM_NAMES_BY_IDS_SQL = QStringLiteral(
    "select i.ID, i.NAME from POS_ITEM i left join POS_ITEM_CATEGORY ic on i.ID = ic.ITEM_ID "
    "left join POS_CATEGORY c on ic.CATEGORY_ID = c.ID where i.ID in (#str_id_list#) GROUP BY "
    "i.NAME ORDER BY c.ID");

// Binds three values in order: the parent category id, then the offset and the row count (the
// LIMIT offset, count form). Offset 40 and count 20 return rows 41 to 60. Sorting on ORDER_INDEX
// IS NULL only puts rows with an index before rows without one; it does not order them by the
// index itself.
const QString ITEMS_BY_PARENT_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[ID] AS ITEM_CATEGORY_ID, C.[PARENT_ID], I.[NAME],UNIT_PRICE, "
    "SHORT_NAME, NUMBER, PRODUCT_ID, UOM ,TAGCOLOR,TAGWORD,TAGWORDBACKCOLOR ,MEMBER_PRICE1, "
    "MEMBER_PRICE2, MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, "
    "PRICING_METHOD, PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,"
    "POINT_BUY_VALUE,ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID INNER JOIN POS_CATEGORY C "
    "ON IC.[CATEGORY_ID] = C.ID WHERE C.[PARENT_ID] = ? ORDER BY IC.ORDER_INDEX is NULL ASC "
    "LIMIT ?, ?");

// Same three bindings, but matches the item's own category instead of its parent, and also returns
// BOTTOM_DISCOUNT.
const QString ITEMS_BY_CATEGORY_SQL = QStringLiteral(
    "SELECT I.ID AS ITEM_ID, IC.[CATEGORY_ID] AS ITEM_CATEGORY_ID, NAME,UNIT_PRICE, SHORT_NAME, "
    "NUMBER, PRODUCT_ID, UOM,TAGCOLOR,TAGWORD, TAGWORDBACKCOLOR ,MEMBER_PRICE1, MEMBER_PRICE2, "
    "MEMBER_PRICE3, MEMBER_PRICE4, MEMBER_PRICE5, PICTURE_ID, PICTURE_URL, PRICING_METHOD, "
    "PRICING_UOM, PRICING_QOM ,SPEC_CODE,MIX_BUY_AMOUNT,MIX_BUY_POINT,POINT_BUY_VALUE,"
    "ENABLE_POINT_BUY,ENABLE_AMOUNT_BUY,ENABLE_MIX_BUY, BOTTOM_DISCOUNT, SPEC_NAME FROM "
    "POS_ITEM_CATEGORY IC INNER JOIN POS_ITEM I ON IC.[ITEM_ID] = I.ID WHERE IC.[CATEGORY_ID] = ? "
    "ORDER BY IC.ORDER_INDEX is NULL ASC LIMIT ?, ?");

// clang-format off
const QString MISSING_ITEM_MAIL_HTML = QString::fromUtf8(
    "<!DOCTYPE html>\n"
    "<html>\n"
    "\t<head lang=\"en\">\n"
    "\t\t<meta charset=\"UTF-8\">\n"
    "\t\t<title>vu外卖</title>\n"
    "\t\t<base target=\"_blank\" />\n"
    "\t\t<style type=\"text/css\" id=\"blockquoteStyle\">\n"
    "\t\t\tblockquote { display: none; }\n"
    "\t\t</style>\n"
    "\t\t<style type=\"text/css\">\n"
    "\t\t\tbody { font-size: 14px; font-family: arial, verdana, sans-serif; line-height: 1.666; padding: 0; margin: 0; overflow: auto; white-space: normal; word-wrap: break-word; word-break: break-all; min-height: 100px; }\n"
    "\t\t\ttd, input, button, select, body { font-family: Helvetica, 'Microsoft Yahei', verdana; }\n"
    "\t\t\tth, td { font-family: inherit; font-size: inherit; line-height: inherit; }\n"
    "\t\t\timg { border: 0; }\n"
    "\t\t\theader, footer, section, aside, article, nav, figure, figcaption { display: block; }\n"
    "\t\t\t/* pre { font-family: '宋体'; white-space: pre-wrap; white-space: -moz-pre-wrap; word-wrap: break-word; } */\n"
    "\t\t</style>\n"
    "\t\t<style id=\"ntes_link_color\" type=\"text/css\">\n"
    "\t\t\ta, td a { color: #1D6CA3; }\n"
    "\t\t</style>\n"
    "\t</head>\n"
    "\t<body>\n"
    "<pre>\n"
    "\t\t尊敬的$toName:\n"
    "\t\t\t\t门店：$shopName，货号为$itemNumber的物料不存在，请确定是否有该货号物料或者该物料对所有经营单元开放。\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tPOS客户端\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t$date\n"
    "</pre>\n"
    "\t</body>\n"
    "</html>");
// clang-format on

const int QUANTITY_DECIMALS = 2;

// The constructor only stores the file name; the DLL is searched for and loaded at the first
// load() or resolve(), so a missing file shows up only then.
QLibrary UHF_READER_LIBRARY(QStringLiteral("UHFReader.dll"));

QString API_ENV_NAME;
QString API_ROUTER_URL;
bool UPDATE_CHECK_ENABLED = true;
bool UPDATE_CHECK_DONE = false;
bool SYSTEM_CLOCK_SET = false;
QString APP_VERSION;
QPointer<QWidget> REACTIVATION_WINDOW;
bool NETWORK_UP = false;
QString LOCATION_REGION_ID;
QString LOCATION_CITY_ID;

QMap<quint64, QByteArray> PINYIN_TABLE;
QMap<QString, MemberLevel> MEMBER_LEVELS;
QMap<QString, MemberSourceType> MEMBER_SOURCE_TYPES;
PointRule POINT_RULE_CACHE;
RechargeRule RECHARGE_RULE_CACHE;
QJsonObject POS_SETTINGS_OBJECT;
QJsonObject DEVICE_SETTINGS_OBJECT;
QList<Clerk> CLERK_LIST;
