// Where the cloud API lives and how the till identifies itself to it. Every value comes from the
// installation settings (deploy.h): "api/host/<environment>", "api/routerUrl", "api/appKey" and
// "api/appSecret".
#pragma once

#include <QString>

// The router address of an API environment: "DAILY" and "PRE" over plain http ("PRE" on the
// production host), "DEV", "TEST" and every other name (production) over https, each as
// "<scheme>://<host>/router?". A non-empty "api/routerUrl" setting replaces the computed address
// for every environment, which is how a till is pointed at a local fake cloud.
QString apiRouterUrl(const QString &envName);

// The client's app key, sent with every call as "app_key".
QString apiAppKey();
// The app secret. It only enters the signature: never send, show or log it.
QString apiAppSecret();

// The environment chosen by "/ENV" at start (empty: production) and its router address.
extern QString API_ENV_NAME;
extern QString API_ROUTER_URL;
