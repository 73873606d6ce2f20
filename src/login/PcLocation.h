// Where the till stands: a public IP-location service names the region and city of the PC's
// network address. The member registration form preselects them. Nothing is shown either way.
#pragma once

#include <QString>

class POS_Http;

struct PcLocation
{
    QString regionId;
    QString cityId;
};

// The ids of a location reply: "data"."region_id" and "data"."city_id" when they are texts, else
// empty. A reply that did not arrive (code is a network error) gives empty ids.
PcLocation parseLocationReply(int code, const QString &response);

// Replaces the session's locationRegionId and locationCityId with the ids of a reply, empty ones
// included.
void applyLocationReply(int code, const QString &response);

// "location/baseUrl" followed by "/service/getIpInfo.php?ip=myip".
QString locationQueryUrl();

// Starts the query in the background; its reply goes to applyLocationReply. The returned request
// deletes itself once the reply has been applied.
POS_Http *startLocationQuery();
