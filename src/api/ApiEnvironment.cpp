/*
 * Builds the cloud API address and the till's credentials from the installation settings. A
 * non-empty fixed router URL wins; otherwise the environment name picks the scheme and the host
 * key. Both globals start as empty strings.
 */
#include "api/ApiEnvironment.h"

#include "core/deploy.h"

QString apiRouterUrl(const QString &envName)
{
    const QString fixed = Deploy::value(QStringLiteral("api/routerUrl")).trimmed();
    if (!fixed.isEmpty())
        return fixed;

    QString scheme = QStringLiteral("https");
    QString hostKey = QStringLiteral("api/host/production");
    if (envName == QLatin1String("DAILY")) {
        scheme = QStringLiteral("http");
        hostKey = QStringLiteral("api/host/daily");
    } else if (envName == QLatin1String("PRE")) {
        scheme = QStringLiteral("http");
    } else if (envName == QLatin1String("DEV")) {
        hostKey = QStringLiteral("api/host/dev");
    } else if (envName == QLatin1String("TEST")) {
        hostKey = QStringLiteral("api/host/test");
    }
    return scheme + QStringLiteral("://") + Deploy::value(hostKey).trimmed()
        + QStringLiteral("/router?");
}

QString apiAppKey()
{
    return Deploy::value(QStringLiteral("api/appKey"));
}

QString apiAppSecret()
{
    return Deploy::value(QStringLiteral("api/appSecret"));
}

QString API_ENV_NAME;
QString API_ROUTER_URL;
