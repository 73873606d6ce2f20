// The notice mailed to the shop when a takeaway order names an item number that the local
// catalogue lacks. Placeholders: $toName, $shopName, $itemNumber, $date.
#pragma once

#include <QString>

extern const QString MISSING_ITEM_MAIL_HTML;
