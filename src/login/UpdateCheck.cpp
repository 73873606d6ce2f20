#include "login/UpdateCheck.h"

#include "api/POS_Http.h"
#include "core/deploy.h"
#include "core/helpers.h"
#include "core/logging.h"
#include "core/version.h"
#include "dialogs/POS_Dlg_Message.h"
#include "platform/platform.h"
#include "session/PosSession.h"
#include "storage/PosSettingTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace {

const QString manifestPath = QStringLiteral("/pos/win_std/install/version.json");

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A version part as its decimal digits without leading zeros ("0" for zero or for a part that is
// not a number), so that parts of any length compare by length first and then digit by digit.
QString partDigits(const QString &part)
{
    const QString text = part.trimmed();
    if (!isDecimal(text))
        return QStringLiteral("0");
    int first = 0;
    while (first < text.size() - 1 && text.at(first) == QLatin1Char('0'))
        ++first;
    return text.mid(first);
}

// The shop id of the terminal record saved at the last online login; empty when there is none or
// it is no non-zero decimal number.
QString storedShopId()
{
    PosSettingTable table;
    const QString id = table.getPosDetail().getShop().getId();
    if (!isDecimal(id) || partDigits(id) == QLatin1String("0"))
        return QString();
    return id;
}

bool isNewer(const QString &offered, const QString &ownVersion)
{
    return offered != ownVersion && compareVersion(offered, ownVersion) == 1;
}

void showMessage(const QString &title, const QString &text)
{
    POS_Dlg_Message(title, text, QPixmap(), nullptr).show(POS_Dlg_Message::Ok, true);
}

} // namespace

int compareVersion(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    const int count = qMin(partsA.size(), partsB.size());
    for (int i = 0; i < count; ++i) {
        const QString x = partDigits(partsA.at(i));
        const QString y = partDigits(partsB.at(i));
        if (x.size() != y.size())
            return x.size() > y.size() ? 1 : -1;
        const int order = QString::compare(x, y);
        if (order != 0)
            return order > 0 ? 1 : -1;
    }
    return 0;
}

QUrl updateManifestUrl()
{
    QString base = Deploy::value(QStringLiteral("update/baseUrl")).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + manifestPath);
}

bool isManifestUrlAllowed(const QUrl &url)
{
    return isSecureOrLoopbackUrl(url);
}

QString offeredVersion(const QJsonObject &manifest, const QString &ownVersion)
{
    const QString version = manifest.value(QStringLiteral("version")).toString();
    if (!manifest.value(QStringLiteral("localupdate")).toBool())
        return isNewer(version, ownVersion) ? version : QString();

    const QString shopId = storedShopId();
    if (shopId.isEmpty())
        return QString();
    const QJsonArray shops = manifest.value(QStringLiteral("shop_id")).toArray();
    for (const QJsonValue &shop : shops) {
        if (shop.isString() && shop.toString() == shopId)
            return isNewer(version, ownVersion) ? version : QString();
    }
    return QString();
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &UpdateCheck::slot_timeOut);
}

UpdateCheck::~UpdateCheck()
{
    // An abandoned check: its reply goes with it without reporting to a half-destroyed object.
    if (m_reply)
        m_reply->disconnect(this);
}

void UpdateCheck::start()
{
    const QUrl url = updateManifestUrl();
    if (!isManifestUrlAllowed(url)) {
        POS_LOG(QStringLiteral("版本检查地址无效(只接受https):") + url.toString());
        QMetaObject::invokeMethod(
            this, [this] { emit finished(NoUpdate); }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    // The manifest decides which program the till runs next: peers are verified, old TLS refused.
    QSslConfiguration tls = request.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(tls);

    m_aborted = false;
    m_reply.reset(POS_Http::threadManager()->get(request));
    connect(m_reply.get(), &QNetworkReply::finished, this, &UpdateCheck::manifestArrived);
    m_timer->start(m_timeoutMs);
}

void UpdateCheck::manifestArrived()
{
    m_timer->stop();
    // The reply goes once this slot is done; it sent the signal that runs it.
    QNetworkReply *reply = m_reply.release();
    reply->deleteLater();

    Outcome outcome = NoUpdate;
    if (!m_aborted && reply->error() == QNetworkReply::NoError) {
        const QJsonDocument manifest = QJsonDocument::fromJson(reply->readAll());
        const QString version
            = manifest.isObject() ? offeredVersion(manifest.object(), appFileVersion()) : QString();
        if (!version.isEmpty())
            outcome = startUpdate(version);
    }
    emit finished(outcome);
}

UpdateCheck::Outcome UpdateCheck::startUpdate(const QString &version)
{
    showMessage(QStringLiteral("版本更新"),
        QStringLiteral("新版本 ") + version + QStringLiteral(",请更新!"));
    if (Platform::startUpdater(Deploy::value(QStringLiteral("update/program")), QStringList())) {
        Platform::exitProcess(0);
        return UpdaterStarted;
    }
    // Without a running updater, ending the process would only leave the shop without a till.
    showMessage(QStringLiteral("提示"),
        QStringLiteral("更新程序启动失败,本次继续使用当前版本,请联系管理员更新。"));
    return UpdaterFailed;
}

void UpdateCheck::slot_timeOut()
{
    if (!m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

void UpdateCheck::checkVersionOnce(QObject *owner, std::function<void(Outcome)> done)
{
    if (!PosSession::current().updateCheckEnabled || PosSession::current().updateCheckDone) {
        done(Skipped);
        return;
    }
    PosSession::current().updateCheckDone = true;
    auto *check = new UpdateCheck(owner);
    connect(check, &UpdateCheck::finished, check, [check, done = std::move(done)](Outcome outcome) {
        check->deleteLater();
        done(outcome);
    });
    check->start();
}
