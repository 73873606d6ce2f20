#include "core/deploy.h"

#include "platform/platform.h"

#include <QFile>

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>

namespace {

// Every installation setting with its default. Later parts add their keys here.
const QHash<QString, QString> &defaults()
{
    static const QHash<QString, QString> table = {
        // Key text of the encrypted "pos.db".
        { QStringLiteral("database/key"), QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52") },
        // Cloud API: the client credentials agreed with the service (32 upper-case hex digits
        // each; the secret only enters the signature), the API host of each environment (a host
        // may carry a port), and an optional whole router address that replaces the computed one
        // for every environment (e.g. "http://127.0.0.1:8480/router?" for a local fake cloud).
        { QStringLiteral("api/appKey"), QStringLiteral("E203F2D9902CD483B1B1F2E9144C841F") },
        { QStringLiteral("api/appSecret"), QStringLiteral("0D6501B4B0FF5164BEF436EC671A6CFF") },
        { QStringLiteral("api/host/production"), QStringLiteral("api.pos.example.com") },
        { QStringLiteral("api/host/daily"), QStringLiteral("api-daily.pos.example.com") },
        { QStringLiteral("api/host/dev"), QStringLiteral("api-dev.pos.example.com") },
        { QStringLiteral("api/host/test"), QStringLiteral("api-test.pos.example.com") },
        { QStringLiteral("api/routerUrl"), QString() },
        // The longest a cloud call (a post or a download) may take, in seconds, before it is
        // given up as failed.
        { QStringLiteral("api/timeoutSeconds"), QStringLiteral("30") },
        // The local port on which the till takes the orders the takeaway aggregator program on
        // the same PC pushes (loopback connections only, while the link is switched on).
        { QStringLiteral("takeaway/listenPort"), QStringLiteral("7776") },
        // The longest the till waits for one call into the wallet payment service's library
        // (payment, refund, QR code, look-up) or for a bank-card terminal's port check, in
        // seconds; and for a terminal's sale, refund or settlement, in which the cardholder acts.
        // A call past it ends as failed; the library call itself finishes on its own.
        { QStringLiteral("devices/vendorCallTimeoutSeconds"), QStringLiteral("60") },
        { QStringLiteral("devices/terminalCallTimeoutSeconds"), QStringLiteral("120") },
        // Update check: the maker's download server (scheme, host and optional port; the manifest
        // path is fixed) and the updater's file name in the application directory. The manifest
        // is read over https only; plain http is accepted for a loopback test server.
        { QStringLiteral("update/baseUrl"), QStringLiteral("https://download.pos.example.com") },
        { QStringLiteral("update/program"), QStringLiteral("update.exe") },
        // The IP-location service (scheme, host and optional port; the query path is fixed).
        { QStringLiteral("location/baseUrl"), QStringLiteral("https://ip.example.net") },
        // The three time servers asked in turn at login (comma-separated host names) and their
        // UDP port.
        { QStringLiteral("ntp/servers"),
            QStringLiteral("ntp1.example.net,ntp2.example.net,ntp3.example.net") },
        { QStringLiteral("ntp/port"), QStringLiteral("123") },
        // The maker's test page, a plain page whose body contains "this is a test page". The
        // login window loads it at start; once it has loaded, the update check, the location query
        // and the clock setting run.
        { QStringLiteral("login/testPageUrl"),
            QStringLiteral("http://www.pos.example.com/test.html") },
        // How this till identifies itself to the cloud, which answers with the terminal record
        // bound to them: the device id (an unsigned 64-bit decimal number) and its token. The
        // token is a secret: never shown or logged. Without a token here, a "TOKEN" row of the
        // settings table is used (tills installed before this setting existed).
        { QStringLiteral("terminal/deviceId"), QStringLiteral("0") },
        { QStringLiteral("terminal/token"), QString() },
        // Printing. The program that queues raw printer jobs (the cash-drawer kick): CUPS "lp",
        // found on the search path, or a path. A printer reached through its device file instead
        // is named in the section "rawDevice" as "<printer name>=<device file>" (no default).
        // The tenant whose receipts carry a meal number and a large title; empty: none.
        { QStringLiteral("print/lpProgram"), QStringLiteral("lp") },
        { QStringLiteral("print/mealNumberTenantId"), QString() },
        // After a sale: the tenants (comma-separated ids, compared with the shop's tenant) whose
        // receipt is printed twice, and those (compared with the terminal's tenant) whose sales
        // are sent to the nutrition service for a nutrition slip. Empty: none.
        { QStringLiteral("print/secondCopyTenantIds"), QString() },
        { QStringLiteral("print/nutritionTenantIds"), QString() },
        // The price clerk (物价员) named on every shelf label; empty: the caption stands alone.
        { QStringLiteral("print/priceClerkName"), QString() },
        // The nutrition-analysis service (scheme, host and optional port; the path is fixed);
        // https only, plain http only for a loopback test server. Empty: no nutrition post.
        { QStringLiteral("nutrition/baseUrl"), QString() },
        // The host (and optional port) of the nutrition report page whose link the nutrition slip
        // prints as a QR code; the test host while the till runs with the debug flag.
        { QStringLiteral("nutrition/reportHost"), QStringLiteral("nutrition-report.example.com") },
        { QStringLiteral("nutrition/reportTestHost"),
            QStringLiteral("nutrition-report-test.example.com") },
        // The sales screen's more menu: the tenants (comma-separated ids, compared with the
        // terminal's tenant) whose tills offer shelf-label printing. Empty: none.
        { QStringLiteral("menu/labelPrintTenantIds"), QString() },
        // The shop settlement page on the cloud's web site. Each edition row is "<application
        // code>,<host label>,<path label>", tried in the order 1, 2, 3 against the codes the user
        // may use; the first that matches gives the page
        // "https://<host label>.<domain>/<path label>/shop/settlementrenew/indexrenew", or with the
        // "DEV" environment "http://<development host>/..." where the development host is the
        // pattern with %1 replaced by the host label. An empty row is never matched.
        { QStringLiteral("settlement/edition1"), QStringLiteral("POS_FLAGSHIP,flagship,retail") },
        { QStringLiteral("settlement/edition2"), QStringLiteral("POS_STANDARD,standard,retail") },
        { QStringLiteral("settlement/edition3"), QStringLiteral("POS_BASIC,basic,retail") },
        { QStringLiteral("settlement/domain"), QStringLiteral("shop.pos.example.com") },
        { QStringLiteral("settlement/devHostPattern"),
            QStringLiteral("%1.shop-dev.pos.example.com") },
    };
    return table;
}

QMutex deployMutex;
QHash<QString, QString> overrides;

// Why the file at path cannot serve as the settings; empty when it can.
QString fileProblem(const QString &path, const QSettings &ini)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取(%1)").arg(file.errorString());
    switch (ini.status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("无法读取");
    case QSettings::FormatError:
        return QStringLiteral("格式错误");
    }
    return QString();
}

} // namespace

