// The notice mailed to the shop when a takeaway order names an item number that the local
// catalogue lacks. Placeholders: $toName, $shopName, $itemNumber, $date.
#pragma once

#include "records/ApiObject.h"

#include <QString>

extern const QString MISSING_ITEM_MAIL_HTML;

class QDateTime;

// The body of one mail: the template with "$toName" "门店管理员", "$shopName" and "$itemNumber"
// HTML-escaped (both come from outside: the terminal record and the aggregator's message) and
// "$date" the time as "yyyy-MM-dd hh:mm:ss".
QString missingItemMailBody(
    const QString &shopName, const QString &itemNumber, const QDateTime &now);

// Sends a mail to the shop's managers through the cloud.
class MailSendRequest : public ApiRequest
{
public:
    POS_API_REQUEST(MailSendRequest, "api.pos.mail.send")
    POS_TEXT_FIELD(MailTitle, "mailTitle")
    POS_TEXT_FIELD(MailBody, "mailBody")
    POS_TEXT_FIELD(ShopId, "shopId")
};
