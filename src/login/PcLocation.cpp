/*
 * startLocationQuery builds the URL, sends the request and deletes it after its reply. The reply
 * goes through parseLocationReply, and applyLocationReply writes both ids into the session.
 */
#include "login/PcLocation.h"

#include "api/POS_Http.h"
#include "core/deploy.h"
#include "session/PosSession.h"

#include <QJsonDocument>
#include <QJsonObject>

PcLocation parseLocationReply(int code, const QString &response)
{
    PcLocation location;
    // Codes above zero are transfer errors: whatever body came with them is no location.
    if (code > 0)
        return location;
    // A body that is not a JSON object, or has no "data" object, yields an empty object and so
    // empty ids; a non-text id also becomes empty.
    const QJsonObject data = QJsonDocument::fromJson(response.toUtf8())
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject();
    location.regionId = data.value(QStringLiteral("region_id")).toString();
    location.cityId = data.value(QStringLiteral("city_id")).toString();
    return location;
}

void applyLocationReply(int code, const QString &response)
{
    const PcLocation location = parseLocationReply(code, response);
    PosSession::current().locationRegionId = location.regionId;
    PosSession::current().locationCityId = location.cityId;
}

QString locationQueryUrl()
{
    QString base = Deploy::value(QStringLiteral("location/baseUrl")).trimmed();
    // However many slashes the base ends with, it joins the path with exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/service/getIpInfo.php?ip=myip");
}

POS_Http *startLocationQuery()
{
    auto *http = new POS_Http(locationQueryUrl());
    // The request is the context object, so the lambda's connection ends with the request itself.
    QObject::connect(http, QOverload<int, QString>::of(&POS_Http::signal_request_done), http,
        [http](int code, const QString &response) {
            applyLocationReply(code, response);
            http->deleteLater();
        });
    http->download(false);
    return http;
}