QString POS_DB_KEY = QStringLiteral("5E1B96F0-2C8A-4F7D-B6E3-9D0C1A8B7E52");

namespace Deploy {

QString load()
{
    const QString path = Platform::exeDirectory() + QStringLiteral("/pos.ini");
    QHash<QString, QString> read;
    QString found;
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        const QStringList keys = ini.allKeys();
        for (const QString &key : keys) {
            // An unquoted value with commas comes back as a list: it is kept as the text it was.
            const QVariant setting = ini.value(key);
            read.insert(key,
                setting.type() == QVariant::StringList
                    ? setting.toStringList().join(QLatin1Char(','))
                    : setting.toString());
        }
        found = fileProblem(path, ini);
    }
    {
        QMutexLocker lock(&deployMutex);
        overrides = read;
    }
    POS_DB_KEY = value(QStringLiteral("database/key"));
    return found.isEmpty()
        ? QString()
        : QStringLiteral("安装设置文件\"%1\"%2,未读到的设置使用内置默认值").arg(path, found);
}

QString value(const QString &key)
{
    QMutexLocker lock(&deployMutex);
    const auto it = overrides.constFind(key);
    if (it != overrides.constEnd())
        return it.value();
    return defaults().value(key);
}

bool listContains(const QString &key, const QString &item)
{
    if (item.isEmpty())
        return false;
    const QStringList items = value(key).split(QLatin1Char(','));
    for (const QString &listed : items) {
        if (listed.trimmed() == item)
            return true;
    }
    return false;
}

int milliseconds(const QString &key)
{
    const auto toMs = [](const QString &text, bool *ok) {
        const double seconds = text.trimmed().toDouble(ok);
        *ok = *ok && seconds > 0 && seconds <= 24 * 3600;
        return *ok ? qMax(1, int(seconds * 1000)) : 0;
    };
    bool ok = false;
    const int ms = toMs(value(key), &ok);
    return ok ? ms : toMs(defaults().value(key), &ok);
}

void setValue(const QString &key, const QString &newValue)
{
    {
        QMutexLocker lock(&deployMutex);
        overrides.insert(key, newValue);
    }
    if (key == QLatin1String("database/key"))
        POS_DB_KEY = newValue;
}

void reset()
{
    {
        QMutexLocker lock(&deployMutex);
        overrides.clear();
    }
    POS_DB_KEY = value(QStringLiteral("database/key"));
}

} // namespace Deploy
